#pragma once

#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>

// The splitter between the tree and the detail panel. While it is dragged
// the tree keeps its minimum width; released with the tree at that width
// or narrower, the tree folds away to nothing (and can be dragged out again).
class TreeSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

    // The tree's width at or below which a release folds it away.
    static constexpr int FoldWidth = 30;

protected:
    QSplitterHandle* createHandle() override { return new Handle(orientation(), this); }

private:
    class Handle : public QSplitterHandle {
    public:
        using QSplitterHandle::QSplitterHandle;

    protected:
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            QSplitterHandle::mouseReleaseEvent(event);
            if (event->button() != Qt::LeftButton)
                return;
            const QList<int> sizes = splitter()->sizes();
            if (sizes.size() == 2 && sizes[0] > 0 && sizes[0] <= FoldWidth)
                splitter()->setSizes({0, sizes[0] + sizes[1]});
        }
    };
};
