#pragma once

#include <QString>
#include <string>

class Messages;

// A file that holds every password in the clear, written for the user:
// the plain export and the export for another keeper.

// Where its dialog starts: where the last export of this run went, else the
// user's documents. Never the data folder: a clear-text export there would
// travel with every backup of the data.
QString ExportStartFolder(const QString& lastExport, const QString& dataDir);

// Writes it in one step, readable by its owner only whatever it replaces,
// and never over the program's own files. False, and told, when it was not
// written.
bool WriteExportFile(Messages& messages, const QString& dataDir, const QString& path, const std::string& bytes);
