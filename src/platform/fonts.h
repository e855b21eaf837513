#pragma once

#include <QFont>

// The windows' fonts are given in pixels, as they were designed. The weight
// is always set: a font that leaves it unset would inherit the bold of the
// group box that holds the control.
inline QFont weightedFont(const QFont& base, bool bold)
{
    QFont font(base);
    font.setBold(bold);
    return font;
}

inline QFont pixelFont(const QFont& base, int pixels, bool bold = false)
{
    QFont font = weightedFont(base, bold);
    font.setPixelSize(pixels);
    return font;
}
