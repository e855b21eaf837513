/*
 * Draws the program's tree and tool-bar pictures with QPainter at run time, from a shared palette
 * and a few shape helpers. picturePixmap picks a canvas size and lays one or two helpers into
 * fixed boxes, a badge such as a sparkle or prohibition sign over a folder or sheet. pictureIcon
 * wraps each pixmap in a QIcon and caches it per Picture value, so each picture is painted at most
 * once. Each helper sets the pen and brush it draws with, so the order of two helpers decides only
 * which one lies on top.
 */
#include "mainwindow/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace {

const QColor kOutline(90, 70, 20);
const QColor kFolderBack(222, 170, 40);
const QColor kFolderFront(250, 208, 80);
const QColor kPaper(255, 255, 255);
const QColor kPaperEdge(110, 110, 120);
const QColor kLines(120, 140, 190);
const QColor kRed(210, 30, 30);
const QColor kSparkle(255, 190, 0);

// The back path traces the tab and the body. The front starts two tab heights down, so the back
// shows as a strip with the tab above it. For the tree box 13 by 11 at (1.5, 2.5), tabW is 5.85,
// tabH is 1.98 and the front's top is at y 6.46.
void drawClosedFolder(QPainter& p, const QRectF& r)
{
    // r is the folder's box; the tab sits on its top left.
    const qreal tabW = r.width() * 0.45;
    const qreal tabH = r.height() * 0.18;
    QPainterPath back;
    back.moveTo(r.left(), r.top() + tabH);
    back.lineTo(r.left() + 1, r.top());
    back.lineTo(r.left() + tabW, r.top());
    back.lineTo(r.left() + tabW + 1.5, r.top() + tabH);
    back.lineTo(r.right(), r.top() + tabH);
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kFolderBack);
    p.drawPath(back);
    p.setBrush(kFolderFront);
    p.drawRect(QRectF(r.left(), r.top() + tabH * 2, r.width(), r.height() - tabH * 2));
}

// The back panel reaches only 40% of the height. The front is a slanted quadrilateral: its top
// runs from 3 px in on the left to the right edge, and its bottom from 3 px short of the right to
// the left edge.
void drawOpenFolder(QPainter& p, const QRectF& r)
{
    const qreal tabW = r.width() * 0.4;
    const qreal tabH = r.height() * 0.18;
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top());
    back.lineTo(r.left() + tabW, r.top());
    back.lineTo(r.left() + tabW + 1.5, r.top() + tabH);
    back.lineTo(r.right() - 2, r.top() + tabH);
    back.lineTo(r.right() - 2, r.top() + r.height() * 0.4);
    back.lineTo(r.left() + 3, r.top() + r.height() * 0.4);
    back.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kFolderBack);
    p.drawPath(back);
    QPolygonF front;
    front << QPointF(r.left() + 3, r.top() + r.height() * 0.4)
          << QPointF(r.right(), r.top() + r.height() * 0.4)
          << QPointF(r.right() - 3, r.bottom()) << QPointF(r.left(), r.bottom());
    p.setBrush(kFolderFront);
    p.drawPolygon(front);
}

void drawSheet(QPainter& p, const QRectF& r)
{
    // Lines run every 2.5 px from 2 px below the fold to 1 px above the bottom. For the tree sheet
    // (3.5, 1.5, 10, 13), fold is 3 and lines fall at y 6.5, 9 and 11.5; 14 fails the test against
    // 13.5.
    const qreal fold = r.width() * 0.3;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top())
          << QPointF(r.right(), r.top() + fold) << r.bottomRight() << r.bottomLeft();
    p.setPen(QPen(kPaperEdge, 1));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    p.setPen(QPen(kLines, 1));
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Four quadratic curves, each with the centre as control point, give a concave four-pointed star
// whose tips lie `size` from the centre.
void drawSparkle(QPainter& p, const QPointF& c, qreal size)
{
    QPainterPath star;
    star.moveTo(c.x(), c.y() - size);
    star.quadTo(c, QPointF(c.x() + size, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + size));
    star.quadTo(c, QPointF(c.x() - size, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - size));
    p.setPen(QPen(QColor(200, 120, 0), 0.8));
    p.setBrush(kSparkle);
    p.drawPath(star);
}

void drawProhibition(QPainter& p, const QPointF& c, qreal radius)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 2.2));
    p.drawEllipse(c, radius, radius);
    // At 0.7 of the radius, the bar's ends lie at about 0.99 of the radius from the centre, just
    // inside the ring.
    const qreal d = radius * 0.7;
    p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
}

// The arrow has a fixed size of about 7.5 by 11.5 px, measured from `tip` and not from any box.
void drawPointer(QPainter& p, const QPointF& tip)
{
    QPolygonF arrow;
    arrow << tip << QPointF(tip.x(), tip.y() + 10) << QPointF(tip.x() + 2.5, tip.y() + 7.5)
          << QPointF(tip.x() + 4.5, tip.y() + 11.5) << QPointF(tip.x() + 6, tip.y() + 10.8)
          << QPointF(tip.x() + 4, tip.y() + 7) << QPointF(tip.x() + 7.5, tip.y() + 7);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

void drawGlobe(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(20, 80, 160), 1.2));
    p.setBrush(QColor(120, 180, 240));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    // A half-width ellipse stands for the meridians. The lines are the axis, the equator and two
    // parallels at 28% and 72% of the height, inset 2 px.
    p.drawEllipse(QRectF(r.center().x() - r.width() / 4, r.top(), r.width() / 2, r.height()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.28),
               QPointF(r.right() - 2, r.top() + r.height() * 0.28));
    p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.72),
               QPointF(r.right() - 2, r.top() + r.height() * 0.72));
}

void drawMagnifier(QPainter& p, const QRectF& r)
{
    // In the 18 px search box, lens is 11.16. The handle runs from about (11.3, 11.3) to the
    // corner (17.5, 17.5).
    const qreal lens = r.width() * 0.62;
    const QRectF glass(r.left() + 0.5, r.top() + 0.5, lens, lens);
    const QPointF handleFrom = glass.center() + QPointF(lens * 0.38, lens * 0.38);
    const QPointF handleTo(r.right() - 1.5, r.bottom() - 1.5);
    // A light rim under the dark strokes: on a dark button the handle and the
    // ring would otherwise vanish and leave the glass a dot.
    p.setPen(QPen(QColor(235, 235, 240), 5.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleFrom, handleTo);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(glass.adjusted(0.3, 0.3, -0.3, -0.3));
    p.setPen(QPen(QColor(60, 60, 70), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleFrom, handleTo);
    p.setPen(QPen(QColor(60, 60, 70), 1.6));
    p.setBrush(QColor(200, 230, 255));
    // The glass is filled last, so its pale brush covers the inner halves of the ring strokes
    // drawn before it.
    p.drawEllipse(glass.adjusted(1, 1, -1, -1));
}

} // namespace

QPixmap picturePixmap(Picture which)
{
    const bool tree = which == Picture::ClosedFolder || which == Picture::ItemSheet
        || which == Picture::OpenFolder;
    // Tree pictures are 16 px square and tool pictures 20 px.
    const int size = tree ? 16 : 20;
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case Picture::ClosedFolder:
        drawClosedFolder(p, QRectF(1.5, 2.5, 13, 11));
        break;
    case Picture::OpenFolder:
        drawOpenFolder(p, QRectF(1.5, 2.5, 13, 11));
        break;
    case Picture::ItemSheet:
        drawSheet(p, QRectF(3.5, 1.5, 10, 13));
        break;
    case Picture::AddGroup:
        drawClosedFolder(p, QRectF(1.5, 6.5, 14, 12));
        drawSparkle(p, QPointF(15.5, 4.5), 4.2);
        break;
    case Picture::EditGroup:
        drawClosedFolder(p, QRectF(1.5, 4.5, 14, 12));
        drawPointer(p, QPointF(10.5, 7.5));
        break;
    case Picture::DeleteGroup:
        drawClosedFolder(p, QRectF(1.5, 4.5, 14, 12));
        drawProhibition(p, QPointF(13, 13), 5.5);
        break;
    case Picture::AddItem:
        drawSheet(p, QRectF(2.5, 4.5, 11, 14));
        drawSparkle(p, QPointF(15.5, 4.5), 4.2);
        break;
    case Picture::DeleteItem:
        drawSheet(p, QRectF(2.5, 2.5, 11, 14));
        drawProhibition(p, QPointF(13, 13), 5.5);
        break;
    case Picture::Copy:
        drawSheet(p, QRectF(2.5, 1.5, 10, 12));
        // The second sheet is drawn later, so it overlaps the first.
        drawSheet(p, QRectF(7.5, 6.5, 10, 12));
        break;
    case Picture::Browser:
        drawGlobe(p, QRectF(2, 2, 16, 16));
        break;
    case Picture::Search:
        drawMagnifier(p, QRectF(1, 1, 18, 18));
        break;
    }
    return pixmap;
}

QIcon pictureIcon(Picture which)
{
    // Drawn once: every node of a large tree shares the same icon. Never
    // freed, so no picture outlives the application object at exit.
    constexpr int count = int(Picture::Search) + 1;
    static auto* icons = new std::array<QIcon, count>();
    QIcon& icon = (*icons)[size_t(which)];
    // A null icon means the picture is not drawn yet. The same pixmap is added for three modes, so
    // the icon does not have to derive a picture for them.
    if (icon.isNull()) {
        const QPixmap pixmap = picturePixmap(which);
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Selected);
        icon.addPixmap(pixmap, QIcon::Active);
    }
    // QIcon is implicitly shared, so each caller's copy uses the cached pixmaps.
    return icon;
}
