// One small hand-written file per mapping rule or refusal: what comes in,
// what the description keeps, and what the report lists.
#include "exchange/import_file.h"
#include "exchange/import_mapping.h"
#include "storage/item_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps meta and groups in a bare KeePassFile document, with an empty DeletedObjects list closing
// Root after the groups.
std::string keePassXml(const std::string& meta, const std::string& groups)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeePassFile><Meta>" + meta + "</Meta><Root>" + groups
        + "<DeletedObjects/></Root></KeePassFile>\n";
}

// attributes is pasted straight after "<Value", so it has to start with a space, as "
// ProtectInMemory=\"True\"" does.
std::string kpString(const std::string& key, const std::string& value, const std::string& attributes = "")
{
    return "<String><Key>" + key + "</Key><Value" + attributes + ">" + value + "</Value></String>";
}

// Every entry gets the same UUID, a password marked ProtectInMemory and a fixed URL. more goes in
// just before </Entry>, which is where cases add notes, custom strings, tags, times, binaries or
// history.
std::string kpEntry(const std::string& title, const std::string& more = "", const std::string& user = "alice",
                    const std::string& password = "pw")
{
    return "<Entry><UUID>AAAAAAAAAAAAAAAAAAAAAB==</UUID>" + kpString("Title", title) + kpString("UserName", user)
        + kpString("Password", password, " ProtectInMemory=\"True\"") + kpString("URL", "https://x.test") + more
        + "</Entry>";
}

// The root group is named Passwords. Entries placed directly in it expect group "Passwords", while
// entries in subgroups get paths that start below it, such as "Internet / Mail".
std::string kpRoot(const std::string& inside)
{
    return "<Group><UUID>cm9vdHJvb3Ryb290cm9vdA==</UUID><Name>Passwords</Name>" + inside + "</Group>";
}

// One item as its TDetail fields should read after mapping. group is the path joined with " / ",
// and description lists the lines of Dscp in order.
struct Expected {
    std::string group;
    std::string title;
    std::string login;
    std::string password;
    std::string url;
    std::vector<std::string> description;
};

// item names the entry as "group / title", or just the group for GroupNotes, exactly as the note
// carries it.
struct NoteExpected {
    ImportRule rule;
    QString item;
};

// items are matched to Details in file order, and notes in the order MapImportedFile emits them,
// so both vectors are order-sensitive.
struct Case {
    const char* name;
    std::string file;
    ImportFormat format;
    std::vector<Expected> items;
    std::vector<NoteExpected> notes; // Times and Appearance are not listed here
};

// KeePassXC CSV header. In its rows the first part of the slash-separated Group column is the root
// and is dropped, so "R/G" becomes group "G" and "Passwords/Internet/Mail" becomes "Internet /
// Mail", while a lone "Passwords" stays as the group.
const std::string kCsvHeaderKxc =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\",\"Created\"\n";
// Bitwarden CSV header. An empty folder becomes "No Folder" and "Work/Mail" becomes "Work / Mail".
// A comma-separated login_uri keeps its first address as the URL and turns the rest into "URL: "
// lines, placed after the notes and before the lines of the fields column.
const std::string kBitwardenHeader =
    "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n";

std::vector<Case> cases()
{
    // Notes split on LF or CRLF with blank lines kept, so "one\ntwo\r\n\nfour" gives four lines,
    // the third empty. A value with Protected="True" is refused as EncryptedValue and gives no
    // item, whereas ProtectInMemory on a custom field only hides it, leaving it out under
    // ProtectedField. Recycle bin entries are named by their own group, "Recycle Bin / Gone", and
    // group notes come inner group first, Bank before Passwords. An empty title still names the
    // item, as "G / ".
    return {
        {"keepass nested groups and notes lines",
         keePassXml("", kpRoot("<Group><UUID>aW50ZXJuZXRpbnRlcm5ldA==</UUID><Name>Internet</Name>"
                               "<Group><UUID>bWFpbG1haWxtYWlsbWFpbA==</UUID><Name>Mail</Name>"
                               + kpEntry("Post", kpString("Notes", "one\ntwo\r\n\nfour")) + "</Group></Group>")),
         ImportFormat::KeePassXml,
         {{"Internet / Mail", "Post", "alice", "pw", "https://x.test", {"one", "two", "", "four"}}},
         {}},
        {"keepass entries of the root go into a group named after it",
         keePassXml("", kpRoot(kpEntry("Top"))), ImportFormat::KeePassXml,
         {{"Passwords", "Top", "alice", "pw", "https://x.test", {}}}, {}},
        {"keepass custom field becomes a description line, hidden one is left out",
         keePassXml("", kpRoot(kpEntry("F", kpString("PIN", "1234", " ProtectInMemory=\"True\"")
                                                + kpString("Account no", "42")))),
         ImportFormat::KeePassXml,
         {{"Passwords", "F", "alice", "pw", "https://x.test", {"Account no: 42"}}},
         {{ImportRule::ProtectedField, "Passwords / F"}}},
        {"keepass TOTP secret is left out",
         keePassXml("", kpRoot(kpEntry("T", kpString("otp", "otpauth://totp/x?secret=ABC")))),
         ImportFormat::KeePassXml, {{"Passwords", "T", "alice", "pw", "https://x.test", {}}},
         {{ImportRule::Totp, "Passwords / T"}}},
        {"keepass tags and expiry become description lines",
         keePassXml("", kpRoot(kpEntry("E", "<Tags>home;bank</Tags><Times><Expires>True</Expires>"
                                            "<ExpiryTime>2030-01-02T03:04:05Z</ExpiryTime></Times>"))),
         ImportFormat::KeePassXml,
         {{"Passwords", "E", "alice", "pw", "https://x.test", {"Tags: home;bank", "Expires: 2030-01-02T03:04:05Z"}}},
         {}},
        {"keepass attachment and history are left out",
         keePassXml("", kpRoot(kpEntry("A", "<Binary><Key>scan.pdf</Key><Value Ref=\"0\"/></Binary>"
                                            "<History>" + kpEntry("A") + kpEntry("A") + "</History>"))),
         ImportFormat::KeePassXml, {{"Passwords", "A", "alice", "pw", "https://x.test", {}}},
         {{ImportRule::Attachment, "Passwords / A"}, {ImportRule::History, "Passwords / A"}}},
        {"keepass recycle bin entries stay out",
         keePassXml("<RecycleBinUUID>YmluYmluYmluYmluYmluYg==</RecycleBinUUID>",
                    kpRoot(kpEntry("Kept") + "<Group><UUID>YmluYmluYmluYmluYmluYg==</UUID><Name>Recycle Bin</Name>"
                           + kpEntry("Gone") + "</Group>")),
         ImportFormat::KeePassXml, {{"Passwords", "Kept", "alice", "pw", "https://x.test", {}}},
         {{ImportRule::InRecycleBin, "Recycle Bin / Gone"}}},
        {"keepass notes of a group are left out, listed by group",
         keePassXml("", kpRoot("<Notes>root notes</Notes><Group><UUID>bm90ZXNub3Rlc25vdGVzbg==</UUID><Name>Bank</Name>"
                               "<Notes>branch: north</Notes>" + kpEntry("B") + "</Group>")),
         ImportFormat::KeePassXml, {{"Bank", "B", "alice", "pw", "https://x.test", {}}},
         {{ImportRule::GroupNotes, "Bank"}, {ImportRule::GroupNotes, "Passwords"}}},
        {"keepass value encrypted in the file is refused",
         keePassXml("", kpRoot("<Entry>" + kpString("Title", "Enc") + kpString("UserName", "u")
                               + kpString("Password", "c2VjcmV0", " Protected=\"True\"") + "</Entry>")),
         ImportFormat::KeePassXml, {}, {{ImportRule::EncryptedValue, "Passwords / Enc"}}},
        {"keepassxc csv: root dropped from the group path, TOTP left out",
         kCsvHeaderKxc + "\"Passwords/Internet/Mail\",\"Post\",\"bob\",\"s3\",\"https://m.test\",\"a\nb\","
                         "\"otpauth://totp/x\",\"0\",\"2026-01-01T00:00:00Z\",\"2026-01-01T00:00:00Z\"\n"
                         "\"Passwords\",\"Top\",\"bob\",\"s4\",\"\",\"\",\"\",\"0\",\"\",\"\"\n",
         ImportFormat::KeePassXcCsv,
         {{"Internet / Mail", "Post", "bob", "s3", "https://m.test", {"a", "b"}},
          {"Passwords", "Top", "bob", "s4", "", {}}},
         {{ImportRule::Totp, "Internet / Mail / Post"}}},
        {"bitwarden csv: folder, further URLs and fields kept, note refused",
         kBitwardenHeader + "Work/Mail,0,login,Post,hello,\"Code: 7\nColor: red\",0,\"https://a.test,https://b.test\",carol,pw1,\n"
                            ",,login,Bare,,,0,,dave,pw2,JBSWY3DP\n"
                            ",,note,Secret note,text,,0,,,,\n",
         ImportFormat::BitwardenCsv,
         {{"Work / Mail", "Post", "carol", "pw1", "https://a.test",
           {"hello", "URL: https://b.test", "Code: 7", "Color: red"}},
          {"No Folder", "Bare", "dave", "pw2", "", {}}},
         {{ImportRule::Totp, "No Folder / Bare"}, {ImportRule::NotALogin, "No Folder / Secret note"}}},
        {"bitwarden json: folders, hidden field left out, card refused",
         R"({"encrypted":false,"folders":[{"id":"f1","name":"Bank"}],"items":[
            {"type":1,"folderId":"f1","name":"Main","notes":"n1\nn2","favorite":true,
             "fields":[{"name":"Branch","value":"North","type":0},{"name":"PIN","value":"9","type":1}],
             "login":{"uris":[{"uri":"https://bank.test"}],"username":"erin","password":"pw","totp":null},
             "passwordHistory":[{"password":"old"}]},
            {"type":3,"folderId":null,"name":"Visa","card":{"number":"4111"}}]})",
         ImportFormat::BitwardenJson,
         {{"Bank", "Main", "erin", "pw", "https://bank.test", {"n1", "n2", "Branch: North"}}},
         {{ImportRule::ProtectedField, "Bank / Main"},
          {ImportRule::History, "Bank / Main"},
          {ImportRule::NotALogin, "No Folder / Visa"}}},
        {"firefox csv: title from the host, group Firefox",
         "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
         "\"timeLastUsed\",\"timePasswordChanged\"\n"
         "\"https://shop.example.org\",\"frank\",\"pw\",,\"https://shop.example.org\",\"{1}\",\"1\",\"2\",\"3\"\n",
         ImportFormat::FirefoxCsv, {{"Firefox", "shop.example.org", "frank", "pw", "https://shop.example.org", {}}},
         {}},
        {"chromium csv with note",
         "\xEF\xBB\xBFname,url,username,password,note\r\nForum,https://f.test/login,gina,pw,\"first\r\nsecond\"\r\n",
         ImportFormat::ChromiumCsv, {{"Chromium", "Forum", "gina", "pw", "https://f.test/login", {"first", "second"}}},
         {}},
        {"no user name, no password, no title are refused",
         kCsvHeaderKxc + "\"R/G\",\"NoUser\",\"\",\"pw\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
                         "\"R/G\",\"NoPw\",\"u\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
                         "\"R/G\",\"\",\"u\",\"pw\",\"\",\"\",\"\",\"0\",\"\",\"\"\n",
         ImportFormat::KeePassXcCsv, {},
         {{ImportRule::EmptyLogin, "G / NoUser"}, {ImportRule::EmptyPassword, "G / NoPw"},
          {ImportRule::EmptyTitle, "G / "}}},
        {"a line break in a one-line field is refused",
         kCsvHeaderKxc + "\"R/G\",\"Two\nlines\",\"u\",\"pw\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
                         "\"R/G\",\"Pw\",\"u\",\"p\nw\",\"\",\"\",\"\",\"0\",\"\",\"\"\n",
         ImportFormat::KeePassXcCsv, {},
         {{ImportRule::LineBreak, "G / Two\nlines"}, {ImportRule::LineBreak, "G / Pw"}}},
        {"a notes line the info file ends the description with is refused",
         kCsvHeaderKxc + "\"R/G\",\"Tag\",\"u\",\"pw\",\"\",\"x\n</DSCP>\ny\",\"\",\"0\",\"\",\"\"\n",
         ImportFormat::KeePassXcCsv, {}, {{ImportRule::EndOfDescription, "G / Tag"}}},
        {"a lone surrogate is no character and is refused",
         R"({"items":[{"type":1,"name":"Odd\udc80","login":{"username":"u","password":"p"}}]})",
         ImportFormat::BitwardenJson, {}, {{ImportRule::UnheldCharacter, QString::fromUtf16(u"No Folder / Odd\xdc80")}}},
    };
}

// Runs MapsAsTheRuleSays once for each element of cases().
class ImportMappingTable : public ::testing::TestWithParam<Case> {};

TEST_P(ImportMappingTable, MapsAsTheRuleSays)
{
    const Case& c = GetParam();
    // ReadImportFile picks the format from the bytes alone, and DetectImportFormat on the same
    // bytes must name the same format.
    const ImportedFile file = ReadImportFile(c.file);
    ASSERT_TRUE(file.ok()) << file.error.toStdString();
    EXPECT_EQ(file.format, c.format);
    EXPECT_EQ(DetectImportFormat(c.file), c.format);
    // The lone-surrogate case shows that even with the UTF-8 encoder, text that is no valid
    // character is refused as UnheldCharacter.
    const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
    const ItemTables& t = *mapping.tables;
    // Stops on a count mismatch, before the loop could index past the stored items.
    ASSERT_EQ(t.DetailCount, int(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) {
        // Details is indexed from 1 to DetailCount, so the case's item i sits at Details[i + 1].
        const TDetail& d = t.Details[int(i) + 1];
        const Expected& e = c.items[i];
        EXPECT_EQ(d.Group, e.group) << i;
        EXPECT_EQ(d.Title, e.title) << i;
        EXPECT_EQ(d.Login, e.login) << i;
        EXPECT_EQ(d.Password, e.password) << i;
        EXPECT_EQ(d.URL, e.url) << i;
        EXPECT_EQ(d.Dscp, e.description) << i;
    }
    // Times and Appearance notes are filtered out here; the remaining notes keep their order for
    // the pairwise check below.
    std::vector<std::pair<ImportRule, QString>> listed;
    for (const ImportNote& note : mapping.notes) {
        if (note.rule != ImportRule::Times && note.rule != ImportRule::Appearance)
            listed.emplace_back(note.rule, note.item);
    }
    ASSERT_EQ(listed.size(), c.notes.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(int(listed[i].first), int(c.notes[i].rule)) << i;
        EXPECT_EQ(listed[i].second.toStdString(), c.notes[i].item.toStdString()) << i;
    }
    EXPECT_EQ(mapping.items, int(c.items.size()));
    // Each entry read is accounted for as an item, a refused item or a left-out item. In the
    // Bitwarden CSV case entries is 3 and items is 2, so refused and left out add up to 1.
    EXPECT_EQ(mapping.entries, mapping.items + mapping.refusedItems + mapping.leftOutItems);
}

INSTANTIATE_TEST_SUITE_P(Rules, ImportMappingTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so every
                             // other byte, including each byte of a UTF-8 sequence, becomes '_'.
                             // The cast to unsigned char keeps isalnum defined for bytes above
                             // 0x7F.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Every rule has one row, and every row says why.
TEST(ImportRules, OneRowPerRuleWithItsReason)
{
    // Rules are compared as int, and any rule seen twice fails the find before it is recorded.
    std::vector<int> seen;
    for (const ImportRuleRow& row : ImportRules()) {
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), int(row.rule)) == seen.end());
        seen.push_back(int(row.rule));
        EXPECT_STRNE(row.why, "");
    }
    // With no duplicates, the count ties the table to the enum, taking the rules as numbered from
    // 0 up to TooManyGroups.
    EXPECT_EQ(seen.size(), size_t(ImportRule::TooManyGroups) + 1);
}

TEST(ImportMapping, CharacterTheCodePageCannotHoldRefusesTheItemInsteadOfMangling)
{
    // Two rows under a four-column header; the first title holds a character beyond ASCII, and the
    // second is plain.
    const ImportedFile file = ReadImportFile("name,url,username,password\nCaf\xC3\xA9,,u,p\nPlain,,u,p\n");
    ASSERT_TRUE(file.ok());
    // A Latin-1-like code page without "é".
    const StoredTextEncoder ascii = [](const QString& text, QString* unheld) -> std::optional<std::string> {
        for (const QChar c : text) {
            if (c.unicode() > 0x7F) {
                *unheld = QString(c);
                return std::nullopt;
            }
        }
        return text.toStdString();
    };
    // Only the item with the unheld character is refused: one note, DetailCount 1, and Plain
    // stored at Details[1].
    const ImportMapping mapping = MapImportedFile(file, ascii);
    ASSERT_EQ(mapping.tables->DetailCount, 1);
    EXPECT_EQ(mapping.tables->Details[1].Title, "Plain");
    ASSERT_EQ(mapping.notes.size(), 1u);
    EXPECT_EQ(mapping.notes[0].rule, ImportRule::UnheldCharacter);
    // The detail quotes the character and names the field it was found in.
    EXPECT_EQ(mapping.notes[0].detail.toStdString(), "\"\xC3\xA9\" in the title");
    // ImportReport gives one line for the single note, opening with the outcome and the rule's
    // reason.
    const QStringList report = ImportReport(mapping);
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].startsWith(QStringLiteral("Refused, a character the code page cannot hold")));
}

TEST(ImportMapping, FieldLongerThanTheFileKeepsIsRefused)
{
    // One byte over MaxFieldBytes in the username column refuses the whole item with FieldTooLong,
    // so nothing is stored.
    const std::string big(MaxFieldBytes + 1, 'x');
    const ImportedFile file = ReadImportFile("name,url,username,password\nBig,," + big + ",p\n");
    const ImportMapping mapping = MapImportedFile(file, Utf8StoredText());
    EXPECT_EQ(mapping.tables->DetailCount, 0);
    ASSERT_EQ(mapping.notes.size(), 1u);
    EXPECT_EQ(mapping.notes[0].rule, ImportRule::FieldTooLong);
}

TEST(ImportMapping, ItemsAndGroupsBeyondTheTablesAreRefusedAndCounted)
{
    std::string items = "name,url,username,password\n";
    // MaxDetails + 3 rows: the first MaxDetails fill the tables and the last three are refused.
    // They are counted in refusedItems, with TooManyItems as the last note.
    for (int i = 0; i < MaxDetails + 3; ++i)
        items += "T" + std::to_string(i) + ",,u,p\n";
    ImportMapping many = MapImportedFile(ReadImportFile(items), Utf8StoredText());
    EXPECT_EQ(many.tables->DetailCount, MaxDetails);
    EXPECT_EQ(many.refusedItems, 3);
    EXPECT_EQ(many.notes.back().rule, ImportRule::TooManyItems);

    std::string groups = kBitwardenHeader;
    // Each row has its own folder, G0, G1 and so on. MaxGroups + 2 rows therefore need two groups
    // more than the tables hold, and those two items are refused.
    for (int g = 0; g < MaxGroups + 2; ++g)
        groups += "G" + std::to_string(g) + ",,login,T,,,0,,u,p,\n";
    ImportMapping wide = MapImportedFile(ReadImportFile(groups), Utf8StoredText());
    EXPECT_EQ(wide.tables->GroupCount, MaxGroups);
    EXPECT_EQ(wide.refusedItems, 2);
    EXPECT_EQ(wide.notes.back().rule, ImportRule::TooManyGroups);
}

// name only labels a failing case in the test output.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* saying; // part of the message
};

TEST(ImportFile, FilesItCannotReadAreRefusedWholeWithAMessage)
{
    // Each file is refused whole before any mapping: ok() is false, entries stays empty, and the
    // error contains the phrase. The cases run from a kdbx header, foreign XML, a DOCTYPE
    // declaring an entity and groups nested 70 deep, to truncated XML, unknown JSON and CSV, an
    // encrypted Bitwarden export, bytes that are not UTF-8, an unclosed quote and an empty file.
    const std::vector<BadFile> files = {
        {"kdbx", std::string("\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5", 8), "encrypted KeePass database"},
        {"other xml", "<?xml version=\"1.0\"?><html/>", "not the XML of KeePass"},
        {"dtd", "<?xml version=\"1.0\"?><!DOCTYPE KeePassFile [<!ENTITY a \"aaaa\">]><KeePassFile/>",
         "document type"},
        {"deep groups", keePassXml("", [] {
             // Seventy opening Group tags and then seventy closing ones make a well-formed tree
             // deeper than the reader accepts.
             std::string g;
             for (int i = 0; i < 70; ++i)
                 g += "<Group><Name>n</Name>";
             for (int i = 0; i < 70; ++i)
                 g += "</Group>";
             return g;
         }()),
         "nested"},
        {"broken xml", "<KeePassFile><Root><Group>", "cannot be read"},
        {"other json", "{\"a\":1}", "none of the formats"},
        {"encrypted bitwarden", "{\"encrypted\":true,\"data\":\"xx\"}", "encrypted"},
        {"unknown csv", "a,b,c\n1,2,3\n", "none of the formats"},
        {"not utf-8", "name,url,username,password\nCaf\xE9,,u,p\n", "not UTF-8"},
        {"unclosed quote", "name,url,username,password\n\"open,,u,p\n", "not closed"},
        {"empty", "", "empty"},
    };
    for (const BadFile& f : files) {
        const ImportedFile file = ReadImportFile(f.bytes);
        EXPECT_FALSE(file.ok()) << f.name;
        EXPECT_TRUE(file.entries.empty()) << f.name;
        EXPECT_NE(file.error.indexOf(QLatin1String(f.saying)), -1) << f.name << ": " << file.error.toStdString();
    }
}

TEST(ImportFile, FormatIsToldByContentNotName)
{
    // Leading whitespace before the KeePassFile element, a JSON object with items, and a Firefox
    // header behind three leading bytes are recognised. Lines of "key: value" text match no
    // format.
    EXPECT_EQ(DetectImportFormat("  \n<KeePassFile></KeePassFile>"), ImportFormat::KeePassXml);
    EXPECT_EQ(DetectImportFormat("{\"items\":[]}"), ImportFormat::BitwardenJson);
    EXPECT_EQ(DetectImportFormat("\xEF\xBB\xBFurl,username,password,httpRealm,formActionOrigin\n"),
              ImportFormat::FirefoxCsv);
    EXPECT_EQ(DetectImportFormat("Title: x\nPassword: y\n"), ImportFormat::Unknown);
}

} // namespace
