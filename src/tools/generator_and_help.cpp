#include "tools/generator_and_help.h"

#include "tools/tfrm_about.h"
#include "tools/tfrm_pw_gen.h"

GeneratorAndHelp::GeneratorAndHelp(Platform& platform, QWidget* window)
    : frmPwGen([&platform, window] { return new TfrmPwGen(platform, window); })
    , frmAbout([&platform, window] { return new TfrmAbout(platform, window); })
    , platform_(platform)
{
}

void GeneratorAndHelp::mnuPwGenClick()
{
    platform_.modal.show(*frmPwGen);
}

void GeneratorAndHelp::mnuAboutClick()
{
    platform_.modal.show(*frmAbout);
}

// Bare names: the documents lie in the working folder, beside the data
// files. A missing document shows nothing of ours.
void GeneratorAndHelp::mnuManualClick()
{
    platform_.shell.open(QStringLiteral("Manual.htm"));
}

void GeneratorAndHelp::mnuFAQClick()
{
    platform_.shell.open(QStringLiteral("faq.htm"));
}
