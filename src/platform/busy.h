#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

// For a step that keeps the handler busy without a window of its own (the
// entry password's key is stretched for about half a second): the wait
// cursor, and `controls` disabled, until this goes. The controls are shown
// so before the step starts, since no event is handled meanwhile.
class Busy {
public:
    explicit Busy(std::initializer_list<QWidget*> controls = {});
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> controls_;
    QPointer<QWidget> focus_; // a disabled control gives its focus away

};
