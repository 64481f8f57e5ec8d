// TFormMain: the main window with its tiles, the banner and the status switch.
#pragma once

#include "ui/win/Form.h"

namespace ui {
class Application;
}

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
    const ui::Label& lblIp() const { return form_.Controls().Get(lblIp_); }
    bool HideActive() const { return HideActive_; }

private:
    ui::Form form_;
    ui::ControlId<ui::Picture> imgWork_;
    ui::ControlId<ui::Picture> imgIE_;
    ui::ControlId<ui::Picture> imgWebsite_;
    ui::ControlId<ui::Picture> imgAbout_;
    ui::ControlId<ui::Label> lblYouIp_;
    ui::ControlId<ui::Label> lblIp_;  // the status line: "Hide (work)" or "Public"
    bool HideActive_ = false;         // never stored: every run starts with the switch on
};

extern TFormMain* FormMain;
