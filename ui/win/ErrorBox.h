// The one error message box of the program: title "Error", the error icon, one "OK" button.
#pragma once

// The executable's manifest resource for the box: Common Controls 6, activated around the box
// alone (ui/ErrorBox.manifest). The loader applies only manifest 1, the process's own.
#define IDR_ERROR_BOX_MANIFEST 2

#ifndef RC_INVOKED
#include <windows.h>

#include <string>

namespace ui {

// Modal; returns when the user has dismissed it.
void ShowErrorBox(HWND owner, const std::string& text);

}  // namespace ui
#endif
