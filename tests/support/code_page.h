#pragma once

#include "platform/text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The code page of the stored text for one test: back to the system's at
// the end, whatever the test did.
class ScopedCodePage {
public:
    explicit ScopedCodePage(const char* name) { EXPECT_TRUE(setTextCodePage(name)) << name; }
    ~ScopedCodePage() { useSystemTextCodePage(); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};

// Stored text spelled byte by byte, as a code page has it.
inline std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}
