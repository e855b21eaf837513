#pragma once

#include <string>

// Where the storage layer reports problems to the person. The windows
// implement it with modal message boxes; tests record the texts.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A notice with one OK button ("Version Error").
    virtual void inform(const std::string& text) = 0;
    // A failure the current command could not handle (an I/O error).
    virtual void error(const std::string& text) = 0;
};
