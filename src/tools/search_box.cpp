#include "tools/search_box.h"

#include "platform/text.h"
#include "storage/item_store.h"
#include "tools/search_hits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

    const std::vector<int> hits =
        FindSearchHits(store_.tables(), controls_.cboxSearchIn->currentIndex(), keyword, storedCharacterLength);
    SearchHitCount = int(hits.size());
    for (int n = 0; n < SearchHitCount; ++n)
        SearchHits[size_t(n) + 1] = hits[size_t(n)];

    controls_.btnPrev->setEnabled(false);
    SearchHitPos = 1;
    controls_.btnNext->setEnabled(SearchHitCount > 1);
    controls_.lblResult->setText(SearchHitCount == 0 ? QStringLiteral("0/0")
                                           : QStringLiteral("1/%1").arg(SearchHitCount));
    if (SearchHitCount > 0)
        view_.SelectDetailNode(SearchHits[1]);
}

void SearchBox::btnPrevClick()
{
    if (SearchHitPos <= 1 || SearchHitPos > SearchHitCount)
        return;
    --SearchHitPos;
    if (SearchHitPos == 1)
        controls_.btnPrev->setEnabled(false);
    controls_.btnNext->setEnabled(true);
    controls_.lblResult->setText(QStringLiteral("%1/%2").arg(SearchHitPos).arg(SearchHitCount));
    // A stored hit that no longer names an item in use selects nothing.
    view_.SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}

void SearchBox::btnNextClick()
{
    if (SearchHitPos < 1 || SearchHitPos >= SearchHitCount)
        return;
    ++SearchHitPos;
    if (SearchHitPos == SearchHitCount)
        controls_.btnNext->setEnabled(false);
    controls_.btnPrev->setEnabled(true);
    controls_.lblResult->setText(QStringLiteral("%1/%2").arg(SearchHitPos).arg(SearchHitCount));
    view_.SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}
