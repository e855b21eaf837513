// Handlers of commands that are not built yet: each does nothing until its
// own file defines it (delete its line here then).
#include "mainwindow/tfrm_main.h"

void TfrmMain::btnAddItemClick() {}
void TfrmMain::btnDelItemClick() {}
void TfrmMain::mnuAddItemClick() {}
void TfrmMain::mnuDelItemClick() {}
void TfrmMain::btnLgnCpyClick() {}
void TfrmMain::btnPwCpyClick() {}
void TfrmMain::btnLchClick() {}
void TfrmMain::lblURLClick() {}
void TfrmMain::mnuLoginCopyClick() {}
void TfrmMain::mnuLoginPasteClick() {}
void TfrmMain::mnuLoginClearClick() {}
void TfrmMain::mnuPwCopyClick() {}
void TfrmMain::mnuPwPasteClick() {}
void TfrmMain::mnuPwClearClick() {}
void TfrmMain::mnuURLCopyClick() {}
void TfrmMain::mnuURLPasteClick() {}
void TfrmMain::mnuURLGoClick() {}
void TfrmMain::mnuURLClearClick() {}
void TfrmMain::mnuCopyLoginClick() {}
void TfrmMain::mnuCopyPwClick() {}
void TfrmMain::mnuGoURLClick() {}
void TfrmMain::btnSearchClick() {}
void TfrmMain::btnPrevClick() {}
void TfrmMain::btnNextClick() {}
void TfrmMain::mnuXptPwClick() {}
void TfrmMain::mnuPwGenClick() {}
void TfrmMain::mnuAboutClick() {}
void TfrmMain::mnuManualClick() {}
void TfrmMain::mnuFAQClick() {}
