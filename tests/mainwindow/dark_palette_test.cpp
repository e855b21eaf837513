// Every window stays readable in a dark palette: no text colour is fixed
// where the palette should decide, and the main window's description field
// reads as text while it is disabled.
#include "main_window_fixture.h"

#include "access/tfrm_chg_pw.h"
#include "access/tfrm_login.h"
#include "access/tfrm_setup.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/pictures.h"
#include "tools/tfrm_about.h"
#include "tools/tfrm_pw_gen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>
#include <functional>

namespace {

// WCAG's contrast ratio of two colours: 1 (same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a dark desktop theme hands to the program.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), faint(127, 127, 127);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::Base, off ? window : base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::WindowText, off ? faint : text);
        p.setColor(g, QPalette::Text, off ? faint : text);
        p.setColor(g, QPalette::ButtonText, off ? faint : text);
        p.setColor(g, QPalette::BrightText, Qt::red);
        p.setColor(g, QPalette::Link, QColor(138, 180, 248));
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, base);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, faint);
        p.setColor(g, QPalette::Light, QColor(90, 90, 90));
        p.setColor(g, QPalette::Midlight, QColor(70, 70, 70));
        p.setColor(g, QPalette::Mid, QColor(45, 45, 45));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    return p;
}

// The enabled texts of a shown window whose colours read badly: each as
// "object: foreground on background".
QStringList unreadableTexts(QWidget* window)
{
    QStringList faults;
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const bool showsText = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QGroupBox*>(w);
        if (!showsText || !w->isVisible() || !w->isEnabled())
            continue;
        const QColor fore = w->palette().color(QPalette::Active, w->foregroundRole());
        const QColor back = w->palette().color(QPalette::Active, w->backgroundRole());
        if (contrast(fore, back) < 4.5)
            faults << QStringLiteral("%1 %2: %3 on %4")
                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                               fore.name(), back.name());
    }
    return faults;
}

class DarkPalette : public MainWindowTest {
protected:
    void SetUp() override
    {
        saved_ = QApplication::palette();
        savedStyle_ = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override
    {
        window.reset();
        QApplication::setPalette(saved_);
        QApplication::setStyle(QStyleFactory::create(savedStyle_));
    }

    // Shows the window and reports its unreadable texts; with
    // QUILLOCK_SHOTS_DIR set, leaves a picture of it there to look at.
    QStringList check(QWidget* shown, const char* name)
    {
        shown->show();
        settle();
        if (const QByteArray shots = qgetenv("QUILLOCK_SHOTS_DIR"); !shots.isEmpty())
            shown->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QLatin1String(name) + ".png"));
        QStringList faults = unreadableTexts(shown);
        shown->hide();
        return faults;
    }

private:
    QPalette saved_;
    QString savedStyle_;
};

TEST_F(DarkPalette, EveryWindowKeepsItsTextsReadable)
{
    openStandard();
    select(item(0, 0));
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"setup", [&] { return std::make_unique<TfrmSetup>(fake.platform, dir.path()); }},
        {"login", [&] { return std::make_unique<TfrmLogin>(fake.platform, dir.path()); }},
        {"change_password", [&] { return std::make_unique<TfrmChgPw>(fake.platform); }},
        {"add_item", [&] { return std::make_unique<TfrmAddItem>(fake.platform); }},
        {"generator", [&] { return std::make_unique<TfrmPwGen>(fake.platform); }},
        {"about", [&] { return std::make_unique<TfrmAbout>(fake.platform); }},
    };
    EXPECT_EQ(check(window.get(), "main"), QStringList());
    for (const auto& [name, make] : windows) {
        auto shown = make();
        EXPECT_EQ(check(shown.get(), name), QStringList()) << name;
    }
}

TEST_F(DarkPalette, TheDisabledDescriptionReadsAsTextAlsoAfterThePaletteChanges)
{
    openStandard();
    select(item(0, 0));
    window->show();
    settle();
    ASSERT_FALSE(window->memoDscp->isEnabled());
    ASSERT_EQ(window->memoDscp->toPlainText(), "first line\nsecond line");
    const auto textOnBase = [&] {
        const QPalette p = window->memoDscp->palette();
        return contrast(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base));
    };
    EXPECT_GE(textOnBase(), 4.5);

    // Back to a light palette while the window is open, as a theme switch does.
    QPalette light = QApplication::style()->standardPalette();
    light.setColor(QPalette::Disabled, QPalette::Text, QColor(190, 190, 190));
    QApplication::setPalette(light);
    settle();
    EXPECT_EQ(window->memoDscp->palette().color(QPalette::Disabled, QPalette::Text),
              light.color(QPalette::Active, QPalette::Text));
    EXPECT_GE(textOnBase(), 4.5);

    // Modify mode still enables the field for editing, as before.
    window->cbModify->setChecked(true);
    EXPECT_TRUE(window->memoDscp->isEnabled());
}


// The Search button's magnifier keeps its shape on a dark button: not just
// the light glass, a dot at the size the button shows it.
TEST_F(DarkPalette, TheSearchPictureKeepsItsShapeOnADarkButton)
{
    const QColor button = darkPalette().color(QPalette::Button);
    const QSize shown(14, 14);
    QPixmap canvas(shown);
    canvas.fill(button);
    {
        QPainter p(&canvas);
        pictureIcon(Picture::Search).paint(&p, QRect(QPoint(), shown));
    }
    const QImage image = canvas.toImage();
    QRect seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (contrast(image.pixelColor(x, y), button) >= 3.0)
                seen |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_GE(seen.width(), 11) << "what stands out of the button spans " << seen.width() << " pixels";
    EXPECT_GE(seen.height(), 11) << "what stands out of the button spans " << seen.height() << " pixels";
}

} // namespace
