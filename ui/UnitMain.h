// TFormMain: the main window with its tiles, the banner and the status switch.
#pragma once

#include "ui/win/Form.h"

namespace ui {
class Application;

// The window class of the program's two forms, by which other programs (and the tests) find them.
inline constexpr const char* kFormWindowClass = "PrivacySwitchForm";
}  // namespace ui

class TFormMain {
public:
    explicit TFormMain(ui::Application& application);

    // Event handlers.
    void FormCreate();
    void FormShow();
    void imgWorkClick();
    void imgIEClick();
    void imgWebsiteClick();
    void imgAboutClick();

    void ShowStatus();

    ui::Form& Form() { return form_; }
    const ui::Label& StatusLabel() const { return *lblIp_; }
    bool HideActive() const { return HideActive_; }

private:
    ui::Form form_;
    ui::Picture* imgWork_ = nullptr;
    ui::Picture* imgIE_ = nullptr;
    ui::Picture* imgWebsite_ = nullptr;
    ui::Picture* imgAbout_ = nullptr;
    ui::Label* lblYouIp_ = nullptr;
    ui::Label* lblIp_ = nullptr;  // the status line: "Hide (work)" or "Public"
    bool HideActive_ = false;  // never stored: every run starts with the switch on
};

extern TFormMain* FormMain;
