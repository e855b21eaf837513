/*
 * Provides the password generator's helpers: parsing a length field's text, mapping a uniform draw
 * to a length between two bounds, and drawing a password's characters from the ticked classes. The
 * three functions share no state, and the caller supplies the random generator.
 */
#include "tools/password_generator.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>

std::optional<int32_t> ParseLengthText(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, is refused: "0x" and "-" both give
    // nullopt, while a lone "0" parses as decimal 0.
    if (i >= n)
        return std::nullopt;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Capped at one past INT32_MAX so that "-2147483648" still parses and the accumulator
        // never overflows; "$80000000" reaches that cap and passes only with a minus sign, failing
        // the range check below otherwise.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

int64_t PasswordLengthFor(int32_t minimum, int32_t maximum, double r)
{
    // nearbyint rounds halves to even under the default rounding mode.
    const double span = double(int64_t(maximum) - int64_t(minimum));
    // The span is taken in 64 bits, so it stays exact beyond the int32 range. Example: minimum 8,
    // maximum 12, r 0.625 gives a span of 4, 4 × 0.625 = 2.5, which rounds to 2 for a length of
    // 10; r 0.875 gives 3.5, which rounds to 4 for a length of 12.
    return int64_t(minimum) + int64_t(std::nearbyint(span * r));
}

std::string RandomPassword(int64_t length, const PasswordClasses& classes, QRandomGenerator& random)
{
    const char* sets[3];
    quint32 sizes[3];
    int ticked = 0;
    if (classes.upper) {
        sets[ticked] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        sizes[ticked++] = 26;
    }
    if (classes.lower) {
        sets[ticked] = "abcdefghijklmnopqrstuvwxyz";
        sizes[ticked++] = 26;
    }
    if (classes.digits) {
        sets[ticked] = "0123456789";
        sizes[ticked++] = 10;
    }
    std::string password;
    // No ticked class, or a length of zero or less, yields an empty password.
    if (ticked == 0 || length <= 0)
        return password;
    password.reserve(size_t(length));
    for (int64_t i = 0; i < length; ++i) {
        // Drawing among the ticked classes only is the same as drawing among
        // all three until a ticked one comes.
        const int set = int(random.bounded(quint32(ticked)));
        // bounded(n) returns 0 .. n-1, so the index stays inside the chosen set. With only upper
        // and digits ticked, each position is a letter half the time, and a given digit has a
        // chance of 1 in 20.
        password.push_back(sets[set][random.bounded(sizes[set])]);
    }
    return password;
}
