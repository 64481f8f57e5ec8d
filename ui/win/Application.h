// The application object: the first form made is the main form, whose closing ends the run; the
// message loop shows the main form as it starts; Terminate only queues the quit request.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/win/Monitors.h"
#include "ui/win/SystemColours.h"

namespace ui {

class Oleacc;

class Application {
public:
    explicit Application(HINSTANCE instance);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    HINSTANCE Instance() const { return instance_; }

    // Queues the quit request and returns at once; the loop ends when it reaches it.
    void Terminate();

    // Shows the main form, then dispatches messages until the quit request. Returns the exit code 0,
    // or 1 when the main form could not be shown (its error was shown).
    int Run();

    // Runs one handler of a form; an error that escapes it is shown, and the program goes on.
    template <typename Handler>
    void Guarded(Handler&& handler) noexcept;

    // The main form's role. The application holds no form: a form that is made while no other holds
    // the role takes it, with how the loop shows it (true when it is then on the screen), and gives
    // it up as it goes. False when another form holds it.
    bool TakeMainRole(std::function<bool()> showMainForm);
    void GiveUpMainRole();

    void ShowError(const std::string& text) const;

    // The screen-reader library, loaded at the first call; null when the system lacks it.
    Oleacc* Accessibility();

    // Where every form takes the colours it paints with.
    SystemColours& Colours() { return colours_; }

    // Where every form finds the monitors it is placed on.
    SystemMonitors& Monitors() { return monitors_; }

private:
    HINSTANCE instance_;
    std::function<bool()> showMainForm_;  // empty while no form holds the main role
    std::unique_ptr<Oleacc> oleacc_;
    bool oleaccTried_ = false;
    SystemColours colours_;
    SystemMonitors monitors_;
};

}  // namespace ui

#include <exception>

template <typename Handler>
void ui::Application::Guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unknown error.");
    }
}
