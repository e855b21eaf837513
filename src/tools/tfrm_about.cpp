/*
 * Builds the about dialog with fixed pixel geometry, loads the program icon on the first show, and
 * centres the dialog on its screen at each show. A left click on the underlined name label opens
 * the web site through the platform shell. QLabel has no click, so an event filter on the label
 * turns a left-button release into a call of Label2Click. That call runs under guarded with the
 * platform's messages.
 */
#include "tools/tfrm_about.h"

#include "platform/fonts.h"
#include "platform/guard.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#ifndef QUILLOCK_WEB_SITE
// Used when the build defines no web site address of its own.
#define QUILLOCK_WEB_SITE "https://quillock.invalid/"
#endif

QString TfrmAbout::webSite()
{
    return QStringLiteral(QUILLOCK_WEB_SITE);
}

TfrmAbout::TfrmAbout(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // Only a title and a close button, with no resizing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Every child is placed by fixed pixel rectangles inside this size, so changing it means
    // moving them too.
    setFixedSize(298, 213);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setAttribute(Qt::WA_TranslucentBackground);

    ProductName = new QLabel(QStringLiteral("Quillock"), Panel1);
    ProductName->setFont(pixelFont(font(), 16));
    ProductName->setGeometry(88, 16, 180, 20);

    Version = new QLabel(QStringLiteral("Version 1.2"), Panel1);
    Version->setFont(pixelFont(font(), 16));
    Version->setGeometry(88, 40, 180, 20);

    Copyright = new QLabel(QStringLiteral("Copyright (C) The Quillock developers"), Panel1);
    Copyright->setFont(pixelFont(font(), 13));
    Copyright->setGeometry(8, 80, 264, 17);

    Label2 = new QLabel(QStringLiteral("The Quillock developers"), Panel1);
    QFont linkFont = pixelFont(font(), 13);
    linkFont.setUnderline(true);
    Label2->setFont(linkFont);
    Label2->setForegroundRole(QPalette::Link); // blue, and light in a dark palette
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(webSite());
    Label2->setGeometry(8, 100, 264, 17);
    // Needed because the label emits no click; eventFilter below supplies one.
    Label2->installEventFilter(this);

    Comments = new QLabel(QStringLiteral("2026"), Panel1);
    Comments->setFont(pixelFont(font(), 13));
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 128, 264, 26);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::Label2Click()
{
    platform_.shell.open(webSite());
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The program's icon: the application's, else the tray's picture in the
    // working folder.
    if (ProgramIcon->pixmap().isNull()) {
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon(QDir::current().absoluteFilePath(QStringLiteral("cofrIcon.ico")));
        ProgramIcon->setPixmap(icon.pixmap(48, 48));
    }
    // Centring comes after the base show so that frameGeometry includes the window frame.
    QDialog::showEvent(event);
    // With no screen of its own yet, the dialog is centred on the primary screen.
    if (QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        guarded(platform_.messages, [this] { Label2Click(); });
        // Returning true consumes the release, so the label does nothing further with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
