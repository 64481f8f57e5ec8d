// The message loop and the application-wide state of the window layer.
#include "ui/win/Application.h"

#include <utility>

#include "ui/win/ErrorBox.h"
#include "ui/win/Oleacc.h"

namespace ui {

// Runs the thread's message loop around one main form, known only as a callback. The form
// registers it through TakeMainRole before Run, which calls it once and then dispatches messages
// until Terminate's quit request arrives.
Application::Application(HINSTANCE instance) : instance_(instance) {}

// Defined here because unique_ptr needs the complete Oleacc type to delete it.
Application::~Application() = default;

Oleacc* Application::Accessibility()
{
    if (!oleaccTried_) {
        // Set before loading, so a failed load is not tried again.
        oleaccTried_ = true;
        auto oleacc = std::make_unique<Oleacc>();
        if (oleacc->Loaded()) oleacc_ = std::move(oleacc);
    }
    return oleacc_.get();
}

void Application::Terminate() { PostQuitMessage(0); }

int Application::Run()
{
    if (showMainForm_) {
        bool shown = false;
        Guarded([this, &shown] { shown = showMainForm_(); });
        if (!shown) return 1;  // no window that could end the run: the error was shown
    }
    MSG message;
    // GetMessageA gives 0 for the quit request and -1 for an error; both end the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

bool Application::TakeMainRole(std::function<bool()> showMainForm)
{
    if (showMainForm_) return false;
    showMainForm_ = std::move(showMainForm);
    return true;
}

void Application::GiveUpMainRole() { showMainForm_ = nullptr; }

void Application::ShowError(const std::string& text) const
{
    HWND owner = GetActiveWindow();
    ShowErrorBox(owner, text);
}

}  // namespace ui
