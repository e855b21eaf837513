#pragma once

#include "platform/made_on_first_use.h"

#include "platform/platform.h"

class QWidget;
class TfrmAbout;
class TfrmPwGen;

// The password generator, the about box and the help documents.
class GeneratorAndHelp {
public:
    // The generator and the about box are children of `window`, made when first shown.
    GeneratorAndHelp(Platform& platform, QWidget* window);

    void mnuPwGenClick();
    void mnuAboutClick();
    void mnuManualClick();
    void mnuFAQClick();

    MadeOnFirstUse<TfrmPwGen> frmPwGen;
    MadeOnFirstUse<TfrmAbout> frmAbout;

private:
    Platform& platform_;
};
