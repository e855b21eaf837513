/*
 * Moves a description between a multi-line field and its stored lines, one text block per line,
 * converting each with fromUiText and toUiText. The refusal check walks the same blocks, so it
 * judges exactly the text that memoLines would store.
 */
#include "platform/memo_text.h"

#include "platform/text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

std::vector<std::string> memoLines(const QPlainTextEdit& memo)
{
    std::vector<std::string> lines;
    const QTextDocument* document = memo.document();
    // A document always holds at least one block, so an empty one would otherwise come back as one
    // empty line instead of none.
    if (document->isEmpty())
        return lines;
    lines.reserve(size_t(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.push_back(fromUiText(block.text()));
    return lines;
}

void setMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines)
{
    memo.clear();
    if (lines.empty())
        return;
    // Block by block, so that a line holding a line separator stays one line.
    QTextCursor cursor(memo.document());
    // One edit block makes the whole fill a single undo step.
    cursor.beginEditBlock();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(toUiText(lines[i]));
    }
    cursor.endEditBlock();
    memo.moveCursor(QTextCursor::Start);
}

std::string unheldMemoRefusal(const char* fieldName, const QPlainTextEdit& memo)
{
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        const std::string refusal = unheldTextRefusal(fieldName, block.text());
        if (!refusal.empty())
            return refusal;
    }
    return std::string();
}
