#pragma once

// What the fuzzers share: a sink that shows nothing, and the test that two
// tables hold the same data.

#include "storage/item_tables.h"
#include "storage/message_sink.h"

class NullSink : public MessageSink {
public:
    void inform(const std::string&) override {}
    void error(const std::string&) override {}
};

inline bool SameTables(const ItemTables& a, const ItemTables& b)
{
    if (a.GroupCount != b.GroupCount || a.DetailCount != b.DetailCount)
        return false;
    for (int g = 0; g < a.GroupCount; ++g) {
        if (a.Groups[g] != b.Groups[g])
            return false;
    }
    for (int i = 1; i <= a.DetailCount; ++i) {
        const TDetail& x = a.Details[i];
        const TDetail& y = b.Details[i];
        if (x.Title != y.Title || x.Login != y.Login || x.Password != y.Password || x.URL != y.URL
            || x.Group != y.Group || x.Dscp != y.Dscp || x.NodeCode != y.NodeCode)
            return false;
    }
    return true;
}
