#include "ui/win/ErrorBox.h"

namespace ui {

void ShowErrorBox(HWND owner, const std::string& text)
{
    MessageBoxA(owner, text.c_str(), "Error", MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
}

}  // namespace ui
