/*
 * Checks the preferences: the defaults, the file's place under `XDG_CONFIG_HOME`, and a round trip
 * through write and read. It also checks that a missing, damaged or partly bad file falls back to
 * the default value by value, while good values are kept.
 */
#include "storage/preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Compares against a default-constructed `Preferences`, so these checks do not depend on the
// default numbers themselves.
void expectDefaults(const Preferences& read)
{
    const Preferences defaults;
    EXPECT_EQ(read.clipboardClearSeconds, defaults.clipboardClearSeconds);
    EXPECT_EQ(read.lockWhenSessionLocks, defaults.lockWhenSessionLocks);
    EXPECT_EQ(read.lockAfterIdleMinutes, defaults.lockAfterIdleMinutes);
}

TEST(Preferences, DefaultsAreAShortClipboardDelayAndASessionLock)
{
    const Preferences defaults;
    EXPECT_GE(defaults.clipboardClearSeconds, 10);
    EXPECT_LE(defaults.clipboardClearSeconds, 30);
    EXPECT_TRUE(defaults.lockWhenSessionLocks);
    EXPECT_EQ(defaults.lockAfterIdleMinutes, 0);
}

TEST(Preferences, LiveInTheUsersConfigurationFolder)
{
    QTemporaryDir config;
    // The old value is restored afterwards, so later tests see the environment as it was.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    EXPECT_EQ(PreferencesPath(), QDir(config.path()).filePath("quillock/quillock.conf"));
    qputenv("XDG_CONFIG_HOME", old);
}

TEST(Preferences, WrittenPreferencesAreReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/quillock.conf"); // the folder is made
    Preferences chosen;
    // Zero seconds and false differ from the defaults, so reading them back shows they were
    // written and not defaulted.
    chosen.clipboardClearSeconds = 0;
    chosen.lockWhenSessionLocks = false;
    chosen.lockAfterIdleMinutes = 15;
    const WriteResult written = WritePreferences(chosen, path);
    ASSERT_TRUE(written.ok()) << written.reason.toStdString();
    const Preferences read = ReadPreferences(path);
    EXPECT_EQ(read.clipboardClearSeconds, 0);
    EXPECT_FALSE(read.lockWhenSessionLocks);
    EXPECT_EQ(read.lockAfterIdleMinutes, 15);
}

// A file nobody can make sense of means the defaults, value by value, and
// never a message.
TEST(Preferences, MissingOrDamagedFilesMeanTheDefaults)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"binary", QByteArray("\x00\xff\xfe[\x01\n=\x80garbage", 16)},
        {"not numbers",
         "[Clipboard]\nClearAfterSeconds=soon\n[Lock]\nWhenSessionLocks=perhaps\nAfterIdleMinutes=1e9\n"},
        {"out of range", "[Clipboard]\nClearAfterSeconds=-5\n[Lock]\nAfterIdleMinutes=999999\n"},
        {"other sections only", "[Elsewhere]\nClearAfterSeconds=3\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, named after the case.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".conf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        expectDefaults(ReadPreferences(path));
    }
    expectDefaults(ReadPreferences(dir.filePath("missing.conf")));
    // A folder where the file should be also yields the defaults.
    expectDefaults(ReadPreferences(dir.path())); // a folder at the name
}

TEST(Preferences, OneGoodValueAmongBadOnesIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Clipboard]\nClearAfterSeconds=12\n[Lock]\nWhenSessionLocks=maybe\nAfterIdleMinutes=x\n");
    file.close();
    const Preferences read = ReadPreferences(path);
    EXPECT_EQ(read.clipboardClearSeconds, 12);
    // The bad boolean and the bad number fall back to true and 0, while the valid 12 seconds is
    // kept.
    EXPECT_TRUE(read.lockWhenSessionLocks);
    EXPECT_EQ(read.lockAfterIdleMinutes, 0);
}

} // namespace
