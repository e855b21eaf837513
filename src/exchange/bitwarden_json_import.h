#pragma once

#include "exchange/imported_entry.h"

#include <QByteArray>
#include <QJsonObject>

// True for the outer object of a Bitwarden JSON export.
bool IsBitwardenJson(const QJsonObject& document);

// The items of Bitwarden's unencrypted JSON export, with their folders. An
// encrypted export is refused with a message that says how to make one
// Quillock can read.
ImportedFile ReadBitwardenJson(const QJsonObject& document);
