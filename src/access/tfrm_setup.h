#pragma once

#include "access/access_form.h"
#include "platform/platform.h"

#include <QDir>

class QLabel;
class QLineEdit;
class QPushButton;

// The first-run window: the user chooses the entry password; OK writes the
// settings file and, when there is none yet, the starting info file.
class TfrmSetup : public AccessForm {
    Q_OBJECT
public:
    explicit TfrmSetup(Platform& platform, const QString& dataDir = QDir::currentPath(),
                       QWidget* parent = nullptr);

    // True only after both files were written; the start-up reads it.
    bool Completed = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtPw1 = nullptr;
    QLineEdit* edtPw2 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Exit"

    void FormCreate();
    void Button1Click();
    void Button2Click();

private:
    Platform& platform_;
    QString dataDir_;
};
