#pragma once

#include <functional>
#include <vector>

// A window made the first time it is needed rather than with its owner:
// most runs never open most dialogs, and a dialog that is made holds its
// widgets' memory for the rest of the run. It reads like the pointer it
// stands for; the window, once made, belongs to the parent it was made with.
template <typename T>
class MadeOnFirstUse {
public:
    explicit MadeOnFirstUse(std::function<T*()> make)
        : make_(std::move(make))
    {
    }
    MadeOnFirstUse(const MadeOnFirstUse&) = delete;
    MadeOnFirstUse& operator=(const MadeOnFirstUse&) = delete;

    T* get() const
    {
        if (!made_) {
            made_ = make_();
            for (const auto& setUp : whenMade_)
                setUp(*made_);
            whenMade_.clear();
        }
        return made_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

    // A window not made yet holds nothing to clear or hide.
    bool isMade() const { return made_ != nullptr; }

    // Runs `setUp` on the window once it is made (at once when it is).
    void whenMade(std::function<void(T&)> setUp)
    {
        if (made_)
            setUp(*made_);
        else
            whenMade_.push_back(std::move(setUp));
    }

private:
    std::function<T*()> make_;
    mutable T* made_ = nullptr;
    mutable std::vector<std::function<void(T&)>> whenMade_;
};
