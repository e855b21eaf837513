/*
 * Checks that guarded runs a step and, when the step throws, ends it at the throw, shows one error
 * box through the messages it was given and then returns, so the caller goes on.
 */
#include "platform/guard.h"

#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Guard, AFailureEndsTheHandlerWithAnErrorBoxAndTheCallerCarriesOn)
{
    struct Case {
        const char* what;
        std::function<void()> failure;
        std::vector<std::string> errors;
    };
    // A std::exception shows its what() text; any other thrown value shows one fixed sentence.
    const std::vector<Case> cases = {
        {"no failure", [] {}, {}},
        {"standard exception", [] { throw std::runtime_error("I/O error 5"); }, {"I/O error 5"}},
        {"anything else", [] { throw 42; }, {"An unexpected error occurred."}},
    };
    for (const auto& c : cases) {
        FakeMessages messages;
        int stepsRun = 0;
        guarded(messages, [&] {
            ++stepsRun;
            c.failure();
            ++stepsRun;
        });
        // A throw skips the second increment, so a failing case counts 1 step and a clean one
        // counts 2.
        const int expectedSteps = c.errors.empty() ? 2 : 1;
        EXPECT_EQ(stepsRun, expectedSteps) << c.what;
        EXPECT_EQ(messages.errors, c.errors) << c.what;
        EXPECT_TRUE(messages.informed.empty()) << c.what;
    }
}

} // namespace
