#pragma once

#include "platform/platform.h"

class QWidget;
class TfrmAbout;
class TfrmPwGen;

// The password generator, the about box and the help documents.
class GeneratorAndHelp {
public:
    // The generator and the about box are made here, once, as children of `window`.
    GeneratorAndHelp(Platform& platform, QWidget* window);

    void mnuPwGenClick();
    void mnuAboutClick();
    void mnuManualClick();
    void mnuFAQClick();

    TfrmPwGen* const frmPwGen;
    TfrmAbout* const frmAbout;

private:
    Platform& platform_;
};
