/*
 * Checks that setMemoLines and memoLines carry a list of byte strings through a plain text editor
 * and back unchanged, and that line breaks typed in the editor split it into lines.
 */
#include "platform/memo_text.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(MemoText, LinesComeBackByteForByte)
{
    // The cases cover no lines, empty lines at both ends, non-ASCII spacing, a line separator that
    // must not split its line, and bytes that are not UTF-8.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"one line"},
        {"", "after an empty line", ""},
        {"no-break\xC2\xA0space", "tab\there"},
        {"line\xE2\x80\xA8separator stays one line"},
        {"invalid \xFF\xFE bytes", "\x7F"},
    };
    QPlainTextEdit memo;
    for (const auto& lines : cases) {
        setMemoLines(memo, lines);
        EXPECT_EQ(memoLines(memo), lines);
    }
}

TEST(MemoText, TypedLineBreaksSplitLines)
{
    QPlainTextEdit memo;
    // Both \n and \r\n end a line, and no \r is left on "second".
    memo.setPlainText(QStringLiteral("first\nsecond\r\nthird"));
    const std::vector<std::string> expected = {"first", "second", "third"};
    EXPECT_EQ(memoLines(memo), expected);
}

} // namespace
