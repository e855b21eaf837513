#pragma once

#include "storage/data_folder_names.h"
#include "storage/message_sink.h"

#include <QDir>
#include <QString>
#include <optional>
#include <string>

// The settings file holds the entry password in an INI section whose name,
// key and value are all scrambled. `dir` is the folder that holds it: the
// program's working folder.

QString SettingsFilePath(const QString& dir = QDir::currentPath());

bool SettingsFileExists(const QString& dir = QDir::currentPath());

// The stored entry password, or nullopt when none is stored.
std::optional<std::string> ReadEntryPassword(const QString& dir = QDir::currentPath());

// Stores the entry password, keeping every other line of the file. On
// failure `sink` is told, the file keeps its old content and false is
// returned.
bool WriteEntryPassword(const std::string& password, MessageSink& sink,
                        const QString& dir = QDir::currentPath());

// Puts the marker of a protected folder in place of the stored password
// (the protected info file is what checks the password then). Writing the
// entry password takes the marker away.
bool WriteProtectedMarker(MessageSink& sink, const QString& dir = QDir::currentPath());
bool ReadProtectedMarker(const QString& dir = QDir::currentPath());

// Turns a settings file of the older plain layout (its first line the
// scrambled password) into the INI layout; does nothing to one that is
// already converted.
void ConvertOldSettings(MessageSink& sink, const QString& dir = QDir::currentPath());
