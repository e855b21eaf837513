/*
 * Checks how ApplyCommandLine picks the text code page from the arguments and a variable: the
 * option wins over the variable, blanks around the variable's value are trimmed, and an unknown
 * name, a missing value or an unknown option gives a message and leaves the system code page in
 * use.
 */
#include "access/command_line.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, TheOptionWinsOverTheVariableAndAWrongNameEndsTheStart)
{
    struct Case {
        QStringList arguments;
        QByteArray variable;
        QString codePage;     // in use afterwards
        QStringList refusal;  // what the message must name; empty: none
    };
    // The comma operator resets to the system code page first, so system names the one the system
    // itself gives.
    const QString system = (useSystemTextCodePage(), textCodePageName());
    const std::vector<Case> cases = {
        {{"quillock"}, "", system, {}},
        {{"quillock"}, "GBK", "GBK", {}},
        {{"quillock"}, "  windows-1252 ", "windows-1252", {}},
        {{"quillock", "--codepage", "Shift_JIS"}, "", "Shift_JIS", {}},
        {{"quillock", "--codepage=Big5"}, "GBK", "Big5", {}},
        {{"quillock", "--codepage", "UTF-8"}, "GBK", "UTF-8", {}},
        {{"quillock", "--codepage", "Klingon-1"}, "GBK", system, {"\"Klingon-1\"", "--codepage"}},
        {{"quillock"}, "UTF-16", system, {"\"UTF-16\"", "QUILLOCK_CODEPAGE"}},
        {{"quillock", "--codepage"}, "", system, {"codepage"}},
        {{"quillock", "--no-such-option"}, "", system, {"no-such-option"}},
    };
    for (const auto& c : cases) {
        // Reset before each case so one case's code page cannot carry into the next; the last
        // reset leaves the system's for later tests.
        useSystemTextCodePage();
        const QString message = ApplyCommandLine(c.arguments, c.variable);
        const QString what = c.arguments.join(' ') + " / " + QString::fromLatin1(c.variable);
        EXPECT_EQ(message.isEmpty(), c.refusal.isEmpty()) << what.toStdString() << ": " << message.toStdString();
        for (const QString& named : c.refusal)
            EXPECT_TRUE(message.contains(named)) << what.toStdString() << ": " << message.toStdString();
        EXPECT_EQ(textCodePageName(), c.codePage) << what.toStdString();
    }
    useSystemTextCodePage();
}

} // namespace
