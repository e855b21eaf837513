#pragma once

#include "support/fake_platform.h"

#include "storage/atomic_write.h"
#include "storage/info_file.h"
#include "storage/item_tables.h"
#include "storage/settings_file.h"
#include "support/recording_sink.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

// A data folder of its own for every test, and the recording platform.
class AccessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    bool exists(const char* name) const { return QFileInfo::exists(path(name)); }
    std::string bytesOf(const char* name) const
    {
        const FileReadResult read = ReadWholeFile(path(name));
        return read.ok() ? read.bytes : "<none>";
    }
    void writeFile(const char* name, const std::string& bytes) const
    {
        ASSERT_TRUE(WriteFileAtomically(path(name), bytes).ok());
    }
    void storePassword(const std::string& password) const
    {
        RecordingSink sink;
        ASSERT_TRUE(WriteEntryPassword(password, sink, dir.path()));
    }
    std::optional<std::string> storedPassword() const { return ReadEntryPassword(dir.path()); }

    // The group names of the info file, in order; "<unreadable>" when it
    // does not read back in full or holds items.
    std::vector<std::string> infoFileGroups() const
    {
        auto tables = std::make_unique<ItemTables>();
        RecordingSink sink;
        if (ParseInfoFile(bytesOf(InfoFile::FileName), *tables, sink) != InfoReadStatus::Complete
            || tables->DetailCount != 0)
            return {"<unreadable>"};
        return std::vector<std::string>(tables->Groups.begin(),
                                        tables->Groups.begin() + tables->GroupCount);
    }

    bool ownerOnly(const char* name) const
    {
        struct stat status {};
        return ::stat(QFile::encodeName(path(name)).constData(), &status) == 0
            && (status.st_mode & 0777) == 0600;
    }

    FakePlatform fake;
    QTemporaryDir dir;
};

// A new entry password typed twice, as the setup and change-password
// windows check it. `refusal` is null for an accepted pair; `stored` is then
// what goes into the settings file.
struct NewPasswordCase {
    const char* what;
    QString first, second;
    const char* refusal;
    std::string stored;
};

inline const std::vector<NewPasswordCase>& newPasswordCases()
{
    static const std::vector<NewPasswordCase> cases = {
        {"both empty", "", "", "Passwords cannot be blank!", ""},
        {"blanks only", "   ", "", "Passwords cannot be blank!", ""},
        {"second empty", "abc", "", "The two passwords are different!", ""},
        {"letter case differs", "abc", "ABC", "The two passwords are different!", ""},
        {"different and blank inside", "a b", "x", "The two passwords are different!", ""},
        {"blank before the first", " abc", "abc", "Password cannot include sapce character!", ""},
        {"blank inside both", "a bc", "a bc", "Password cannot include sapce character!", ""},
        {"second padded with blanks", "abc", " abc ", nullptr, "abc"},
        {"first padded with a tab", "\tabc", "abc", nullptr, "abc"},
        {"letters beyond ASCII", QStringLiteral("p\u00e4ss"), QStringLiteral("p\u00e4ss"), nullptr,
         "p\xC3\xA4ss"},
    };
    return cases;
}
