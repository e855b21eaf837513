#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QRandomGenerator;

// The kinds of characters a generated password may hold.
struct PasswordClasses {
    bool upper = true;  // "A" to "Z"
    bool lower = true;  // "a" to "z"
    bool digits = true; // "0" to "9"
    bool any() const { return upper || lower || digits; }
};

// A length field's text as a signed 32-bit whole number: leading blanks
// skipped, an optional sign, decimal or hexadecimal written with "$" or "0x".
// nullopt for anything else, a trailing blank or a value out of range.
std::optional<int32_t> ParseLengthText(const QString& text);

// The length for a uniform draw r in [0, 1): minimum plus (maximum - minimum)
// * r rounded to the nearest whole number, halves to the even one. The two
// ends are so half as likely as each length between them.
int64_t PasswordLengthFor(int32_t minimum, int32_t maximum, double r);

// A password of `length` characters. Each position takes one of the ticked
// classes with equal chance, whatever the class's size, and then one of its
// characters with equal chance. `classes` must have one class ticked.
std::string RandomPassword(int64_t length, const PasswordClasses& classes, QRandomGenerator& random);
