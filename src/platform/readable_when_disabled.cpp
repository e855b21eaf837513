#include "platform/readable_when_disabled.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class ReadableWhenDisabled : public QObject {
public:
    explicit ReadableWhenDisabled(QWidget* field)
        : QObject(field)
        , field_(field)
    {
        field->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_
            && (event->type() == QEvent::PaletteChange
                || event->type() == QEvent::ApplicationPaletteChange))
            apply();
        return false;
    }

private:
    void apply()
    {
        // The palette the field inherits; setting our one role leaves every
        // other role inherited. A second call finds nothing to change, so
        // the PaletteChange that setPalette sends ends here.
        const QPalette source = field_->parentWidget() ? field_->parentWidget()->palette()
                                                       : QApplication::palette(field_);
        const QColor text = source.color(QPalette::Active, QPalette::Text);
        QPalette palette = field_->palette();
        if (palette.color(QPalette::Disabled, QPalette::Text) == text)
            return;
        palette.setColor(QPalette::Disabled, QPalette::Text, text);
        field_->setPalette(palette);
    }

    QWidget* field_;
};

} // namespace

void keepTextReadableWhenDisabled(QWidget* field)
{
    new ReadableWhenDisabled(field);
}
