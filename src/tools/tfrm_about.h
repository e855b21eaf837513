#pragma once

#include "platform/platform.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about box (created hidden at start, reused for the whole run).
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(Platform& platform, QWidget* parent = nullptr);

    // The maker's web address, a build setting.
    static QString webSite();

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Label2; // the maker's name: a click opens the web site
    QLabel* Comments; // the years
    QPushButton* OKButton;

    void Label2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Platform& platform_;
};
