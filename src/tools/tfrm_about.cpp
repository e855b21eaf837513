#include "tools/tfrm_about.h"

TfrmAbout::TfrmAbout(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
}
