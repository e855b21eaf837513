#pragma once

#include "platform/platform.h"
#include "storage/item_tables.h"

#include <QString>
#include <array>

class ItemStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the search box needs of the window that shows the items.
class SearchView {
public:
    virtual ~SearchView() = default;
    // Selects the node of record `recordIndex`, with the usual selection
    // steps; a record not in use selects nothing.
    virtual void SelectDetailNode(int recordIndex) = 0;
};

// The controls of the search box.
struct SearchControls {
    QLineEdit* edtKeyword = nullptr;
    QComboBox* cboxSearchIn = nullptr;
    QPushButton* btnPrev = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnNext = nullptr;
};

// Searching the items by a keyword and stepping through the hits.
class SearchBox {
public:
    SearchBox(Platform& platform, const ItemStore& store, SearchView& view, const SearchControls& controls);

    void btnSearchClick();
    void btnPrevClick();
    void btnNextClick();

    // Record k is going away, and the later records move down one place:
    // the hits follow them, and a hit on k is dropped.
    void recordRemoved(int k);
    // The data was read anew: no hit stands for what it did.
    void clearHits();

    // What the box shows, held while the window is locked.
    struct Held {
        QString keyword;
        int position = -1; // no search shown
        bool atGap = false;
    };
    Held hold() const;
    // The window locks: the keyword and the hits go, held to come back.
    Held conceal();
    // Shows a held search again over the data as it is now; the selection
    // is left as it is.
    void resume(const Held& held);

    // Record indexes of the hits in 1 .. SearchHitCount.
    std::array<int, MaxDetails + 1> SearchHits{};
    int SearchHitCount = 0;
    int SearchHitPos = -1;

private:
    void showPosition();
    // Fills SearchHits and SearchHitCount for `keyword` in the chosen field.
    void findHits(const std::string& keyword);

    // The hit at SearchHitPos was removed: the steps go on from the gap
    // after it, and SearchHitPos counts the hits before the gap.
    bool atGap_ = false;
    Platform& platform_;
    const ItemStore& store_;
    SearchView& view_;
    SearchControls controls_;
};
