/*
 * Reads a Bitwarden JSON export into the importer's entry list. ReadBitwardenJson refuses
 * encrypted exports and files over the entry limit. It then builds a map from folder id to folder
 * name and turns each item into one entry through entryOf. An entry keeps the title, notes, user
 * name, password and first address. Other data is recorded as tagged extras, and items that are
 * not logins are marked as a problem with their type name.
 */
#include "exchange/bitwarden_json_import.h"

#include <QHash>
#include <QJsonArray>

namespace {

enum ItemType { Login = 1, SecureNote = 2, Card = 3, Identity = 4 };
enum FieldType { HiddenField = 1 };

// Turns a JSON scalar into text: a string as it is, a boolean as "true" or "false", and a number
// through QString::number, so 3 gives "3" and 2.5 gives "2.5". Arrays, objects and null give an
// empty string.
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString();
}

QString typeName(int type)
{
    switch (type) {
    case SecureNote:
        return QStringLiteral("secure note");
    case Card:
        return QStringLiteral("card");
    case Identity:
        return QStringLiteral("identity");
    default:
        // An unknown type shows its number, so 7 gives "item of type 7".
        return QStringLiteral("item of type %1").arg(type);
    }
}

ImportedEntry entryOf(const QJsonObject& item, const QHash<QString, QString>& folders)
{
    ImportedEntry entry;
    // An item with no folderId, or an id missing from the map, gets an empty name and so no group
    // path. A folder named "Work/Mail" becomes the path "Work", "Mail".
    const QString folder = folders.value(item.value(QLatin1String("folderId")).toString());
    if (!folder.isEmpty())
        entry.groupPath = folder.split(QLatin1Char('/'));
    entry.title = textOf(item.value(QLatin1String("name")));
    entry.notes = textOf(item.value(QLatin1String("notes")));
    // A missing type reads as 0, so such an item is also marked as not a login.
    const int type = item.value(QLatin1String("type")).toInt();
    if (type != Login) {
        entry.problem = true;
        entry.problemRule = ImportRule::NotALogin;
        entry.problemDetail = typeName(type);
    }
    // The login object is read for every item type. When it is missing, the object is empty and
    // the user name, password and addresses stay empty.
    const QJsonObject login = item.value(QLatin1String("login")).toObject();
    entry.username = textOf(login.value(QLatin1String("username")));
    entry.password = textOf(login.value(QLatin1String("password")));
    const QJsonArray uris = login.value(QLatin1String("uris")).toArray();
    // Empty addresses are skipped. The first non-empty one becomes url and each later one becomes
    // an extra: the uris "", "a", "b" give url "a" and one MoreUrls extra holding "b".
    for (const QJsonValue& uri : uris) {
        const QString address = textOf(uri.toObject().value(QLatin1String("uri")));
        if (address.isEmpty())
            continue;
        if (entry.url.isEmpty())
            entry.url = address;
        else
            entry.extras.push_back({ImportRule::MoreUrls, QString(), address});
    }
    const QString totp = textOf(login.value(QLatin1String("totp")));
    if (!totp.isEmpty())
        entry.extras.push_back({ImportRule::Totp, QStringLiteral("TOTP"), totp});
    for (const QJsonValue& value : item.value(QLatin1String("fields")).toArray()) {
        const QJsonObject field = value.toObject();
        const QString name = textOf(field.value(QLatin1String("name")));
        const int fieldType = field.value(QLatin1String("type")).toInt();
        ImportRule kind = ImportRule::CustomField;
        // Only type 1 counts as hidden. Any other number, including a missing type, stays a custom
        // field.
        if (fieldType == HiddenField)
            kind = ImportRule::ProtectedField;
        entry.extras.push_back({kind, name, textOf(field.value(QLatin1String("value")))});
    }
    // A card or identity object that is present and not null is noted by kind only; its contents
    // are not copied.
    if (item.contains(QLatin1String("card")) && !item.value(QLatin1String("card")).isNull())
        entry.extras.push_back({ImportRule::CardOrIdentity, QStringLiteral("card"), QString()});
    if (item.contains(QLatin1String("identity")) && !item.value(QLatin1String("identity")).isNull())
        entry.extras.push_back({ImportRule::CardOrIdentity, QStringLiteral("identity"), QString()});
    const QJsonArray history = item.value(QLatin1String("passwordHistory")).toArray();
    // Only the count of old passwords is kept: three history records give "3".
    if (!history.isEmpty())
        entry.extras.push_back({ImportRule::History, QString(), QString::number(history.size())});
    // Each attachment is noted by its file name only.
    if (!item.value(QLatin1String("attachments")).toArray().isEmpty())
        for (const QJsonValue& a : item.value(QLatin1String("attachments")).toArray())
            entry.extras.push_back(
                {ImportRule::Attachment, textOf(a.toObject().value(QLatin1String("fileName"))), QString()});
    // This adds at most one Appearance extra, whether the item is a favourite, has reprompt 1, or
    // both.
    if (item.value(QLatin1String("favorite")).toBool() || item.value(QLatin1String("reprompt")).toInt() == 1)
        entry.extras.push_back({ImportRule::Appearance, QString(), QString()});
    // The times are only flagged; the dates themselves are not read.
    if (item.contains(QLatin1String("revisionDate")) || item.contains(QLatin1String("creationDate")))
        entry.extras.push_back({ImportRule::Times, QString(), QString()});
    return entry;
}

} // namespace

bool IsBitwardenJson(const QJsonObject& document)
{
    // An object counts as a Bitwarden export when it has an items array, or when it has an
    // encrypted key even without items.
    return document.value(QLatin1String("items")).isArray() || document.contains(QLatin1String("encrypted"));
}

ImportedFile ReadBitwardenJson(const QJsonObject& document)
{
    ImportedFile file;
    file.format = ImportFormat::BitwardenJson;
    file.defaultGroup = QStringLiteral("No Folder");
    // This is checked before anything else, so an encrypted export yields only the error and no
    // entries.
    if (document.value(QLatin1String("encrypted")).toBool()
        || document.value(QLatin1String("passwordProtected")).toBool()) {
        file.error = QStringLiteral("This Bitwarden export is encrypted. Export the vault again as "
                                    "\".json\" (not \".json (Encrypted)\") and import that file.");
        return file;
    }
    QHash<QString, QString> folders;
    for (const QJsonValue& value : document.value(QLatin1String("folders")).toArray()) {
        const QJsonObject folder = value.toObject();
        // A later folder with the same id replaces the earlier name.
        folders.insert(folder.value(QLatin1String("id")).toString(), textOf(folder.value(QLatin1String("name"))));
    }
    const QJsonArray items = document.value(QLatin1String("items")).toArray();
    // The limit is checked on the whole array before any entry is built, so an oversized file
    // yields no entries at all.
    if (items.size() > MaxImportedEntries) {
        file.error = QStringLiteral("The file holds more than %1 entries.").arg(MaxImportedEntries);
        return file;
    }
    for (const QJsonValue& item : items)
        file.entries.push_back(entryOf(item.toObject(), folders));
    return file;
}
