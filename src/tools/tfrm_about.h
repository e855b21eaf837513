#pragma once

#include "platform/platform.h"

#include <QDialog>

// the about box (created hidden at start, reused for the whole run).
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(Platform& platform, QWidget* parent = nullptr);

private:
    Platform& platform_;
};
