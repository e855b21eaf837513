#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text without its leading and trailing characters of code 32 or less.
std::string TrimmedText(std::string_view text);

// Why a new entry password typed twice is refused, in the order the windows
// check it; nullopt when it is accepted. The stored password is then the
// trimmed first text.
std::optional<std::string> RefusalOfNewPassword(std::string_view first, std::string_view second);

inline constexpr const char* PasswordsDifferMessage = "The two passwords are different!";
inline constexpr const char* PasswordsBlankMessage = "Passwords cannot be blank!";
inline constexpr const char* PasswordSpaceMessage = "Password cannot include sapce character!";
