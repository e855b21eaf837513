// A rewrite in place cut short is finished from the copy kept of it only
// when the file holds what a cut rewrite leaves: a beginning of the new
// content. Whatever else is there was written by someone since, and stays.

#include "storage/unfinished_rewrite.h"

#include "support/recording_sink.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace storage_test;

namespace {

const std::string kNew = "the whole new content of the save, line after line\n";

class UnfinishedRewrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    }
    void TearDown() override { qunsetenv("XDG_STATE_HOME"); }

    // The file as it stands, and the copy a rewrite of it kept first.
    QString cutShort(const std::string& onDisk)
    {
        const QString path = dir.filePath("Info.cfb");
        writeBytes(path, onDisk);
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        const QString folder = UnfinishedRewritesFolder();
        EXPECT_TRUE(QDir().mkpath(folder));
        copy = folder + "/" + QString::number(quint64(st.st_dev), 16) + "-" + QString::number(quint64(st.st_ino), 16);
        writeBytes(copy, "quillock unfinished rewrite\n" + QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString()
                             + "\n" + kNew);
        return path;
    }

    QTemporaryDir dir, state;
    QString copy;
};

TEST_F(UnfinishedRewrite, OnlyABeginningOfTheSaveIsFinished)
{
    const struct {
        const char* what;
        std::string onDisk;
        bool finished;
    } cases[] = {
        {"cut at its start", "", true},
        {"cut part way", kNew.substr(0, 20), true},
        {"cut one byte short", kNew.substr(0, kNew.size() - 1), true},
        {"shorter, another program's", "another program's change", false},
        {"as long, another program's", std::string(kNew.size(), 'x'), false},
        {"one byte differs", kNew.substr(0, 10) + "X" + kNew.substr(11, 9), false},
        {"the save and more after it", kNew + "appended by someone", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = cutShort(c.onDisk);
        RecordingSink sink;
        FinishUnfinishedRewrite(path, sink);
        ASSERT_EQ(sink.informed.size(), 1u);
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy stays under its name";
        if (c.finished) {
            EXPECT_EQ(readBytes(path), kNew);
            EXPECT_NE(sink.informed[0].find("It has been finished"), std::string::npos) << sink.informed[0];
        } else {
            EXPECT_EQ(readBytes(path), c.onDisk) << "another program's change was overwritten";
            EXPECT_NE(sink.informed[0].find("has been changed since"), std::string::npos) << sink.informed[0];
            const QStringList kept = QDir(UnfinishedRewritesFolder()).entryList({"*.kept*"}, QDir::Files);
            ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
            EXPECT_NE(readBytes(UnfinishedRewritesFolder() + "/" + kept[0]).find(kNew), std::string::npos);
            QFile::remove(UnfinishedRewritesFolder() + "/" + kept[0]);
        }
    }

    // The save that did land: nothing to tell, and the copy goes.
    const QString path = cutShort(kNew);
    RecordingSink sink;
    FinishUnfinishedRewrite(path, sink);
    EXPECT_TRUE(sink.informed.empty());
    EXPECT_EQ(readBytes(path), kNew);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

} // namespace
