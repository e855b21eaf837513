#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// The one pair of conversions between stored 8-bit text and widget text.
// Every byte string survives the trip there and back unchanged, also bytes
// that are not valid in the code page of the stored text.
QString toUiText(const std::string& bytes);
std::string fromUiText(const QString& text);

// The code page of the stored text: the system's unless the user names one
// for files written on Windows ("GBK", "windows-1252", "Shift_JIS", ...).
// Set once at start, before any text is shown. False, and nothing changed,
// when the toolkit knows no such name or it is no 8-bit code page (one in
// which every byte below 128 is a character of its own, as the info file's
// tags and line ends need).
bool setTextCodePage(const QByteArray& name);
// Back to the system's code page.
void useSystemTextCodePage();
// The name of the code page in use, as the toolkit spells it.
QString textCodePageName();

// True when the stored text can hold every character of `text`, so that
// fromUiText keeps it without a stand-in such as "?". Text that came from
// toUiText can always be held.
bool canHoldUiText(const QString& text);
// The first character of `text` that the stored text cannot hold; empty
// when there is none.
QString firstUnheldCharacter(const QString& text);

// The length in bytes of the character that starts `bytes` (1 for a byte
// that is no character of the code page; 0 for no bytes), split as
// toUiText splits them: lets a byte search tell where characters begin.
std::size_t storedCharacterLength(std::string_view bytes);

// The message that refuses what was typed or pasted into the field called
// `fieldName` when the stored text cannot hold one of its characters
// (never stored as "?"); empty when it can hold them all. For the message
// boxes, which take UTF-8.
std::string unheldTextRefusal(const char* fieldName, const QString& text);
// The refusal of a one-line field as typed: a line break, else a character
// the code page cannot keep; empty when the text can be stored.
std::string typedLineRefusal(const char* fieldName, const QString& text);
