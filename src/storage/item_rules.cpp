/*
 * Decides whether item fields and group names can be written to the info file and read back the
 * same, and gives each refusal the text shown to the person. CheckItemFields is the core check,
 * used by CheckItem for one stored record and by FindUnstorableRecord for whole tables before they
 * are written. Checks run in a fixed order, and the first failing one is returned.
 */
#include "storage/item_rules.h"

#include "storage/ascii_case.h"

namespace {

// Each line counts two bytes beyond its length: three lines of 10 bytes give 36, and an empty
// vector gives 0.
size_t descriptionBytes(const std::vector<std::string>& description)
{
    size_t total = 0;
    for (const auto& line : description)
        total += line.size() + 2;
    return total;
}

} // namespace

// Refusals without a case of their own fall out of the switch to the empty string, meaning no
// message.
const char* RefusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::EmptyField:
        return "Title and Login Name and Password should not be empty!";
    case Refusal::UnstorableDescriptionLine:
        return "A description line cannot read \"</Dscp>\": the info file uses that line to end the "
               "description. Please change that line.";
    case Refusal::LineBreak:
        return "A field cannot hold a line break: it shows one line only, so the rest would stay unseen. "
               "Please change that field.";
    case Refusal::FieldTooLong:
        return "A field or description cannot be longer than 1 MiB (1,048,576 bytes). "
               "Please shorten it.";
    case Refusal::ItemTableFull:
        return "You cannot add items because of the max limit.";
    case Refusal::GroupTableFull:
        return "Group number exceeds limit";
    case Refusal::NameInUse:
        return "There is already a group of this name. Please choose another name.";
    case Refusal::GroupHasItems:
        return "This Group still has info itmes, delete the items first.";
    case Refusal::LastGroup:
        return "Cannot delete the last group";
    case Refusal::None:
    case Refusal::NoSuchItem:
    case Refusal::NoSuchGroup:
        break;
    }
    return "";
}

bool IsStorableDescriptionLine(std::string_view line)
{
    // Compares the whole line and ignores ASCII case only: "</DSCP>" is refused, but " </Dscp>"
    // with a leading space is not.
    return !EqualsIgnoringAsciiCase(line, "</dscp>");
}

Refusal CheckItemFields(const std::string& title, const std::string& login, const std::string& password,
                        const std::string& url, const std::vector<std::string>& description)
{
    // Emptiness is checked first, so an empty title wins over an overlong login; URL and
    // description may be empty.
    if (title.empty() || login.empty() || password.empty())
        return Refusal::EmptyField;
    for (const std::string* field : {&title, &login, &password, &url}) {
        if (field->size() > MaxFieldBytes)
            return Refusal::FieldTooLong;
    }
    // The description is measured as a whole with descriptionBytes, not line by line.
    if (descriptionBytes(description) > MaxFieldBytes)
        return Refusal::FieldTooLong;
    for (const auto& line : description) {
        if (!IsStorableDescriptionLine(line))
            return Refusal::UnstorableDescriptionLine;
    }
    return Refusal::None;
}

Refusal CheckItem(const TDetail& record)
{
    return CheckItemFields(record.Title, record.Login, record.Password, record.URL, record.Dscp);
}

Refusal CheckGroupName(const std::string& name)
{
    // An empty name passes; only a size above MaxFieldBytes is refused.
    return name.size() > MaxFieldBytes ? Refusal::FieldTooLong : Refusal::None;
}

std::optional<std::string> FindUnstorableRecord(const ItemTables& tables)
{
    // Group names are checked before any item, and only the first problem found is reported.
    for (int g = 0; g < tables.GroupCount; ++g) {
        if (CheckGroupName(tables.Groups[g]) != Refusal::None)
            return "A group name is longer than 1 MiB.";
    }
    // Records are numbered from 1, so record 0 is never read.
    for (int i = 1; i <= tables.DetailCount; ++i) {
        const TDetail& d = tables.Details[i];
        const Refusal refusal = CheckItem(d);
        if (refusal == Refusal::None)
            continue;
        // Named only when something is wrong: this runs before every save.
        const std::string which = "The item \"" + d.Title.substr(0, 80) + "\" in the group \""
            + d.Group.substr(0, 80) + "\" ";
        switch (refusal) {
        case Refusal::EmptyField:
            return which + "has an empty title, login name or password.";
        case Refusal::FieldTooLong:
            return which + "has a field or description longer than 1 MiB.";
        // CheckItem returns only None, EmptyField, FieldTooLong or UnstorableDescriptionLine, so
        // the default case is the description line.
        default:
            return which + "has a description line that cannot be stored: \"</Dscp>\".";
        }
    }
    return std::nullopt;
}
