#pragma once

#include "storage/message_sink.h"

#include <string>

// Every message box, question and beep of the program goes through here.
// Texts are the program's own (ASCII); the caption is the application title.
class Messages : public MessageSink {
public:
    // inform(): a box with one OK button; error(): the toolkit's error box.
    virtual bool ask(const std::string& question) = 0; // Yes/No; true for Yes
    virtual void beep() = 0;
};
