#pragma once

#include <string>
#include <vector>

class QPlainTextEdit;

// A description shown in a multi-line field, one stored line per text
// block. Reads the blocks' own text: the plain-text form of the whole
// document would turn no-break spaces into blanks and split a line at a
// line separator, changing bytes the user never touched.
std::vector<std::string> memoLines(const QPlainTextEdit& memo);
void setMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);

// The refusal of a description that holds a character the stored text
// cannot keep (see unheldTextRefusal), read from the blocks as memoLines
// reads them; empty when there is none.
std::string unheldMemoRefusal(const char* fieldName, const QPlainTextEdit& memo);
