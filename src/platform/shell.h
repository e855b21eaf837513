#pragma once

#include <QString>

// Opens a document or web address with the desktop's default program,
// never through a command line. A bare file name means a file in the
// current working folder.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QString& documentOrAddress) = 0;
};
