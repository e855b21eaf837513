#pragma once

class QWidget;

// Whether the program has a button on the taskbar.
class Taskbar {
public:
    virtual ~Taskbar() = default;
    virtual void hideButton(QWidget* window) = 0;
    virtual void showButton(QWidget* window) = 0;
};
