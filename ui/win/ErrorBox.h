// The one error message box of the program: title "Error", the error icon, one "OK" button.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Modal; returns when the user has dismissed it.
void ShowErrorBox(HWND owner, const std::string& text);

}  // namespace ui
