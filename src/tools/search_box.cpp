/*
 * Runs a keyword search over the stored items and steps through the hits with Previous and Next.
 * It keeps the hit list, the position and a gap flag in step when records are removed, when data
 * is read anew and when the window locks. Hits are record indexes held from slot 1 of SearchHits,
 * and SearchHitPos is -1 while no search is shown. When the current hit's record goes away, atGap_
 * marks that the position sits between hits. conceal and resume hold the keyword and position
 * across a lock and search anew afterwards.
 */
#include "tools/search_box.h"

#include "platform/forget_text.h"
#include "platform/text.h"
#include "storage/item_store.h"
#include "tools/search_hits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const char kNoKeywordMessage[] = "Please input some Keyword.";

} // namespace

SearchBox::SearchBox(Platform& platform, const ItemStore& store, SearchView& view, const SearchControls& controls)
    : platform_(platform)
    , store_(store)
    , view_(view)
    , controls_(controls)
{
}

void SearchBox::btnSearchClick()
{
    // The trimmed copy only decides whether there is a keyword at all; the
    // search uses it as typed, blanks included.
    const std::string keyword = fromUiText(controls_.edtKeyword->text());
    if (KeywordIsBlank(keyword)) {
        platform_.messages.inform(kNoKeywordMessage);
        return;
    }
    // A stand-in for a character the code page cannot keep would find "?".
    if (const std::string refusal = unheldTextRefusal("Keyword", controls_.edtKeyword->text()); !refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }

    findHits(keyword);

    SearchHitPos = 1;
    atGap_ = false;
    showPosition();
    if (SearchHitCount > 0)
        view_.SelectDetailNode(SearchHits[1]);
}

void SearchBox::btnPrevClick()
{
    // From a gap, the hit before it is the one before the removed one.
    const int to = atGap_ ? SearchHitPos : SearchHitPos - 1;
    // Before any search (position -1), or when no earlier hit exists, the click does nothing.
    if (to < 1 || to > SearchHitCount)
        return;
    SearchHitPos = to;
    atGap_ = false;
    showPosition();
    view_.SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}

void SearchBox::btnNextClick()
{
    // From a gap at position 0 (the first hit was removed), Next goes to hit 1; at the last hit or
    // before any search, it does nothing.
    if (SearchHitPos < 0 || SearchHitPos >= SearchHitCount)
        return;
    ++SearchHitPos;
    atGap_ = false;
    showPosition();
    view_.SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}

void SearchBox::showPosition()
{
    // At a gap, position p means p hits lie before it, so Previous is possible as soon as p is 1.
    controls_.btnPrev->setEnabled(atGap_ ? SearchHitPos >= 1 : SearchHitPos > 1);
    controls_.btnNext->setEnabled(SearchHitPos < SearchHitCount);
    controls_.lblResult->setText(SearchHitCount == 0 ? QStringLiteral("0/0")
                                                     : QStringLiteral("%1/%2").arg(SearchHitPos).arg(SearchHitCount));
}

void SearchBox::recordRemoved(int k)
{
    if (SearchHitPos < 0)
        return; // no search yet
    int kept = 0;
    int keptBeforePos = 0;
    bool removedAtPos = false;
    // Hits are walked in order; the kept ones are packed to the front, and those past k are
    // lowered by one because the later records move down an index.
    for (int n = 1; n <= SearchHitCount; ++n) {
        const int hit = SearchHits[size_t(n)];
        if (hit == k) {
            // Example: hits 3, 5, 9 at position 2 (hit 5) and k = 5. Hit 5 is dropped and 9
            // becomes 8, so kept is 2 and keptBeforePos is 1. The position becomes a gap at 1,
            // where Previous shows 3 and Next shows 8.
            removedAtPos = removedAtPos || (n == SearchHitPos && !atGap_);
            continue;
        }
        SearchHits[size_t(++kept)] = hit > k ? hit - 1 : hit;
        if (n < SearchHitPos || (n == SearchHitPos && atGap_))
            ++keptBeforePos;
    }
    // No hit was on k: the indexes may have shifted, but the count and position stand.
    if (kept == SearchHitCount)
        return;
    SearchHitCount = kept;
    if (removedAtPos) {
        SearchHitPos = keptBeforePos;
        atGap_ = true;
    } else {
        // Otherwise the position follows its hit to its new place, clamped to the new count.
        SearchHitPos = atGap_ ? keptBeforePos : keptBeforePos + 1;
        if (SearchHitPos > SearchHitCount)
            SearchHitPos = SearchHitCount;
    }
    showPosition();
}

SearchBox::Held SearchBox::hold() const
{
    return {controls_.edtKeyword->text(), SearchHitPos, atGap_};
}

SearchBox::Held SearchBox::conceal()
{
    Held held = hold();
    clearHits();
    ForgetText(*controls_.edtKeyword);
    return held;
}

void SearchBox::resume(const Held& held)
{
    controls_.edtKeyword->setText(held.keyword);
    const std::string keyword = fromUiText(held.keyword);
    // The keyword comes back into the box regardless, but nothing is searched when no search was
    // shown, or when the keyword is blank or cannot be held.
    if (held.position < 0 || KeywordIsBlank(keyword) || !unheldTextRefusal("Keyword", held.keyword).empty())
        return;
    findHits(keyword);
    // The data may have changed while locked, so the position is clamped to the new count, and the
    // gap is kept only when the position survived unclamped.
    SearchHitPos = std::min(held.position, SearchHitCount);
    atGap_ = held.atGap && SearchHitPos == held.position;
    showPosition();
}

void SearchBox::findHits(const std::string& keyword)
{
    const std::vector<int> hits =
        FindSearchHits(store_.tables(), controls_.cboxSearchIn->currentIndex(), keyword, storedCharacterLength);
    SearchHitCount = int(hits.size());
    for (int n = 0; n < SearchHitCount; ++n)
        SearchHits[size_t(n) + 1] = hits[size_t(n)];
}

void SearchBox::clearHits()
{
    SearchHitCount = 0;
    // -1 marks that no search is shown; recordRemoved, btnNextClick and resume rely on it.
    SearchHitPos = -1;
    atGap_ = false;
    controls_.btnPrev->setEnabled(false);
    controls_.btnNext->setEnabled(false);
    controls_.lblResult->clear();
}
