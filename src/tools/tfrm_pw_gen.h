#pragma once

#include "platform/platform.h"

#include <QDialog>

// the password generator (created hidden at start, reused for the whole run).
class TfrmPwGen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwGen(Platform& platform, QWidget* parent = nullptr);

private:
    Platform& platform_;
};
