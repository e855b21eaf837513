#pragma once

#include "storage/atomic_write.h"

#include <QString>

// This machine's preferences: how long a copied password stays on the
// clipboard and when the window locks. They belong to the person at this
// machine, not to the data, so they never go into the data folder's files.
struct Preferences {
    // Long enough to switch to a browser and paste into a second field once
    // a page has loaded; short enough that the password is gone before one
    // walks away from the desk. 0: never cleared.
    int clipboardClearSeconds = 20;
    bool lockWhenSessionLocks = true;
    int lockAfterIdleMinutes = 0; // 0: never

    static constexpr int MaxClipboardClearSeconds = 3600;
    static constexpr int MaxIdleMinutes = 1440;
};

// $XDG_CONFIG_HOME/quillock/quillock.conf (~/.config when it is not set).
QString PreferencesPath();

// What the file at `path` says; the default for whatever is missing, out of
// range or unreadable, the whole file included. Never a message.
Preferences ReadPreferences(const QString& path = PreferencesPath());
// Replaces the file in one step.
WriteResult WritePreferences(const Preferences& preferences, const QString& path = PreferencesPath());
