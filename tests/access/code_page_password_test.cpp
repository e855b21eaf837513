// An entry password with a character the files' code page cannot keep:
// never stored, compared or handed on as a stand-in "?".
#include "access/tfrm_chg_pw.h"
#include "access/tfrm_login.h"
#include "access/tfrm_setup.h"

#include "access_fixture.h"
#include "support/code_page.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using CodePagePassword = AccessTest;

const QString kUnheld = QStringLiteral("pass\u4E2Dword"); // no such character in windows-1252

bool refusedNamingTheField(const FakeMessages& messages)
{
    return messages.all.size() == 1 && messages.all[0].find("Entry Password") != std::string::npos
        && messages.all[0].find("windows-1252") != std::string::npos;
}

TEST_F(CodePagePassword, TheAccessWindowsRefuseIt)
{
    ScopedCodePage codePage("windows-1252");
    {
        TfrmSetup setup(fake.platform, dir.path());
        setup.edtPw1->setText(kUnheld);
        setup.edtPw2->setText(kUnheld);
        setup.Button1->click();
        EXPECT_TRUE(refusedNamingTheField(fake.messages));
        EXPECT_FALSE(setup.Completed);
        EXPECT_FALSE(exists("user.dat"));
    }

    // The stand-in is what a careless conversion would compare.
    storePassword("pass?word");
    fake.messages.clear();
    {
        TfrmLogin login(fake.platform, dir.path());
        login.edtPw->setText(kUnheld);
        login.Button1->click();
        EXPECT_TRUE(refusedNamingTheField(fake.messages));
        EXPECT_FALSE(login.LoginSucceeded());
    }

    fake.messages.clear();
    TfrmChgPw change(fake.platform);
    change.show();
    change.edtPw1->setText(kUnheld);
    change.edtPw2->setText(kUnheld);
    change.Button1->click();
    EXPECT_TRUE(refusedNamingTheField(fake.messages));
    EXPECT_TRUE(change.NewEntryPassword().text.empty());

    // The code page's own characters pass.
    fake.messages.clear();
    change.edtPw1->setText(QStringLiteral("Pässwörd"));
    change.edtPw2->setText(QStringLiteral("Pässwörd"));
    change.Button1->click();
    EXPECT_TRUE(fake.messages.all.empty());
    EXPECT_EQ(change.NewEntryPassword().text, "P\xE4ssw\xF6rd");
}

} // namespace
