#pragma once

#include "platform/platform.h"

#include <QDialog>

// the add-item dialog (created hidden at start, reused for the whole run).
class TfrmAddItem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddItem(Platform& platform, QWidget* parent = nullptr);

private:
    Platform& platform_;
};
