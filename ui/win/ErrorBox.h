// The one error message box of the program: title "Error", the error icon, one "OK" button.
#pragma once

// The executable's manifest resource for the box: Common Controls 6, activated around the box
// alone (ui/ErrorBox.manifest). Not 1 to 16, which Windows keeps for manifests of its own: the
// loader applies 1 to the process and 2 to a module's own context (Wine's, to the program's too),
// which every start would build.
#define IDR_ERROR_BOX_MANIFEST 17

#ifndef RC_INVOKED
#include <windows.h>

#include <string>

namespace ui {

// Modal; returns when the user has dismissed it.
void ShowErrorBox(HWND owner, const std::string& text);

}  // namespace ui
#endif
