#include "items/tfrm_add_item.h"

TfrmAddItem::TfrmAddItem(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
}
