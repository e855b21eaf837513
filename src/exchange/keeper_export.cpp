/*
 * Turns the item tables into a file that KeePass or KeePassXC can import. FormatForKeeper decodes
 * each group name, splits it back into a path with GroupPathOf and walks a GroupNode tree down to
 * the node for that path. It then decodes each item of the group and either adds it to that node
 * or lists it in leftOut with the reason. Once every group is placed, the tree under one node
 * named Root is written out whole: as KeePass XML by keePassXml and writeGroup, or as KeePassXC
 * CSV rows by keePassXcRows.
 */
#include "exchange/keeper_export.h"

#include "exchange/csv_reader.h"

#include <QStringDecoder>
#include <QUuid>
#include <QXmlStreamWriter>
#include <map>
#include <memory>
#include <vector>

namespace {

// The decoded text of one item; notes holds the description lines joined by line breaks.
struct ExportItem {
    QString title, login, password, url, notes;
};

// The group tree the paths make, in the order of first appearance.
struct GroupNode {
    QString name;
    std::vector<std::unique_ptr<GroupNode>> children;
    std::vector<ExportItem> items;

    GroupNode& child(const QString& childName)
    {
        // A linear search by exact name: two table groups with the same path share one node,
        // placed where the first of them appeared.
        for (auto& c : children) {
            if (c->name == childName)
                return *c;
        }
        children.push_back(std::make_unique<GroupNode>());
        children.back()->name = childName;
        return *children.back();
    }
};

// XML 1.0 cannot carry these characters at all, escaped or not.
bool xmlCanHold(const QString& text)
{
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows,
    // and U+FFFE and U+FFFF never appear in it; a title holding U+0001 keeps the item out of the
    // XML, though the CSV can carry it.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD)
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

QString uuid()
{
    // Sixteen random bytes in base 64, 24 characters; every group and entry gets a new one at each
    // export.
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64());
}

void writeString(QXmlStreamWriter& xml, const char* key, const QString& value, bool hidden = false)
{
    xml.writeStartElement(QStringLiteral("String"));
    xml.writeTextElement(QStringLiteral("Key"), QString::fromLatin1(key));
    xml.writeStartElement(QStringLiteral("Value"));
    // The value is still written as plain text; ReadKeePassXml takes a value marked this way back
    // as hidden, without refusing the entry.
    if (hidden)
        xml.writeAttribute(QStringLiteral("ProtectInMemory"), QStringLiteral("True"));
    xml.writeCharacters(value);
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeGroup(QXmlStreamWriter& xml, const GroupNode& group)
{
    xml.writeStartElement(QStringLiteral("Group"));
    xml.writeTextElement(QStringLiteral("UUID"), uuid());
    xml.writeTextElement(QStringLiteral("Name"), group.name);
    // Entries come before subgroups, each with its five strings in the order of their keys.
    for (const ExportItem& item : group.items) {
        xml.writeStartElement(QStringLiteral("Entry"));
        xml.writeTextElement(QStringLiteral("UUID"), uuid());
        writeString(xml, "Notes", item.notes);
        writeString(xml, "Password", item.password, true);
        writeString(xml, "Title", item.title);
        writeString(xml, "URL", item.url);
        writeString(xml, "UserName", item.login);
        xml.writeEndElement();
    }
    for (const auto& child : group.children)
        writeGroup(xml, *child);
    xml.writeEndElement();
}

std::string keePassXml(const GroupNode& root)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    // A negative indent means tabs: one per level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("KeePassFile"));
    xml.writeStartElement(QStringLiteral("Meta"));
    xml.writeTextElement(QStringLiteral("Generator"), QStringLiteral("Quillock"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Root"));
    // Read back by ReadKeePassXml, the root's own items go to a group named Root, and the groups
    // below it keep their paths without it.
    writeGroup(xml, root);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out.toStdString();
}

void keePassXcRows(const GroupNode& group, const QString& path, QString& out)
{
    // Each row names its group by the whole path joined with "/", the root included: Internet /
    // Mail comes out as Root/Internet/Mail.
    const QString here = path.isEmpty() ? group.name : path + QLatin1Char('/') + group.name;
    for (const ExportItem& item : group.items) {
        // Ten columns, in the order of the header row: TOTP and both times empty, Icon 0.
        const QStringList row = {CsvField(here),     CsvField(item.title), CsvField(item.login),
                                 CsvField(item.password), CsvField(item.url), CsvField(item.notes),
                                 CsvField(QString()), CsvField(QStringLiteral("0")), CsvField(QString()),
                                 CsvField(QString())};
        out += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    for (const auto& child : group.children)
        keePassXcRows(*child, here, out);
}

} // namespace

StoredTextDecoder Utf8StoredTextDecoder()
{
    return [](const std::string& bytes) -> std::optional<QString> {
        // A new stateless decoder for each string, so nothing of one field carries into the next;
        // hasError covers any bytes that are not UTF-8.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
}

QStringList GroupPathOf(const QString& groupName)
{
    // An empty part means the name is no path: " / Mail" splits into "" and "Mail", so it stays
    // one group named " / Mail".
    const QStringList parts = groupName.split(QStringLiteral(" / "));
    for (const QString& part : parts) {
        if (part.isEmpty())
            return {groupName};
    }
    return parts;
}

KeeperExport FormatForKeeper(KeeperFormat format, const ItemTables& tables, const StoredTextDecoder& decode)
{
    KeeperExport result;
    GroupNode root;
    root.name = QStringLiteral("Root");
    // Groups in the order of the tree, with their items in tree order.
    const std::vector<std::vector<int>> records = RecordsByGroup(tables);
    // Every group whose name decodes gets a node even when it has no items, so the XML keeps empty
    // groups; the CSV has rows only for items.
    for (int g = 0; g < tables.GroupCount; ++g) {
        const std::optional<QString> groupName = decode(tables.Groups[g]);
        GroupNode* node = &root;
        // KeePassXC's CSV joins the path with "/": a name holding one
        // would come back as other groups.
        bool pathFits = true;
        // A name that does not decode leaves node at the root and readable false, so every item of
        // that group stays out, listed under "?".
        if (groupName) {
            for (const QString& part : GroupPathOf(*groupName)) {
                node = &node->child(part);
                pathFits = pathFits && !part.contains(QLatin1Char('/'));
            }
        }
        for (const int k : records[size_t(g)]) {
            const TDetail& d = tables.Details[k];
            const QString name = (groupName ? *groupName : QStringLiteral("?")) + QStringLiteral(" / ")
                + decode(d.Title).value_or(QStringLiteral("?"));
            ExportItem item;
            bool readable = bool(groupName);
            const std::pair<const std::string*, QString*> fields[] = {
                {&d.Title, &item.title}, {&d.Login, &item.login}, {&d.Password, &item.password}, {&d.URL, &item.url}};
            // All four fields are decoded even after one fails; readable holds only when every one
            // of them decodes.
            for (const auto& [bytes, text] : fields) {
                const auto decoded = decode(*bytes);
                readable = readable && decoded;
                if (decoded)
                    *text = *decoded;
            }
            QStringList lines;
            for (const std::string& line : d.Dscp) {
                const auto decoded = decode(line);
                readable = readable && decoded;
                if (decoded)
                    lines << *decoded;
            }
            item.notes = lines.join(QLatin1Char('\n'));
            if (!readable) {
                result.leftOut << name + QStringLiteral(": it holds bytes that are no text in the code page");
                continue;
            }
            if (format == KeeperFormat::KeePassXcCsv && !pathFits) {
                result.leftOut << name + QStringLiteral(": its group name holds a \"/\", which KeePassXC's CSV takes "
                                                        "for a step between groups (the XML keeps it)");
                continue;
            }
            // Unreadable items have already been listed, so *groupName is decoded here.
            if (format == KeeperFormat::KeePassXml
                && !(xmlCanHold(item.title) && xmlCanHold(item.login) && xmlCanHold(item.password)
                     && xmlCanHold(item.url) && xmlCanHold(item.notes) && xmlCanHold(*groupName))) {
                result.leftOut << name + QStringLiteral(": it holds a control character that XML cannot carry");
                continue;
            }
            node->items.push_back(std::move(item));
            ++result.items;
        }
    }
    if (format == KeeperFormat::KeePassXml) {
        result.bytes = keePassXml(root);
    } else {
        QString out = QStringLiteral(
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
            "Modified\",\"Created\"\n");
        keePassXcRows(root, QString(), out);
        result.bytes = out.toStdString();
    }
    return result;
}
