#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the main window, drawn by the program itself so that no
// artwork files have to travel with it.
enum class Picture {
    ClosedFolder, // tree picture 0
    ItemSheet,    // tree picture 1
    OpenFolder,   // tree picture 2
    AddGroup,     // folder with a sparkle
    EditGroup,    // folder with a mouse pointer
    DeleteGroup,  // folder under a red prohibition sign
    AddItem,      // sheet with a sparkle
    DeleteItem,   // sheet under a red prohibition sign
    Copy,         // two overlapping sheets
    Browser,      // a globe
    Search,       // a magnifying glass
};

QPixmap picturePixmap(Picture which);
// The same picture in every mode: a selected tree node keeps its picture.
QIcon pictureIcon(Picture which);
