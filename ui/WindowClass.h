// The window class of the program's two forms, by which other programs (and the tests) find them.
#pragma once

namespace ui {
inline constexpr const char* kFormWindowClass = "PrivacySwitchForm";
}  // namespace ui
