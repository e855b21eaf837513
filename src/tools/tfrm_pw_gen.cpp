#include "tools/tfrm_pw_gen.h"

TfrmPwGen::TfrmPwGen(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
}
