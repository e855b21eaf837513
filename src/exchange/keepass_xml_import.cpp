/*
 * Reads an unencrypted KeePass XML export into an ImportedFile in one pass of the toolkit's stream
 * reader, with no tree held in memory. Each element reader notes the depth at which its element
 * opened and calls nextChildOf with it, so it sees only its own children and leaves the reader
 * just past its end tag. next() is the one place tokens are taken: there the depth is counted, and
 * document types, entity references and too-deep nesting are refused. Meta gives the recycle bin's
 * UUID, then the first Group of Root is walked recursively, each Entry becoming one ImportedEntry
 * with its extras. The first error ends the read, and the file handed on then holds only the
 * message.
 */
#include "exchange/keepass_xml_import.h"

#include <QXmlStreamReader>

namespace {

// Element levels of a KeePass file: nested groups, plus a handful of
// levels per entry. Deeper documents are no KeePass file.
constexpr int kMaxElementDepth = MaxImportNesting * 2 + 16;

// Each reader takes one document; ReadKeePassXml makes a fresh one for every call and calls read()
// once.
class KeePassXmlReader {
public:
    explicit KeePassXmlReader(const QByteArray& bytes)
        : xml_(bytes)
    {
    }

    ImportedFile read()
    {
        file_.format = ImportFormat::KeePassXml;
        // When no start element comes and no message of its own was raised, the name test below
        // refuses the file, since the current name is then not KeePassFile.
        if (!nextStart() && !file_.error.isEmpty())
            return fail(file_.error);
        if (xml_.name() != QLatin1String("KeePassFile"))
            return fail(QStringLiteral("The file is XML, but not the XML of KeePass or KeePassXC."));
        // nextStart left depth_ at 1 on KeePassFile, so this visits its children; Meta must come
        // before Root for the recycle bin to be known, because readGroup compares each group's
        // UUID with recycleBin_ as it reads.
        while (nextChildOf(1)) {
            if (xml_.name() == QLatin1String("Meta"))
                readMeta();
            else if (xml_.name() == QLatin1String("Root"))
                readRoot();
            else
                skip();
        }
        // The reader's own message is tested first: setError raises it in the stream too, so
        // hasError() holds for both, and only the toolkit's parse errors reach the second test,
        // with the line where it stopped.
        if (!file_.error.isEmpty())
            return fail(file_.error);
        if (xml_.hasError())
            return fail(QStringLiteral("The XML cannot be read at line %1: %2")
                            .arg(xml_.lineNumber())
                            .arg(xml_.errorString()));
        // A Root with no Group child, or no Root at all, leaves sawRoot_ false.
        if (!sawRoot_)
            return fail(QStringLiteral("The KeePass XML file holds no groups (no Root element)."));
        return std::move(file_);
    }

private:
    // A fresh file, so no entry read before the error is handed on along with the message.
    ImportedFile fail(const QString& error)
    {
        ImportedFile failed;
        failed.format = ImportFormat::KeePassXml;
        failed.error = error;
        return failed;
    }

    // Only the first message is kept; raising it puts the stream into its error state, so every
    // later next() returns Invalid and each loop above ends.
    void setError(const QString& error)
    {
        if (file_.error.isEmpty())
            file_.error = error;
        xml_.raiseError(error);
    }

    // The next token that matters; refuses what could expand or fetch text.
    QXmlStreamReader::TokenType next()
    {
        const auto token = xml_.readNext();
        // A refused document type means no entity can be declared, and an entity reference the
        // reader leaves unresolved is refused too. depth_ rises at every start and falls at every
        // end, so it counts open elements; past 64 * 2 + 16 = 144 the document is refused.
        if (token == QXmlStreamReader::DTD)
            setError(QStringLiteral("The file declares a document type; Quillock does not read those in an "
                                    "import."));
        else if (token == QXmlStreamReader::EntityReference)
            setError(QStringLiteral("The file refers to an entity Quillock does not know."));
        else if (token == QXmlStreamReader::StartElement && ++depth_ > kMaxElementDepth)
            setError(QStringLiteral("The XML is nested deeper than any KeePass file."));
        else if (token == QXmlStreamReader::EndElement)
            --depth_;
        // Every error, its own or the toolkit's, comes back as Invalid, the one token each loop
        // tests in order to stop.
        return xml_.hasError() ? QXmlStreamReader::Invalid : token;
    }

    bool nextStart()
    {
        // Used once, for the document element: comments, processing instructions and whitespace
        // before it are passed over.
        while (!xml_.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::Invalid)
                return false;
        }
        return false;
    }

    // The next child element of the open element at level `parentLevel`
    // (the document's element is at 1); false at its end or on an error.
    bool nextChildOf(int parentLevel)
    {
        while (!xml_.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::Invalid)
                return false;
            // Only a start at exactly parentLevel + 1 returns, so text or deeper elements a caller
            // did not read are passed over here; with parentLevel 1, the end tag of KeePassFile
            // brings depth_ to 0 and ends the loop.
            if (token == QXmlStreamReader::StartElement) {
                if (depth_ == parentLevel + 1)
                    return true;
            } else if (token == QXmlStreamReader::EndElement && depth_ < parentLevel) {
                return false;
            }
        }
        return false;
    }

    // Skips the element just opened, with all it holds.
    void skip()
    {
        const int at = depth_;
        // The element's own end tag brings depth_ to at - 1 and ends the loop: skipping Meta,
        // opened at 2, stops when depth_ is 1.
        while (!xml_.atEnd() && depth_ >= at) {
            if (next() == QXmlStreamReader::Invalid)
                return;
        }
    }

    // The text of the element just opened; a child element is an error.
    QString text()
    {
        QString out;
        const int at = depth_;
        while (!xml_.atEnd()) {
            const auto token = next();
            // Characters tokens, CDATA among them, are joined as they come, so a value broken by a
            // comment is read whole; whitespace is kept, and callers that want it gone trim.
            if (token == QXmlStreamReader::Characters) {
                out += xml_.text();
            } else if (token == QXmlStreamReader::EndElement && depth_ < at) {
                break;
            } else if (token == QXmlStreamReader::StartElement) {
                setError(QStringLiteral("A value of the KeePass XML holds an element at line %1.")
                             .arg(xml_.lineNumber()));
                break;
            } else if (token == QXmlStreamReader::Invalid) {
                break;
            }
        }
        return out;
    }

    void readMeta()
    {
        const int at = depth_;
        while (nextChildOf(at)) {
            // Trimmed, as group UUIDs are in readGroup, so whitespace around either does not spoil
            // the comparison.
            if (xml_.name() == QLatin1String("RecycleBinUUID"))
                recycleBin_ = text().trimmed();
            else
                skip();
        }
    }

    void readRoot()
    {
        const int at = depth_;
        while (nextChildOf(at)) {
            // Only the first Group of Root is read; any later one is skipped whole.
            if (xml_.name() == QLatin1String("Group") && !sawRoot_) {
                sawRoot_ = true;
                readGroup(QStringList(), 0, false);
            } else {
                skip();
            }
        }
    }

    // `path`: the names of the groups above this one, the root's excluded.
    void readGroup(const QStringList& path, int level, bool inRecycleBin)
    {
        // level counts groups below the root, so the deepest group accepted is at level 64.
        if (level > MaxImportNesting) {
            setError(QStringLiteral("The groups are nested more than %1 levels deep.").arg(MaxImportNesting));
            return;
        }
        const int at = depth_;
        QString name;
        QString uuid;
        QStringList entriesPath;
        bool named = false;
        // The path is fixed at the first Entry or Group child, so a Name that comes after them
        // does not rename what came before. Example: root Root, child Internet, grandchild Mail
        // give the groups {Root}, {Internet} and {Internet, Mail}.
        auto pathHere = [&] {
            if (!named) {
                named = true;
                // The root's entries go into a group named after the root;
                // below it, a group is named by its path from the root.
                entriesPath = level == 0 ? QStringList{name} : path + QStringList{name};
            }
        };
        // Inherited from the parent and set at this group's UUID, so entries and subgroups read
        // before the UUID element carry only the parent's mark.
        bool recycled = inRecycleBin;
        bool hasNotes = false;
        while (nextChildOf(at)) {
            const auto element = xml_.name();
            if (element == QLatin1String("Name")) {
                name = text();
            } else if (element == QLatin1String("Notes")) {
                // When a group holds several Notes elements, the last one decides.
                hasNotes = !text().isEmpty();
            } else if (element == QLatin1String("UUID")) {
                uuid = text().trimmed();
                // An empty recycleBin_, or the fixed UUID that isNullUuid tests for, marks no
                // group as the recycle bin.
                if (!recycleBin_.isEmpty() && uuid == recycleBin_ && !isNullUuid(uuid))
                    recycled = true;
            } else if (element == QLatin1String("Entry")) {
                pathHere();
                readEntry(entriesPath, recycled);
            } else if (element == QLatin1String("Group")) {
                pathHere();
                // Children of the root get an empty path, which is why the root's name appears
                // only in the group of its own entries.
                readGroup(level == 0 ? QStringList() : entriesPath, level + 1, recycled);
            } else {
                skip();
            }
        }
        // Notes of a group in the recycle bin are not listed; the path is joined with " / " to
        // match the mapping's group names.
        if (hasNotes && !recycled) {
            pathHere();
            file_.groupsWithNotes << entriesPath.join(QStringLiteral(" / "));
        }
    }

    static bool isNullUuid(const QString& uuid)
    {
        return uuid == QLatin1String("AAAAAAAAAAAAAAAAAAAAAA==");
    }

    bool addEntry(ImportedEntry entry)
    {
        // Counts the entries kept so far; once the bound is reached, setError ends the whole read,
        // so no partial file comes out.
        if (int(file_.entries.size()) >= MaxImportedEntries) {
            setError(QStringLiteral("The file holds more than %1 entries.").arg(MaxImportedEntries));
            return false;
        }
        file_.entries.push_back(std::move(entry));
        return true;
    }

    void readEntry(const QStringList& path, bool recycled)
    {
        const int at = depth_;
        ImportedEntry entry;
        entry.groupPath = path;
        // A recycled entry is still read through; a protected value read later replaces
        // InRecycleBin with EncryptedValue as the rule.
        if (recycled) {
            entry.problem = true;
            entry.problemRule = ImportRule::InRecycleBin;
        }
        bool appearance = false;
        while (nextChildOf(at)) {
            const auto element = xml_.name();
            if (element == QLatin1String("String")) {
                readString(entry);
            } else if (element == QLatin1String("Binary")) {
                readBinary(entry);
            } else if (element == QLatin1String("Tags")) {
                const QString tags = text();
                if (!tags.isEmpty())
                    entry.extras.push_back({ImportRule::Tags, QString(), tags});
            } else if (element == QLatin1String("Times")) {
                readTimes(entry);
            } else if (element == QLatin1String("History")) {
                readHistory(entry);
            } else if (element == QLatin1String("IconID")) {
                const QString icon = text().trimmed();
                // An IconID of 0, or an empty one, does not count as appearance.
                appearance = appearance || (!icon.isEmpty() && icon != QLatin1String("0"));
            } else if (element == QLatin1String("CustomIconUUID") || element == QLatin1String("ForegroundColor")
                       || element == QLatin1String("BackgroundColor")) {
                appearance = appearance || !text().trimmed().isEmpty();
            } else if (element == QLatin1String("AutoType") || element == QLatin1String("CustomData")) {
                // holdsSettings() is called whatever appearance already is, so its element is read
                // through by its own loop.
                appearance = holdsSettings() || appearance;
            } else {
                skip();
            }
        }
        // At most one Appearance extra per entry, with no name or value, however many of these
        // elements were set.
        if (appearance)
            entry.extras.push_back({ImportRule::Appearance, QString(), QString()});
        addEntry(std::move(entry));
    }

    // Whether the element just opened (AutoType, CustomData) holds
    // settings of the entry's own: an auto-type sequence or association,
    // or an item of plugin data.
    bool holdsSettings()
    {
        const int at = depth_;
        bool settings = false;
        while (nextChildOf(at)) {
            const auto element = xml_.name();
            if (element == QLatin1String("DefaultSequence")) {
                // An empty DefaultSequence does not count; any Association or Item child does,
                // whatever it holds.
                settings = !text().isEmpty() || settings;
            } else {
                settings = settings || element == QLatin1String("Association") || element == QLatin1String("Item");
                skip();
            }
        }
        return settings;
    }

    void readString(ImportedEntry& entry)
    {
        const int at = depth_;
        QString key;
        QString value;
        bool hidden = false;
        bool encrypted = false;
        while (nextChildOf(at)) {
            if (xml_.name() == QLatin1String("Key")) {
                key = text();
            } else if (xml_.name() == QLatin1String("Value")) {
                const auto attributes = xml_.attributes();
                // Protected means the file holds the value encrypted; ProtectInMemory only marks
                // it as hidden, making a hidden field without refusing the entry.
                encrypted = attributes.value(QLatin1String("Protected")) == QLatin1String("True");
                hidden = encrypted || attributes.value(QLatin1String("ProtectInMemory")) == QLatin1String("True");
                value = text();
            } else {
                skip();
            }
        }
        // One protected value, under any key, refuses the whole entry; its key names the field for
        // the report, and the value is dropped.
        if (encrypted) {
            entry.problem = true;
            entry.problemRule = ImportRule::EncryptedValue;
            entry.problemDetail = key;
            return;
        }
        // Key and Value may come in either order, since the dispatch waits for the end of String;
        // the five standard keys fill the fields, the three one-time-code keys become Totp extras
        // under their own key, and any other key becomes a field, hidden or not.
        if (key == QLatin1String("Title"))
            entry.title = value;
        else if (key == QLatin1String("UserName"))
            entry.username = value;
        else if (key == QLatin1String("Password"))
            entry.password = value;
        else if (key == QLatin1String("URL"))
            entry.url = value;
        else if (key == QLatin1String("Notes"))
            entry.notes = value;
        else if (key == QLatin1String("otp") || key == QLatin1String("TOTP Seed")
                 || key == QLatin1String("TOTP Settings"))
            entry.extras.push_back({ImportRule::Totp, key, value});
        else
            entry.extras.push_back({hidden ? ImportRule::ProtectedField : ImportRule::CustomField, key, value});
    }

    void readBinary(ImportedEntry& entry)
    {
        const int at = depth_;
        QString key;
        while (nextChildOf(at)) {
            if (xml_.name() == QLatin1String("Key"))
                key = text();
            else
                skip();
        }
        // Only the attachment's name is kept; its content, or the reference to it, is skipped.
        entry.extras.push_back({ImportRule::Attachment, key, QString()});
    }

    void readTimes(ImportedEntry& entry)
    {
        const int at = depth_;
        bool expires = false;
        QString expiry;
        while (nextChildOf(at)) {
            if (xml_.name() == QLatin1String("Expires"))
                expires = text().trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            else if (xml_.name() == QLatin1String("ExpiryTime"))
                expiry = text().trimmed();
            else
                skip();
        }
        // A Times extra is pushed for every Times element, whatever it holds; an Expiry extra
        // follows only when Expires reads True in any case, carrying ExpiryTime as written, which
        // may be empty.
        entry.extras.push_back({ImportRule::Times, QString(), QString()});
        if (expires)
            entry.extras.push_back({ImportRule::Expiry, QString(), expiry});
    }

    void readHistory(ImportedEntry& entry)
    {
        const int at = depth_;
        int versions = 0;
        // Each Entry child is one earlier version; none is added to the file, and the count goes
        // out as text, three versions as "3".
        while (nextChildOf(at)) {
            if (xml_.name() == QLatin1String("Entry"))
                ++versions;
            skip();
        }
        if (versions > 0)
            entry.extras.push_back({ImportRule::History, QString(), QString::number(versions)});
    }

    QXmlStreamReader xml_;
    ImportedFile file_;
    QString recycleBin_;
    bool sawRoot_ = false;
    int depth_ = 0; // elements open
};

} // namespace

// A fresh reader for each call, so no state carries from one import to the next.
ImportedFile ReadKeePassXml(const QByteArray& bytes)
{
    return KeePassXmlReader(bytes).read();
}
