#include "access/entry_password_check.h"

#include "access/password_rules.h"
#include "platform/text.h"
#include "storage/settings_file.h"

std::string EntryPasswordRefusal(const QString& dataDir, const QString& typed)
{
    const auto stored = ReadEntryPassword(dataDir);
    const std::string trimmed = TrimmedText(fromUiText(typed));
    if (trimmed.empty())
        return "Password cannot be blank!";
    // A stand-in "?" could match a stored "?": refuse, never compare it.
    if (std::string refusal = unheldTextRefusal("Entry Password", typed); !refusal.empty())
        return refusal;
    if (!stored || *stored != trimmed)
        return "Entry Password Incorrect!";
    return {};
}
