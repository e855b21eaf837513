// The settings layer and the info file on a real folder, as at a start: the
// old settings layout is converted, the entry password read and written, the
// info file read, saved (a damaged one kept aside first) and read again.
//
// Input: 4 bytes (little endian) giving the length of user.dat, its bytes,
// then the bytes of Info.cfb.

#include "folder_input.h"
#include "fuzz_support.h"

#include "storage/info_file.h"
#include "storage/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* base = [] {
        auto* dir = new QTemporaryDir();
        // libFuzzer ends with exit(): the folder goes with it.
        std::atexit([] { delete base; });
        return dir;
    }();
    static auto tables = std::make_unique<ItemTables>();
    static auto again = std::make_unique<ItemTables>();
    const FolderInput input = SplitFolderInput(data, size);

    QDir folder(base->path());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    const QString info = folder.filePath(QString::fromLatin1(InfoFile::FileName));
    writeFile(folder.filePath(QString::fromLatin1(SettingsFileName)), input.settings);
    writeFile(info, input.info);

    NullSink sink;
    ConvertOldSettings(sink, folder.path());
    if (const auto password = ReadEntryPassword(folder.path())) {
        const std::string typed = *password + "x";
        if (!WriteEntryPassword(typed, sink, folder.path()) || ReadEntryPassword(folder.path()) != typed)
            std::abort();
    }

    tables->clear();
    InfoFile file(info);
    const InfoReadStatus status = file.load(*tables, sink);
    if (tables->DetailCount > MaxDetails || tables->GroupCount > MaxGroups)
        std::abort();
    // Whatever was read can be saved, and a file not read in full is kept.
    if (!file.save(*tables, sink))
        std::abort();
    if (status != InfoReadStatus::Complete && status != InfoReadStatus::Missing
        && readFile(info + QLatin1String(InfoFile::DamagedSuffix)) != input.info)
        std::abort();
    again->clear();
    InfoFile reread(info);
    if (reread.load(*again, sink) != InfoReadStatus::Complete || !SameTables(*tables, *again))
        std::abort();
    return 0;
}
