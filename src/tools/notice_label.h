#pragma once

#include <QLabel>
#include <QString>

// A one-line notice with a link at its end, in a bar whose width the window
// decides: the text gives way (elided in its middle, whole for a screen
// reader) so that the notice never widens the window and its link stays in
// view.
class NoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLabel(QWidget* parent = nullptr);

    // `text` is plain; `link` the link's words, whose href is `href`.
    void setNotice(const QString& text, const QString& link, const QString& href);
    void clearNotice();
    // The whole text, as set.
    const QString& noticeText() const { return text_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString text_;
    QString link_;
    QString href_;
};
