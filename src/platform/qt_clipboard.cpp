#include "platform/qt_platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kPasswordHint = QStringLiteral("x-kde-passwordManagerHint");

// Takes what the program put on the clipboard (or the primary selection)
// off again.
void emptySelection(QClipboard& clipboard, QClipboard::Mode mode)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // A compositor's clipboard manager (weston's) puts its own copy of
        // the password back when the selection is merely dropped: an empty
        // text in its place is what it keeps then.
        auto* empty = new QMimeData;
        empty->setText(QString());
        empty->setData(kPasswordHint, QByteArrayLiteral("secret"));
        clipboard.setMimeData(empty, mode);
        return;
    }
    // Owning nothing any more, the program hands nothing to a clipboard
    // manager when it ends.
    clipboard.clear(mode);
}

} // namespace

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
    data->setData(kPasswordHint, QByteArrayLiteral("secret"));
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
    // The clipboard, and the primary selection where the system has one
    // (X11, Wayland): a middle click pastes from it just the same.
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection())
            continue;
        const bool owned = mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        // Another program's selection is not even read: asking waits for it.
        if (mode == QClipboard::Selection && !owned)
            continue;
        const QMimeData* data = clipboard->mimeData(mode);
        if (!data || data->text() != text)
            continue;
        // Another program may have put the same text there: then it is theirs.
        // Where the system cannot say who owns the clipboard, our hint tells.
        if (!owned && !data->hasFormat(kPasswordHint))
            continue;
        emptySelection(*clipboard, mode);
    }
}
