#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class ClickLabel;
class ItemStore;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class SecretLineEdit;
struct TDetail;

// What modify mode needs of the window: which record is being edited, and
// a word when what the window's commands may do has changed.
class ModifyModeView {
public:
    virtual ~ModifyModeView() = default;
    // The record of the selected item (1 .. DetailCount); 0 when none.
    virtual int selectedRecord() const = 0;
    // The record whose stored values the fields were filled with; 0 when none.
    virtual int shownRecord() const = 0;
    // Modify mode ended, or a commit gave the item new values.
    virtual void modifyModeChanged() = 0;
};

// The controls modify mode owns, reads or fills. The labels and the hidden
// password field only show what the store holds: it never reads them.
struct ModifyControls {
    QCheckBox* cbModify = nullptr;
    QPushButton* btnChg = nullptr;
    QAction* mnuEditItem = nullptr;
    QLineEdit* edtLogin = nullptr;
    SecretLineEdit* edtPw = nullptr;
    QLineEdit* edtURL = nullptr;
    QLineEdit* edtHide = nullptr;
    QLabel* lblLogin = nullptr;
    QLabel* lblPw = nullptr;
    QLabel* lblURL = nullptr;
    QPlainTextEdit* memoDscp = nullptr;
    QCheckBox* cbShowPw = nullptr;
    // "Paste" and "Clear" of the three fields' pop-ups.
    std::vector<QAction*> fieldEditActions;
};

// Editing the selected item's login, password, URL and description, and the
// commit that stores them. One state says where the edit stands; the check
// box shows it.
class ModifyMode : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,
        On,
        // On, and the last commit was refused with a message in this same
        // gesture of the user: a second attempt within it is refused quietly.
        RefusalTold,
    };
    enum class Commit { Stored, NothingToCommit, Refused };

    ModifyMode(Platform& platform, ItemStore& store, ModifyModeView& view, const ModifyControls& controls);

    State state() const { return state_; }
    bool isOn() const { return state_ != State::Off; }

    void cbModifyClick();
    void Label2Click();
    void btnChgClick();
    void mnuEditItemClick();
    void edtLoginExit();
    void edtPwExit();
    void edtURLExit();
    void memoDscpExit();

    // The focus came into the password field: typing replaces it whole.
    void passwordEntered();
    // The window is about to select another node, close or lock: the edit is
    // stored first. False when it was refused: the window stays as it is.
    bool finishEdit();
    // The edited item is going away: leave without storing.
    void abandonEdit();

    // An edit the file could not keep, held while the window is locked.
    struct HeldEdit {
        int record = 0;
        QStringList fields; // login, password, URL, description, as typed
        std::string refusal;
        ~HeldEdit();
    };
    // For a lock the user did not ask for: the edit is stored when the file
    // can keep it, quietly; otherwise its fields are held and modify mode
    // ends without a message. Null when nothing is held.
    std::unique_ptr<HeldEdit> holdEdit();
    // After the unlock, with the held record selected: the edit comes back
    // as it was typed, and the refusal is told.
    void resumeEdit(const HeldEdit& held);

private:
    // Whether a refused commit is told: not while the window locks by itself.
    enum class Refusals { Told, Kept };
    Commit commit(bool stayOn, Refusals refusals = Refusals::Told);
    Commit commitOnce(bool stayOn);
    // Leaving a field commits; moving on to another of the four keeps
    // modify mode on, so that a keyboard reaches every field.
    void leaveField();
    std::string firstRefusal(bool passwordUnchanged);
    // Ticks or unticks the check box without running its handler, and shows
    // the fields or the labels. Off also sets the state.
    void switchOn();
    void switchOff();
    // The shown item as the store holds it, and its password as the field
    // showed it: in clear or as the mask.
    const TDetail& shownItem() const;
    QString shownPassword() const;
    // The fields as the shown item filled them, typing undone.
    void restoreShownValues();
    // The fields in place of the labels, or the labels back.
    void showEditing(bool on);
    // Tells the refusal of the last commit.
    void tellRefusal();
    bool isEditField(const QWidget* widget) const;

    Platform& platform_;
    ItemStore& store_;
    ModifyModeView& view_;
    QStringList fields() const;

    ModifyControls c_;
    State state_ = State::Off;
    QStringList refusedFields_; // the fields as the told refusal found them
    std::string lastRefusal_;
};
