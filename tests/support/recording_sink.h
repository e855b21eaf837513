#pragma once

#include "storage/message_sink.h"

#include <string>
#include <vector>

// Keeps every message the storage layer shows, in order.
class RecordingSink : public MessageSink {
public:
    void inform(const std::string& text) override { informed.push_back(text); }
    void error(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> informed;
    std::vector<std::string> errors;
};
