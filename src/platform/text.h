#pragma once

#include <QString>
#include <string>

// The one pair of conversions between stored 8-bit text and widget text.
// Every byte string survives the trip there and back unchanged, also bytes
// that are not valid in the system's 8-bit code page.
QString toUiText(const std::string& bytes);
std::string fromUiText(const QString& text);
