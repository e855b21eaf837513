#include "platform/qt_platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void QtClipboard::setSecretText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard histories and monitors leave alone what carries these.
#if defined(Q_OS_WIN)
    data->setData(QStringLiteral(
                      "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\""),
                  QByteArray(4, '\0'));
    // Windows 10's clipboard history reads this one: a zero means "keep out".
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\""),
                  QByteArray(4, '\0'));
    // ...and the cloud clipboard this one: a zero means "do not upload".
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"CanUploadToCloudClipboard\""),
                  QByteArray(4, '\0'));
#elif defined(Q_OS_MACOS)
    data->setData(QStringLiteral("application/x-nspasteboard-concealed-type"), QByteArray());
#else
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
#endif
    QGuiApplication::clipboard()->setMimeData(data);
}

void QtClipboard::keepSecretAfterExit(const QString& text)
{
    // On X11 the text lives only as long as its owner, unless a clipboard
    // manager takes it over: that is exactly the copy to keep from one.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        clearSecretText(text);
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::clearSecretText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data || data->text() != text)
        return;
    // Another program may have put the same text there: then it is theirs.
    // Where the system cannot say who owns the clipboard, our hint tells.
    if (!clipboard->ownsClipboard() && !data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")))
        return;
    // Owning nothing any more, the program hands nothing to a clipboard
    // manager when it ends.
    clipboard->clear();
}
