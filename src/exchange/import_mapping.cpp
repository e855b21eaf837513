/*
 * Maps imported entries onto item tables and reports what did not fit. kRules says, for each
 * ImportRule, whether the data becomes a description line, is left out, or makes the whole entry
 * refused, with the label and reason the report prints. MapImportedFile walks the entries in
 * order, refuses those that break a rule, encodes the rest through the caller's StoredTextEncoder
 * and appends groups and items, recording an ImportNote for each refusal or dropped extra.
 * ImportReport then condenses those notes into one sentence per rule, in table order.
 */
#include "exchange/import_mapping.h"

#include "storage/item_rules.h"

#include <map>

namespace {

using T = Treatment;

// The one table of the mapping. The Manual's section on import has the
// same rows; keep them in step.
const std::vector<ImportRuleRow> kRules = {
    {ImportRule::CustomField, T::DescriptionLine, "custom field",
     "kept as a \"name: value\" line of the description, where a person looks for it", true},
    {ImportRule::MoreUrls, T::DescriptionLine, "URL",
     "the first web address is the item's URL; each further one is a description line \"URL: ...\"", true},
    {ImportRule::Tags, T::DescriptionLine, "Tags", "kept as a description line \"Tags: ...\"", true},
    {ImportRule::Expiry, T::DescriptionLine, "Expires",
     "Quillock does not expire items; the date is kept as a description line \"Expires: ...\"", true},
    {ImportRule::ProtectedField, T::LeftOut, "hidden field",
     "its keeper hid it like a password, and the description is shown in the clear", true},
    {ImportRule::Totp, T::LeftOut, "TOTP secret",
     "Quillock makes no one-time codes, and the second factor would stand in the clear beside the password",
     true},
    {ImportRule::Attachment, T::LeftOut, "attachment", "the info file holds lines of text only", true},
    {ImportRule::History, T::LeftOut, "earlier versions", "only the current version of an entry comes in",
     true},
    {ImportRule::CardOrIdentity, T::LeftOut, "card or identity fields", "Quillock has no place for them", true},
    {ImportRule::Times, T::LeftOut, "creation and change times", "the info file keeps no times", false},
    {ImportRule::Appearance, T::LeftOut, "icon, colour, auto-type, favourite or re-prompt mark, plugin data",
     "Quillock has none of them", false},
    {ImportRule::GroupNotes, T::LeftOut, "notes of a group", "Quillock's groups have a name only", true},
    {ImportRule::InRecycleBin, T::LeftOut, "entry in the recycle bin",
     "it was deleted in the keeper it comes from", true},
    {ImportRule::EncryptedValue, T::Refused, "a value encrypted in the file",
     "Quillock cannot read it; export again without encryption", true},
    {ImportRule::NotALogin, T::Refused, "not a login",
     "secure notes, cards and identities have no login name and password, which every item needs", true},
    {ImportRule::EmptyTitle, T::Refused, "no title", "every item needs a title: it names the item in the tree",
     true},
    {ImportRule::EmptyLogin, T::Refused, "no user name",
     "every item needs a login name: the info file drops an item without one", true},
    {ImportRule::EmptyPassword, T::Refused, "no password",
     "every item needs a password: the info file drops an item without one", true},
    {ImportRule::LineBreak, T::Refused, "a line break in a one-line field",
     "the title, login name, password, URL and group name are lines of the info file", true},
    {ImportRule::UnheldCharacter, T::Refused, "a character the code page cannot hold",
     "it would be stored as another character; change the code page or the entry", true},
    {ImportRule::FieldTooLong, T::Refused, "a field longer than 1 MiB", "the info file keeps no longer field",
     true},
    {ImportRule::EndOfDescription, T::Refused, "a notes line \"</Dscp>\"",
     "the info file takes that line for the end of the description", true},
    {ImportRule::TooManyItems, T::Refused, "more than 2500 items", "the item table holds 2500 items", true},
    {ImportRule::TooManyGroups, T::Refused, "more than 500 groups", "the group table holds 500 groups", true},
};

// Lines end with CR LF, LF or a lone CR.
QStringList linesOf(const QString& text)
{
    // Example: a CR LF b CR c LF gives a, b, c and a final empty string, because text after the
    // last break is always added; only empty text gives no lines.
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF is one break, not two.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A lone surrogate is no character: JSON's escapes can make one.
qsizetype loneSurrogateAt(const QString& text)
{
    // A high surrogate followed by a low one is a pair and both are skipped; the index of the
    // first other surrogate is returned.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

// The first reason found to refuse an entry, with a detail the report shows in brackets.
struct EntryRefusal {
    ImportRule rule;
    QString detail;
};

// Counts two bytes more than each line's length, so three lines of 10 bytes give 36.
size_t descriptionBytes(const std::vector<std::string>& lines)
{
    size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    return total;
}

} // namespace

const std::vector<ImportRuleRow>& ImportRules()
{
    return kRules;
}

// Linear search; a rule with no row falls back to the first row, CustomField's, rather than
// failing.
const ImportRuleRow& ImportRuleOf(ImportRule rule)
{
    for (const ImportRuleRow& row : kRules) {
        if (row.rule == rule)
            return row;
    }
    return kRules.front();
}

// This encoder never fails and never names an unheld character, so with it an UnheldCharacter
// refusal comes only from a lone surrogate, which is found before the encoder is called.
StoredTextEncoder Utf8StoredText()
{
    return [](const QString& text, QString*) -> std::optional<std::string> { return text.toStdString(); };
}

// Custom fields use their own name as label and other kinds the rule's label, so a MoreUrls extra
// b.com becomes "URL: b.com" and a custom field PIN with 1234 becomes "PIN: 1234".
QString DescriptionLineOf(const ImportedExtra& extra)
{
    const QString label =
        extra.kind == ImportRule::CustomField ? extra.name : QString::fromLatin1(ImportRuleOf(extra.kind).what);
    return label + QStringLiteral(": ") + extra.value;
}

ImportMapping MapImportedFile(const ImportedFile& file, const StoredTextEncoder& encode)
{
    ImportMapping out;
    ItemTables& tables = *out.tables;
    // Keyed by the encoded group name, so group paths that encode to the same bytes share one
    // group; itemsInGroup holds, per group position, the next item index within it.
    std::map<std::string, int> groupOf;  // stored name -> position
    std::vector<int> itemsInGroup;

    for (size_t e = 0; e < file.entries.size(); ++e) {
        const ImportedEntry& entry = file.entries[e];
        ++out.entries;
        // Path levels are joined with " / ", so Email then Work gives "Email / Work"; an entry
        // with no path goes to the default group. itemName only names the entry in notes.
        const QString groupName =
            entry.groupPath.isEmpty() ? file.defaultGroup : entry.groupPath.join(QStringLiteral(" / "));
        const QString itemName = groupName + QStringLiteral(" / ") + entry.title;
        const int coreFields = int(!entry.title.isEmpty()) + int(!entry.username.isEmpty())
            + int(!entry.password.isEmpty()) + int(!entry.url.isEmpty()) + int(!entry.notes.isEmpty());
        // Records one note and counts the entry and all its fields as left out when the rule's
        // treatment is LeftOut, and as refused otherwise.
        auto refuse = [&](ImportRule rule, const QString& detail) {
            const bool whole = ImportRuleOf(rule).treatment == Treatment::LeftOut;
            out.notes.push_back({itemName, rule, detail});
            if (whole) {
                ++out.leftOutItems;
                out.fieldsLeftOut += coreFields + int(entry.extras.size());
            } else {
                ++out.refusedItems;
                out.fieldsRefused += coreFields + int(entry.extras.size());
            }
        };
        // A problem marked by the reader is checked first and reported with its own rule, so a
        // non-login entry is not also reported for an empty login.
        if (entry.problem) {
            refuse(entry.problemRule, entry.problemDetail);
            continue;
        }
        // Only the first missing field among title, login and password is reported.
        if (entry.title.isEmpty()) {
            refuse(ImportRule::EmptyTitle, QString());
            continue;
        }
        if (entry.username.isEmpty()) {
            refuse(ImportRule::EmptyLogin, QString());
            continue;
        }
        if (entry.password.isEmpty()) {
            refuse(ImportRule::EmptyPassword, QString());
            continue;
        }

        // The description: the notes, then what is kept of the rest.
        QStringList description = linesOf(entry.notes);
        std::vector<const ImportedExtra*> leftOut;
        int kept = coreFields;
        // Each extra kept as description text counts as one kept field even if its value spans
        // several lines; the others are noted only once the item is stored.
        for (const ImportedExtra& extra : entry.extras) {
            if (ImportRuleOf(extra.kind).treatment == Treatment::DescriptionLine) {
                description += linesOf(DescriptionLineOf(extra));
                ++kept;
            } else {
                leftOut.push_back(&extra);
            }
        }

        // A line break in any of these refuses the entry before anything is encoded; the group
        // name is included because it was joined from path levels that may hold one.
        const std::pair<const char*, const QString*> oneLine[] = {
            {"title", &entry.title}, {"user name", &entry.username}, {"password", &entry.password},
            {"URL", &entry.url},     {"group name", &groupName}};
        std::optional<EntryRefusal> refusal;
        for (const auto& [name, value] : oneLine) {
            if (hasLineBreak(*value)) {
                refusal = EntryRefusal{ImportRule::LineBreak, QString::fromLatin1(name)};
                break;
            }
        }
        TDetail record;
        std::string storedGroup;
        // Once a refusal is set later calls do nothing, so only the first problem is reported. A
        // lone surrogate is named in uppercase hex, like U+D800, without calling the encoder;
        // otherwise a failed encoding names the character the encoder gives back.
        auto store = [&](const char* name, const QString& text, std::string& bytes) {
            if (refusal)
                return;
            const qsizetype lone = loneSurrogateAt(text);
            QString unheld;
            std::optional<std::string> encoded;
            if (lone >= 0)
                unheld = QStringLiteral("U+%1").arg(int(text[lone].unicode()), 4, 16, QLatin1Char('0')).toUpper();
            else
                encoded = encode(text, &unheld);
            if (!encoded) {
                refusal = EntryRefusal{ImportRule::UnheldCharacter,
                                  QStringLiteral("\"%1\" in the %2").arg(unheld, QString::fromLatin1(name))};
                return;
            }
            // The limit applies to the encoded bytes, not to the count of characters.
            if (encoded->size() > MaxFieldBytes) {
                refusal = EntryRefusal{ImportRule::FieldTooLong, QString::fromLatin1(name)};
                return;
            }
            bytes = std::move(*encoded);
        };
        store("title", entry.title, record.Title);
        store("user name", entry.username, record.Login);
        store("password", entry.password, record.Password);
        store("URL", entry.url, record.URL);
        store("group name", groupName, storedGroup);
        // Each description line is encoded and checked on its own; afterwards the whole
        // description is checked against the same byte limit.
        for (const QString& line : description) {
            if (refusal)
                break;
            std::string bytes;
            store("description", line, bytes);
            if (!refusal && !IsStorableDescriptionLine(bytes))
                refusal = EntryRefusal{ImportRule::EndOfDescription, QString()};
            record.Dscp.push_back(std::move(bytes));
        }
        if (!refusal && descriptionBytes(record.Dscp) > MaxFieldBytes)
            refusal = EntryRefusal{ImportRule::FieldTooLong, QStringLiteral("description")};

        // Group and item limits are checked only for an entry that passed every other test, and a
        // group already seen never counts against MaxGroups.
        int g = -1;
        if (!refusal) {
            const auto found = groupOf.find(storedGroup);
            if (found != groupOf.end()) {
                g = found->second;
            } else if (tables.GroupCount >= MaxGroups) {
                refusal = EntryRefusal{ImportRule::TooManyGroups, QString()};
            }
        }
        if (!refusal && tables.DetailCount >= MaxDetails)
            refusal = EntryRefusal{ImportRule::TooManyItems, QString()};
        if (refusal) {
            refuse(refusal->rule, refusal->detail);
            continue;
        }
        // A new group is appended only here, after every check, so a refused entry never leaves an
        // empty group behind.
        if (g < 0) {
            g = tables.GroupCount;
            AppendGroup(tables, storedGroup);
            groupOf.emplace(storedGroup, g);
            itemsInGroup.push_back(0);
        }
        record.Group = storedGroup;
        // The post-increment gives this item's position within its group; entryOfRecord then maps
        // the stored record back to its entry index.
        AppendDetail(tables, std::move(record), g, itemsInGroup[size_t(g)]++);
        out.entryOfRecord.push_back(int(e));
        ++out.items;
        out.fieldsKept += kept;
        // Extras not kept are counted and noted here only for a stored item; for a refused item
        // refuse already counted them.
        out.fieldsLeftOut += int(leftOut.size());
        for (const ImportedExtra* extra : leftOut)
            out.notes.push_back({itemName, extra->kind, extra->name});
    }
    // Group notes belong to no entry: each such group adds one note and one left-out field.
    for (const QString& group : file.groupsWithNotes) {
        out.notes.push_back({group, ImportRule::GroupNotes, QString()});
        ++out.fieldsLeftOut;
    }
    return out;
}

QStringList ImportReport(const ImportMapping& mapping)
{
    QStringList report;
    // Rules are visited in table order, so report lines follow kRules, not the order of the notes.
    for (const ImportRuleRow& row : kRules) {
        QStringList items;
        int count = 0;
        for (const ImportNote& note : mapping.notes) {
            if (note.rule != row.rule)
                continue;
            ++count;
            if (row.listItems)
                items << (note.detail.isEmpty() ? note.item : note.item + QStringLiteral(" (") + note.detail
                                                       + QLatin1Char(')'));
        }
        if (!count)
            continue;
        QString line = row.treatment == Treatment::Refused ? QStringLiteral("Refused, ") : QStringLiteral("Left out, ");
        line += QString::fromLatin1(row.what) + QStringLiteral(" (") + QString::fromLatin1(row.why)
            + QStringLiteral("): ");
        if (row.listItems)
            line += items.join(QStringLiteral("; "));
        else
            line += QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("item")
                                                                      : QStringLiteral("items"));
        report << line;
    }
    return report;
}
