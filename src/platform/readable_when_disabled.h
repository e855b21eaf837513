#pragma once

class QWidget;

// A field that is disabled while it only shows a stored value keeps the
// palette's normal text colour, not the faint one of a disabled control,
// also when the palette changes (a dark desktop theme).
void keepTextReadableWhenDisabled(QWidget* field);
