#pragma once

// The two contents the crash tests' helpers save in turn: full tables of
// 2500 items (or fewer) with realistic fields, different in every item.

#include "storage/item_tables.h"

#include <memory>
#include <string>

namespace storage_test {

// The switch test's contents: smaller, since every switch rewrites each
// earlier version too.
inline constexpr int kSwitchItems = 100;

inline std::unique_ptr<ItemTables> crashContents(int variant, int items = MaxDetails)
{
    auto tables = std::make_unique<ItemTables>();
    const int groups = 20;
    for (int g = 0; g < groups; ++g)
        AppendGroup(*tables, "Group " + std::to_string(g));
    const std::string v = std::to_string(variant);
    for (int i = 0; i < items; ++i) {
        const int g = i % groups;
        TDetail d;
        d.Title = "Account " + std::to_string(i);
        d.Login = "user" + std::to_string(i) + "@example.org";
        d.Password = "Pw" + v + "-" + std::to_string(i * 7919 % 100003) + (variant ? "!x" : "");
        d.URL = "https://site" + std::to_string(i) + ".example.com/login";
        d.Group = tables->Groups[g];
        d.Dscp = {"Variant " + v, "Security question: first pet", "Answer: none of your business",
                  "Created 2024-05-0" + std::to_string(i % 9 + 1), "Notes for item " + std::to_string(i)};
        AppendDetail(*tables, std::move(d), g, i / groups);
    }
    return tables;
}

} // namespace storage_test
