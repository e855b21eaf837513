// Round trips against the real KeePassXC command line: its exports come
// into Quillock field by field, and Quillock's export goes back into it
// with every group, item and field. Skips (exit code 77) where
// keepassxc-cli is missing, except under CI=true.
#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "exchange/keeper_export.h"
#include "storage/tables_diff.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

// Master password of every database the tests create; db-create and import read it twice, the
// other commands once.
const QString kDbPassword = QStringLiteral("round-trip");

// Empty when keepassxc-cli is not found on PATH, which main checks before running any test.
QString cli()
{
    return QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
}

// code stays -1 when the command timed out or ended abnormally, and err then holds "timed out" in
// the first case.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// keepassxc-cli reads its passwords from stdin, one a line.
CliRun keepassxc(const QStringList& arguments, const QStringList& stdinLines)
{
    QProcess process;
    // Sets the offscreen platform in the tool's environment, so the Qt-based tool does not need a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(cli(), arguments);
    // All answers are written before stdin closes, one line per prompt, in the order the command
    // asks; db-create, for example, reads the password and its repeat.
    for (const QString& line : stdinLines)
        process.write((line + QLatin1Char('\n')).toUtf8());
    process.closeWriteChannel();
    CliRun run;
    // Two minutes per command. On timeout the process is killed and waited for so it is reaped,
    // and out stays empty.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = "timed out";
        return run;
    }
    // Crashes map to -1 rather than to whatever exitCode reports for an abnormal exit.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// As an ASSERT it returns only from the enclosing function, so inside makeDatabase a failure is
// recorded and returns from that helper, not from the test that called it.
#define KEEPASSXC_OK(run) \
    ASSERT_EQ((run).code, 0) << (run).err.toStdString()

// Writes the bytes exactly as given over any earlier file. The ASSERT returns early if the file
// cannot be opened, and the file closes when f goes out of scope.
void writeFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

struct Entry {
    QString path; // as keepassxc-cli names it
    QString user, password, url, notes;
};

// Entries made through the command line, with commas, quotes, markup characters, non-ASCII text,
// blank note lines and one entry at the root; they are built once and shared.
const std::vector<Entry>& madeEntries()
{
    static const std::vector<Entry> entries = {
        {"Internet/Mail/Post Office", "alice", "s3cret,\"quoted\"", "https://mail.example.com",
         "first line\nsecond line\n\nfourth line"},
        {"Internet/Forum", "bob", "p@ss<word>&", "https://forum.example.org", ""},
        {"Bank/Konto Müller ÄÖÜ €", "carol", "grüße", "", "IBAN: DE00 0000\nBIC: XXXX"},
        {"Top Level", "dave", "pw", "", "a note"},
    };
    return entries;
}

// Quillock's group and title for a KeePassXC path: the root's own entries
// go into a group named after the root.
std::pair<std::string, std::string> quillockPlaceOf(const QString& path, const QString& rootName)
{
    // E.g. "Internet/Mail/Post Office" gives group "Internet / Mail" and title "Post Office", and
    // "Top Level" gives rootName and "Top Level".
    QStringList parts = path.split(QLatin1Char('/'));
    const QString title = parts.takeLast();
    const QString group = parts.isEmpty() ? rootName : parts.join(QStringLiteral(" / "));
    return {group.toStdString(), title.toStdString()};
}

// Linear search over Details[1..DetailCount]. The first item with this group and title wins, and
// nullptr comes back if none matches.
const TDetail* findItem(const ItemTables& t, const std::string& group, const std::string& title)
{
    for (int i = 1; i <= t.DetailCount; ++i) {
        if (t.Details[i].Group == group && t.Details[i].Title == title)
            return &t.Details[i];
    }
    return nullptr;
}

// Empty text gives no lines, matching the empty Dscp of an item without notes. Otherwise blank
// lines are kept, so "a\n\nb" gives three.
std::vector<std::string> lines(const QString& text)
{
    std::vector<std::string> out;
    if (text.isEmpty())
        return out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out.push_back(line.toStdString());
    return out;
}

// A distinct UUID per number, in KeePass's base64 form.
std::string QUuidBase64(int n)
{
    // n fills the low two bytes and the last byte is 1, so each n from 0 to 65535 gives its own
    // non-zero 16 bytes, which toBase64 turns into 24 characters.
    QByteArray raw(16, '\0');
    raw[0] = char(n & 0xFF);
    raw[1] = char((n >> 8) & 0xFF);
    raw[15] = 1;
    return raw.toBase64().toStdString();
}

class KeePassXcRoundTrip : public ::testing::Test {
protected:
    // Every file of a test lives in this temporary directory, which is removed with it when the
    // fixture is destroyed.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A database made the way a person would: db-create, mkdir, add; then
    // TOTP and custom fields put into one entry through an XML import, as
    // the command line has no option for them.
    void makeDatabase()
    {
        KEEPASSXC_OK(keepassxc({"db-create", "-q", "-t", "100", "-p", at("made.kdbx")}, {kDbPassword, kDbPassword}));
        // Each parent group is made before its child, Internet before Internet/Mail.
        for (const char* group : {"Internet", "Internet/Mail", "Bank"})
            KEEPASSXC_OK(keepassxc({"mkdir", "-q", at("made.kdbx"), group}, {kDbPassword}));
        for (const Entry& e : madeEntries()) {
            // add takes the database password, then the entry's password for -p. --url and --notes
            // are passed only when the entry has them.
            QStringList args = {"add", "-q", "-u", e.user, "-p", at("made.kdbx"), e.path};
            if (!e.url.isEmpty())
                args << "--url" << e.url;
            if (!e.notes.isEmpty())
                args << "--notes" << e.notes;
            KEEPASSXC_OK(keepassxc(args, {kDbPassword, e.password}));
        }
        const CliRun xml = keepassxc({"export", "-q", "-f", "xml", at("made.kdbx")}, {kDbPassword});
        KEEPASSXC_OK(xml);
        std::string text = xml.out.toStdString();
        const std::string extras =
            "<String><Key>otp</Key><Value ProtectInMemory=\"True\">otpauth://totp/Forum:bob?secret=JBFHX9CSUMMI2IFV"
            "&amp;period=30&amp;digits=6</Value></String>"
            "<String><Key>Customer number</Key><Value>4711</Value></String>"
            "<String><Key>Security answer</Key><Value ProtectInMemory=\"True\">blue</Value></String>";
        // The export is edited as text. The extras go right after the first "</String>" following
        // the Forum title value, 9 being that tag's length, so they land inside the Forum entry; &
        // is written as &amp; in the otp value.
        const size_t forum = text.find("<Value>Forum</Value>");
        ASSERT_NE(forum, std::string::npos);
        const size_t after = text.find("</String>", forum);
        text.insert(after + 9, extras);
        writeFile(at("with_extras.xml"), text);
        // Only db.kdbx, imported from the edited XML, is read by the tests; made.kdbx is just its
        // source.
        KEEPASSXC_OK(keepassxc({"import", "-q", "-t", "100", "-p", at("with_extras.xml"), at("db.kdbx")},
                               {kDbPassword, kDbPassword}));
    }

    QTemporaryDir dir;
};

TEST_F(KeePassXcRoundTrip, ItsXmlAndCsvExportsComeInFieldByField)
{
    makeDatabase();
    // One database, two exports. Only the XML one is expected to carry the custom fields, so
    // "Customer number: 4711" and the hidden field's note are checked for XML alone.
    for (const char* format : {"xml", "csv"}) {
        SCOPED_TRACE(format);
        const CliRun exported = keepassxc({"export", "-q", "-f", format, at("db.kdbx")}, {kDbPassword});
        KEEPASSXC_OK(exported);
        const ImportedFile file = ReadImportFile(exported.out.toStdString());
        ASSERT_TRUE(file.ok()) << file.error.toStdString();
        const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
        EXPECT_EQ(mapping.refusedItems, 0);
        EXPECT_EQ(mapping.tables->DetailCount, int(madeEntries().size()));
        for (const Entry& e : madeEntries()) {
            // The root is taken to be named Passwords, so Top Level lands in group Passwords.
            const auto [group, title] = quillockPlaceOf(e.path, QStringLiteral("Passwords"));
            const TDetail* d = findItem(*mapping.tables, group, title);
            ASSERT_NE(d, nullptr) << group << " / " << title;
            EXPECT_EQ(d->Login, e.user.toStdString());
            EXPECT_EQ(d->Password, e.password.toStdString());
            EXPECT_EQ(d->URL, e.url.toStdString());
            std::vector<std::string> description = lines(e.notes);
            if (e.path == QLatin1String("Internet/Forum") && QLatin1String(format) == QLatin1String("xml"))
                description.push_back("Customer number: 4711");
            EXPECT_EQ(d->Dscp, description) << title;
        }
        // The TOTP secret and the hidden field are listed as left out.
        std::map<ImportRule, int> listed;
        for (const ImportNote& note : mapping.notes)
            ++listed[note.rule];
        // The Forum entry's otp is listed once in both formats.
        EXPECT_EQ(listed[ImportRule::Totp], 1);
        EXPECT_EQ(listed[ImportRule::ProtectedField], QLatin1String(format) == QLatin1String("xml") ? 1 : 0);
    }
}

TEST_F(KeePassXcRoundTrip, QuillocksExportGoesIntoKeePassXcWithEveryGroupItemAndField)
{
    // Groups are appended with a child before its parent, yet the listing below still expects
    // Internet/Mail nested under Internet.
    auto t = std::make_unique<ItemTables>();
    AppendGroup(*t, "Internet / Mail");
    AppendGroup(*t, "Bank");
    AppendGroup(*t, "Internet");
    AppendDetail(*t, {"Post Office", "alice", "s3cret,\"q\"", "https://mail.example.com", "Internet / Mail",
                      {"first line", "", "third line"}}, 0, 0);
    AppendDetail(*t, {"Konto Müller €", "carol", "grüße <&>", "", "Bank", {"IBAN: DE00"}}, 1, 0);
    AppendDetail(*t, {"Forum", "bob", "pw", "https://forum.example.org", "Internet", {}}, 2, 0);
    // The export's bytes are written unchanged and imported into back.kdbx, with the password
    // given twice.
    const KeeperExport exported = FormatForKeeper(KeeperFormat::KeePassXml, *t, Utf8StoredTextDecoder());
    writeFile(at("quillock.xml"), exported.bytes);
    KEEPASSXC_OK(keepassxc({"import", "-q", "-t", "100", "-p", at("quillock.xml"), at("back.kdbx")},
                           {kDbPassword, kDbPassword}));

    const CliRun listing = keepassxc({"ls", "-q", "-R", "-f", at("back.kdbx")}, {kDbPassword});
    KEEPASSXC_OK(listing);
    QStringList listed = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Both sides are sorted so the order in which ls prints paths does not matter; groups appear
    // with a trailing '/'.
    listed.sort();
    QStringList expected = {"Bank/", "Bank/Konto Müller €", "Internet/", "Internet/Forum", "Internet/Mail/",
                            "Internet/Mail/Post Office"};
    expected.sort();
    EXPECT_EQ(listed, expected);

    for (int i = 1; i <= t->DetailCount; ++i) {
        const TDetail& d = t->Details[i];
        // GroupPathOf splits "Internet / Mail" into parts, giving the path "Internet/Mail/Post
        // Office".
        const QString path = GroupPathOf(QString::fromStdString(d.Group)).join(QLatin1Char('/')) + QLatin1Char('/')
            + QString::fromStdString(d.Title);
        // show prints the requested attributes one to a line in the order given. Notes may span
        // lines, so everything from index 4 on is the notes.
        const CliRun shown = keepassxc({"show", "-q", "-s", "-a", "Title", "-a", "UserName", "-a", "Password", "-a",
                                     "URL", "-a", "Notes", at("back.kdbx"), path},
                                    {kDbPassword});
        KEEPASSXC_OK(shown);
        QStringList out = QString::fromUtf8(shown.out).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast(); // the line end after the notes
        ASSERT_GE(out.size(), 5) << path.toStdString();
        EXPECT_EQ(out[0].toStdString(), d.Title);
        EXPECT_EQ(out[1].toStdString(), d.Login);
        EXPECT_EQ(out[2].toStdString(), d.Password);
        EXPECT_EQ(out[3].toStdString(), d.URL);
        std::vector<std::string> notes;
        for (int l = 4; l < out.size(); ++l)
            notes.push_back(out[l].toStdString());
        // An empty Notes attribute prints as one empty line, which stands for an empty
        // description.
        if (d.Dscp.empty() && notes == std::vector<std::string>{""})
            notes.clear();
        EXPECT_EQ(notes, d.Dscp) << path.toStdString();
    }
}

// The figures of the closing note: 300 entries in nested groups, with the
// parts Quillock has no place for, into Quillock and back out again.
TEST_F(KeePassXcRoundTrip, ThreeHundredEntriesInNestedGroups)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeePassFile><Meta><Generator>test</Generator>"
                      "</Meta><Root><Group><UUID>" + QUuidBase64(0) + "</UUID><Name>Passwords</Name>";
    int uuid = 1;
    // uuid is shared with the group elements, so each entry and group gets its own value after the
    // root's 0.
    auto entry = [&](int n) {
        std::string e = "<Entry><UUID>" + QUuidBase64(uuid++) + "</UUID>";
        auto field = [&](const char* key, const std::string& value, bool hidden = false) {
            e += std::string("<String><Key>") + key + "</Key><Value" + (hidden ? " ProtectInMemory=\"True\"" : "")
                + ">" + value + "</Value></String>";
        };
        // Variety by n: every seventh title gains non-ASCII text, multiples of 3 have no URL, and
        // odd n have two-line notes. Every tenth has an otp, every fifth a visible Account field,
        // every 25th a hidden PIN, and n of 1, 51, 101 and so on get tags.
        field("Title", "Entry " + std::to_string(n) + (n % 7 == 0 ? " \xC3\xA9t\xC3\xA9" : ""));
        field("UserName", "user" + std::to_string(n));
        field("Password", "pw-" + std::to_string(n * 7919), true);
        field("URL", n % 3 ? "https://site" + std::to_string(n) + ".example" : "");
        field("Notes", n % 2 ? "note of " + std::to_string(n) + "\nsecond line" : "");
        if (n % 10 == 0)
            field("otp", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV", true);
        if (n % 5 == 0)
            field("Account", std::to_string(n));
        if (n % 25 == 0)
            field("PIN", "1234", true);
        if (n % 50 == 1)
            e += "<Tags>imported;test</Tags>";
        e += "</Entry>";
        return e;
    };
    int n = 0;
    // Five areas of 20 entries, each with four subgroups of 10, give 5 × (20 + 40) = 300 entries,
    // checked just below.
    for (int a = 0; a < 5; ++a) {
        xml += "<Group><UUID>" + QUuidBase64(uuid++) + "</UUID><Name>Area " + std::to_string(a) + "</Name>";
        for (int i = 0; i < 20; ++i)
            xml += entry(n++);
        for (int b = 0; b < 4; ++b) {
            xml += "<Group><UUID>" + QUuidBase64(uuid++) + "</UUID><Name>Sub " + std::to_string(b) + "</Name>";
            for (int i = 0; i < 10; ++i)
                xml += entry(n++);
            xml += "</Group>";
        }
        xml += "</Group>";
    }
    xml += "</Group></Root></KeePassFile>\n";
    ASSERT_EQ(n, 300);
    writeFile(at("big.xml"), xml);
    KEEPASSXC_OK(keepassxc({"import", "-q", "-t", "100", "-p", at("big.xml"), at("big.kdbx")},
                           {kDbPassword, kDbPassword}));
    const CliRun exported = keepassxc({"export", "-q", "-f", "xml", at("big.kdbx")}, {kDbPassword});
    KEEPASSXC_OK(exported);
    // All 300 must come in as items with none refused; the otp and hidden PIN fields only add
    // notes.
    const ImportMapping in = MapImportedFile(ReadImportFile(exported.out.toStdString()), Utf8StoredText());
    EXPECT_EQ(in.entries, 300);
    EXPECT_EQ(in.items, 300);
    EXPECT_EQ(in.refusedItems, 0);

    // Out again, into KeePassXC, and back: nothing Quillock holds is lost.
    writeFile(at("out.xml"), FormatForKeeper(KeeperFormat::KeePassXml, *in.tables, Utf8StoredTextDecoder()).bytes);
    KEEPASSXC_OK(keepassxc({"import", "-q", "-t", "100", "-p", at("out.xml"), at("out.kdbx")},
                           {kDbPassword, kDbPassword}));
    const CliRun again = keepassxc({"export", "-q", "-f", "xml", at("out.kdbx")}, {kDbPassword});
    KEEPASSXC_OK(again);
    const ImportMapping back = MapImportedFile(ReadImportFile(again.out.toStdString()), Utf8StoredText());
    EXPECT_EQ(back.items, 300);
    // CompareTables gives the differences, so empty means the second pass holds the same tables as
    // the first.
    EXPECT_TRUE(CompareTables(*back.tables, *in.tables).empty());

    std::map<std::string, int> leftOut;
    // Every note of the first import, Times and Appearance included, is counted under its rule's
    // what text for the summary.
    for (const ImportNote& note : in.notes)
        ++leftOut[ImportRuleOf(note.rule).what];
    std::printf("round trip of 300 entries: entries %d, items %d, fields kept %d, fields left out %d, "
                "items refused %d, items back from KeePassXC %d\n",
                in.entries, in.items, in.fieldsKept, in.fieldsLeftOut, in.refusedItems, back.items);
    for (const auto& [what, count] : leftOut)
        std::printf("  left out: %s x %d\n", what.c_str(), count);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (cli().isEmpty()) {
        // CI must be exactly "true" to turn the skip into a failure with exit code 1.
        if (qgetenv("CI") == "true") {
            std::fprintf(stderr, "keepassxc-cli is missing, and CI=true needs this test to run.\n");
            return 1;
        }
        std::fprintf(stderr, "keepassxc-cli is missing: skipped.\n");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
