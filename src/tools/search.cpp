// Searching the items by a keyword and stepping through the hits.
#include "mainwindow/tfrm_main.h"

#include "platform/text.h"
#include "tools/search_hits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char kNoKeywordMessage[] = "Please input some Keyword.";

} // namespace

void TfrmMain::btnSearchClick()
{
    // The trimmed copy only decides whether there is a keyword at all; the
    // search uses it as typed, blanks included.
    const std::string keyword = fromUiText(edtKeyword->text());
    if (KeywordIsBlank(keyword)) {
        platform_.messages.inform(kNoKeywordMessage);
        return;
    }
    // A stand-in for a character the code page cannot keep would find "?".
    if (const std::string refusal = unheldTextRefusal("Keyword", edtKeyword->text()); !refusal.empty()) {
        platform_.messages.inform(refusal);
        return;
    }

    const std::vector<int> hits =
        FindSearchHits(tables(), cboxSearchIn->currentIndex(), keyword, storedCharacterLength);
    SearchHitCount = int(hits.size());
    for (int n = 0; n < SearchHitCount; ++n)
        SearchHits[size_t(n) + 1] = hits[size_t(n)];

    btnPrev->setEnabled(false);
    SearchHitPos = 1;
    btnNext->setEnabled(SearchHitCount > 1);
    lblResult->setText(SearchHitCount == 0 ? QStringLiteral("0/0")
                                           : QStringLiteral("1/%1").arg(SearchHitCount));
    if (SearchHitCount > 0)
        SelectDetailNode(SearchHits[1]);
}

void TfrmMain::btnPrevClick()
{
    if (SearchHitPos <= 1 || SearchHitPos > SearchHitCount)
        return;
    --SearchHitPos;
    if (SearchHitPos == 1)
        btnPrev->setEnabled(false);
    btnNext->setEnabled(true);
    lblResult->setText(QStringLiteral("%1/%2").arg(SearchHitPos).arg(SearchHitCount));
    // A stored hit that no longer names an item in use selects nothing.
    SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}

void TfrmMain::btnNextClick()
{
    if (SearchHitPos < 1 || SearchHitPos >= SearchHitCount)
        return;
    ++SearchHitPos;
    if (SearchHitPos == SearchHitCount)
        btnNext->setEnabled(false);
    btnPrev->setEnabled(true);
    lblResult->setText(QStringLiteral("%1/%2").arg(SearchHitPos).arg(SearchHitCount));
    SelectDetailNode(SearchHits[size_t(SearchHitPos)]);
}
