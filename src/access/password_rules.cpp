#include "access/password_rules.h"

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string TrimmedText(std::string_view text)
{
    return std::string(trimmed(text));
}

std::optional<std::string> RefusalOfNewPassword(std::string_view first, std::string_view second)
{
    // Compared in place: a copy of a password would be one more to wipe.
    const std::string_view trimmedFirst = trimmed(first);
    if (trimmedFirst != trimmed(second))
        return std::string(PasswordsDifferMessage);
    if (trimmedFirst.empty())
        return std::string(PasswordsBlankMessage);
    // Only the first text is searched, as typed.
    if (first.find(' ') != std::string_view::npos)
        return std::string(PasswordSpaceMessage);
    return std::nullopt;
}
