#pragma once

class QMainWindow;
class QSplitter;
struct MainWindowUi;

// The window keeps its smallest size; the tree gives way first.
void keepMinimumSize(QMainWindow& window, QSplitter* Splitter1);
// The detail panel's fields, buttons and search box follow its size.
void layOutPanel2(MainWindowUi& ui);
