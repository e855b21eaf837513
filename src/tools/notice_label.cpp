/*
 * Keeps a plain notice and a trailing link, and rebuilds the shown rich text at each set and
 * resize so that the text is elided to the current width and the link stays visible. The size
 * hints let the layout shrink the label to nothing while still asking for the full one-line width.
 */
#include "tools/notice_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

NoticeLabel::NoticeLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void NoticeLabel::setNotice(const QString& text, const QString& link, const QString& href)
{
    text_ = text;
    link_ = link;
    href_ = href;
    // A screen reader gets the whole text, whatever the width.
    setAccessibleName(text + QLatin1Char(' ') + link);
    fit();
    updateGeometry();
}

void NoticeLabel::clearNotice()
{
    text_.clear();
    link_.clear();
    href_.clear();
    setAccessibleName(QString());
    clear();
}

QSize NoticeLabel::minimumSizeHint() const
{
    // A width of 0 lets the bar shrink below the text; the height stays the label's own.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize NoticeLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_ + QLatin1Char(' ') + link_) + 2 * margin() + 8,
            QLabel::sizeHint().height()};
}

void NoticeLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void NoticeLabel::fit()
{
    if (text_.isEmpty() && link_.isEmpty())
        return;
    const QFontMetrics metrics(font());
    // The text's room is the contents width less the link, its leading space and the same 8-pixel
    // slack that sizeHint adds; a negative room is clamped to 0 below.
    const int room = contentsRect().width() - metrics.horizontalAdvance(QLatin1Char(' ') + link_) - 8;
    const QString shown = metrics.elidedText(text_, Qt::ElideMiddle, std::max(room, 0));
    // Both the text and the link are HTML-escaped because the label shows rich text.
    setText(shown.toHtmlEscaped() + QStringLiteral(" <a href=\"%1\">%2</a>").arg(href_.toHtmlEscaped(), link_.toHtmlEscaped()));
}
