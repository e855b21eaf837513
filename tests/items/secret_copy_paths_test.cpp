// Every way a password leaves the program goes through the one secret copy:
// it carries the hint that keeps clipboard histories from storing it, and
// it is taken off the clipboard again after the delay.

#include "item_window_fixture.h"

#include "items/clipboard_clearer.h"
#include "tools/tfrm_versions.h"
#include "tools/versions_command.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class SecretCopyPaths : public ItemWindowTest {
protected:
    // The password is put on the clipboard as a secret, not as plain text,
    // and is gone once the delay is over.
    void expectSecretCopy(const QString& password)
    {
        EXPECT_EQ(fake.clipboard.value, password);
        EXPECT_TRUE(fake.clipboard.ours);
        EXPECT_NE(QGuiApplication::clipboard()->text(), password) << "copied as plain text";
        fake.clock.advance(ClipboardClearer::DefaultDelaySeconds * 1000);
        EXPECT_EQ(fake.clipboard.value, "") << "still on the clipboard after the delay";
        fake.clipboard.value.clear();
        QGuiApplication::clipboard()->clear();
    }
    // The field's own pop-up menu, as a right click opens it; the entry
    // that begins with `words` is chosen.
    static void fromFieldMenu(QLineEdit& field, const char* words)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&field, &event);
        QMenu* menu = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible())
                menu = m;
        ASSERT_NE(menu, nullptr);
        int found = 0;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QCoreApplication::translate("QLineEdit", words)))
                ++found, action->trigger();
        EXPECT_EQ(found, 1) << words;
        menu->close();
    }
    static void byKeys(QLineEdit& field)
    {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    }
};

TEST_F(SecretCopyPaths, TheGeneratorsAndAddItemsPasswordFields)
{
    open();
    QGuiApplication::clipboard()->clear();
    const struct {
        const char* name;
        std::function<QLineEdit&()> field;
    } fields[] = {
        {"generator", [&]() -> QLineEdit& { return *pwGen->edtPw; }},
        {"Add Item", [&]() -> QLineEdit& { return *addItem->edtPw; }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        QLineEdit& field = f.field();
        QWidget* dialog = field.window();
        dialog->show();
        field.setText(QStringLiteral("pw-%1").arg(QLatin1String(f.name)));
        byKeys(field);
        expectSecretCopy(field.text());

        field.selectAll();
        fromFieldMenu(field, "&Copy");
        expectSecretCopy(field.text());
        dialog->hide();
    }
}

TEST_F(SecretCopyPaths, AShownPasswordInTheVersionsWindow)
{
    open();
    select(item(0, 1)); // Mail B
    window->cbModify->setChecked(true);
    window->edtPw->setText("slip");
    window->modifyMode().btnChgClick();
    TfrmVersions& versions = *window->versionsCommand().frmVersions;
    fake.modal.answer = [&](QDialog&) {
        versions.cbShowPw->setChecked(true);
        QTreeWidgetItem* row = versions.rowOf("Mail B");
        EXPECT_NE(row, nullptr);
        if (row) {
            versions.treDiff->setCurrentItem(row, 3);
            QTest::keyClick(versions.treDiff, Qt::Key_C, Qt::ControlModifier);
        }
        return int(QDialog::Accepted);
    };
    window->mnuVersions->trigger();
    fake.modal.answer = nullptr;
    expectSecretCopy(QStringLiteral("secret2"));
}

} // namespace
