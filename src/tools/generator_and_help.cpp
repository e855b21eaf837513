// The password generator, the about box and the help documents.
#include "mainwindow/tfrm_main.h"

#include "tools/tfrm_about.h"
#include "tools/tfrm_pw_gen.h"

void TfrmMain::mnuPwGenClick()
{
    if (frmPwGen)
        frmPwGen->exec();
}

void TfrmMain::mnuAboutClick()
{
    if (frmAbout)
        frmAbout->exec();
}

// Bare names: the documents lie in the working folder, beside the data
// files. A missing document shows nothing of ours.
void TfrmMain::mnuManualClick()
{
    platform_.shell.open(QStringLiteral("Manual.htm"));
}

void TfrmMain::mnuFAQClick()
{
    platform_.shell.open(QStringLiteral("faq.htm"));
}
