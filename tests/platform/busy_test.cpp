#include "platform/busy.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// While the key is stretched: the wait cursor and the buttons disabled;
// afterwards each button as it was (one disabled before stays so), the
// cursor back, and the focus where it was, also when the step failed.
TEST(Busy, TheButtonsWaitAndComeBackAsTheyWere)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* login = new QPushButton(QStringLiteral("Login"), &window);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(login), static_cast<QWidget*>(cancel)})
        layout->addWidget(w);
    cancel->setEnabled(false);
    window.show();
    QApplication::setActiveWindow(&window);
    for (QWidget* focused : {static_cast<QWidget*>(field), static_cast<QWidget*>(login)}) {
        focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        try {
            Busy busy{login, cancel};
            EXPECT_FALSE(login->isEnabled());
            EXPECT_FALSE(cancel->isEnabled());
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("the step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(login->isEnabled());
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }
}

} // namespace
