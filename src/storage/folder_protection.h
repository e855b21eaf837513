#pragma once

#include "storage/data_folder_names.h"
#include "storage/message_sink.h"

#include <QString>
#include <memory>
#include <string>

class ItemStore;
class ProtectionKey;

// A data folder whose info file is protected: sealed with a key stretched
// from the entry password, under a name of its own, so that a program that
// knows only the plain file never takes it for a damaged one. The settings
// file then keeps a marker in place of the password.
//
// Switching keeps one complete, readable copy at every moment:
//   on:  1 the protected file is written, 2 the settings keep the marker,
//        3 earlier versions and kept-aside copies are sealed, 4 the plain
//        file goes;
//   off: 1 the plain file is written, 2 the settings keep the password,
//        3 versions and copies are opened, 4 the protected file goes.
// Both files in the folder mean a switch was cut short; the settings tell
// which way it was going (FinishInterruptedSwitch).

// The names of the two files and of the journal: data_folder_names.h.

// A protected file stands in the folder, of whatever kind: the start then
// asks for its password, whatever the settings file says.
bool FolderIsProtected(const QString& dir);

// Each tells `sink` what was done, and what was left as it was and why.
// False when the folder stayed as it was.
bool ProtectFolder(ItemStore& store, const QString& dir, std::shared_ptr<const ProtectionKey> key, MessageSink& sink);
bool UnprotectFolder(ItemStore& store, const QString& dir, const std::string& password, MessageSink& sink);
// A new entry password for a protected folder: the file and every earlier
// version that the old key opens are sealed with `key`.
bool ChangeFolderKey(ItemStore& store, const QString& dir, std::shared_ptr<const ProtectionKey> key, MessageSink& sink);

// At start, once the protected file opened with `password` (its bytes
// `plainBytes`): a switch or a change of password cut short is finished or
// undone. The key the
// folder's file needs from now on: `key`, or nullptr when it is plain again.
std::shared_ptr<const ProtectionKey> FinishInterruptedSwitch(const QString& dir, const std::string& plainBytes,
                                                             const std::string& password,
                                                             std::shared_ptr<const ProtectionKey> key,
                                                             MessageSink& sink);
