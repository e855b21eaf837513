/*
 * Edits three preferences of this machine in a modal dialog: the delay before a copied password is
 * cleared, locking with the desktop session, and the idle minutes before locking. mnuSettingsClick
 * fills the widgets from ReadPreferences and shows the dialog through platform_.modal.
 * showPreferences and chosenPreferences move values between Preferences and the widgets, one in
 * each direction. OK writes the chosen values and hands them to changed before closing; Cancel
 * closes without writing or telling anyone.
 */
#include "tools/tfrm_settings.h"

#include "platform/guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);

    edtClearDelay = new QSpinBox(this);
    edtClearDelay->setObjectName(QStringLiteral("edtClearDelay"));
    // At the minimum, 0, the box shows "Never" in place of the number and suffix; the upper bound
    // comes from Preferences.
    edtClearDelay->setRange(0, Preferences::MaxClipboardClearSeconds);
    edtClearDelay->setSuffix(QStringLiteral(" seconds"));
    edtClearDelay->setSpecialValueText(QStringLiteral("Never"));
    edtClearDelay->setAccessibleName(QStringLiteral("Clear a copied password after"));
    form->addRow(QStringLiteral("Clear a copied password after"), edtClearDelay);

    cbSessionLock = new QCheckBox(QStringLiteral("Lock when the desktop session locks"), this);
    cbSessionLock->setObjectName(QStringLiteral("cbSessionLock"));
    form->addRow(cbSessionLock);

    edtIdleMinutes = new QSpinBox(this);
    edtIdleMinutes->setObjectName(QStringLiteral("edtIdleMinutes"));
    edtIdleMinutes->setRange(0, Preferences::MaxIdleMinutes);
    edtIdleMinutes->setSuffix(QStringLiteral(" minutes idle"));
    edtIdleMinutes->setSpecialValueText(QStringLiteral("Never"));
    edtIdleMinutes->setAccessibleName(QStringLiteral("Lock after"));
    form->addRow(QStringLiteral("Lock after"), edtIdleMinutes);

    // "1 second", "2 seconds": the suffix follows the number.
    const auto counted = [](QSpinBox* box, const QString& one, const QString& many) {
        // follow holds its own copies of the box and both texts, so it outlives this constructor;
        // it runs once now for the value already set and then on each change. Example: 1 gives "1
        // second", 30 gives "30 seconds".
        const auto follow = [box, one, many](int value) { box->setSuffix(value == 1 ? one : many); };
        follow(box->value());
        // The box is the connection's context, so the connection ends with the box.
        connect(box, &QSpinBox::valueChanged, box, follow);
    };
    counted(edtClearDelay, QStringLiteral(" second"), QStringLiteral(" seconds"));
    counted(edtIdleMinutes, QStringLiteral(" minute idle"), QStringLiteral(" minutes idle"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { guarded(platform_.messages, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmSettings::mnuSettingsClick()
{
    // The widgets are filled from the file on every opening, so values left by a cancelled visit
    // do not come back.
    showPreferences(ReadPreferences());
    platform_.modal.show(*this);
}

void TfrmSettings::btnOKClick()
{
    const Preferences chosen = chosenPreferences();
    const WriteResult written = WritePreferences(chosen);
    // A failed write is reported as an error, yet the method still goes on to changed and accept.
    if (!written.ok())
        platform_.messages.error(written.reason.toStdString());
    // What was chosen holds for this run even when the file could not keep it.
    if (changed)
        changed(chosen);
    accept();
}

void TfrmSettings::btnCancelClick()
{
    reject();
}

void TfrmSettings::showPreferences(const Preferences& preferences)
{
    // QSpinBox::setValue clamps into the range, so a file value above the maximum shows as the
    // maximum and a negative one as 0, "Never"; OK would then write the clamped value.
    edtClearDelay->setValue(preferences.clipboardClearSeconds);
    cbSessionLock->setChecked(preferences.lockWhenSessionLocks);
    edtIdleMinutes->setValue(preferences.lockAfterIdleMinutes);
}

Preferences TfrmSettings::chosenPreferences() const
{
    Preferences chosen;
    chosen.clipboardClearSeconds = edtClearDelay->value();
    chosen.lockWhenSessionLocks = cbSessionLock->isChecked();
    chosen.lockAfterIdleMinutes = edtIdleMinutes->value();
    return chosen;
}
