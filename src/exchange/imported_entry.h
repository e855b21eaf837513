#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the readers of other keepers' files hand on: one entry as its keeper
// held it, before anything is fitted to the info file. The mapping
// (import_mapping.h) decides what of it Quillock keeps.

// Every rule of the mapping has one name here; its treatment and reason
// stand in one table in import_mapping.cpp.
enum class ImportRule {
    // Parts of an entry beside its five fields.
    CustomField,    // a named text field of the entry's own
    ProtectedField, // a named field its keeper keeps hidden
    Totp,           // the secret of one-time codes
    Tags,
    Expiry,
    MoreUrls,       // web addresses beside the first
    Attachment,
    History,        // earlier versions of the entry
    CardOrIdentity, // the fields of a payment card or an identity
    Times,          // creation, change and use times
    Appearance,     // icon, colours, auto-type settings, favourite or re-prompt mark, plugin data
    GroupNotes,     // the notes of a group (listed by group)
    // Whole entries.
    InRecycleBin,
    EncryptedValue, // a value the file holds encrypted
    NotALogin,      // a secure note, card or identity: no login and password
    EmptyTitle,
    EmptyLogin,
    EmptyPassword,
    LineBreak,        // in a field that the info file keeps on one line
    UnheldCharacter,  // the code page of the stored text has no such character
    FieldTooLong,
    EndOfDescription, // a notes line the info file takes for the end of the description
    TooManyItems,
    TooManyGroups,
};

struct ImportedExtra {
    ImportRule kind = ImportRule::CustomField;
    QString name;  // the field's or attachment's name; empty where the kind says it all
    QString value;
};

struct ImportedEntry {
    QStringList groupPath; // outermost first; empty: the format's own group
    QString title;
    QString username;
    QString password;
    QString url;
    QString notes;
    std::vector<ImportedExtra> extras;
    // Set when the whole entry cannot come in as it is (recycle bin,
    // encrypted value, not a login); the mapping says why.
    bool problem = false;
    ImportRule problemRule = ImportRule::InRecycleBin;
    QString problemDetail;
};

enum class ImportFormat {
    Unknown,
    KeePassXml,
    KeePassXcCsv,
    BitwardenCsv,
    BitwardenJson,
    FirefoxCsv,
    ChromiumCsv,
};

struct ImportedFile {
    ImportFormat format = ImportFormat::Unknown;
    std::vector<ImportedEntry> entries;
    // The group of entries whose path is empty.
    QString defaultGroup;
    // Groups with notes of their own, each as "Internet / Mail".
    QStringList groupsWithNotes;
    // Non-empty when the file could not be read; then nothing of it is used.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Bounds of every reader: a file with more entries (history included) is
// refused whole rather than read into memory without end.
constexpr int MaxImportedEntries = 50000;
constexpr int MaxImportNesting = 64; // group levels of a KeePass file
