// TFormAbout: the modal About dialog with the edition's name, version, website and support address.
#pragma once

#include "ui/win/Form.h"

namespace ui {
class Application;
}
class TFormMain;

class TFormAbout {
public:
    TFormAbout(ui::Application& application, TFormMain& owner);

    // Sets the four lines afresh from the product identity, then shows the dialog modally and
    // returns when it has closed.
    void Open();

    void btnOKClick();

    ui::Form& Form() { return form_; }
    const ui::Label& SoftNameLabel() const { return *lblSoftName_; }
    const ui::Label& VerNumberLabel() const { return *lblVerNumber_; }
    const ui::Label& WebsiteLabel() const { return *lblWebsite_; }
    const ui::Label& EmailLabel() const { return *lblEmail_; }

private:
    ui::Form form_;
    ui::Label* lblSoftName_;
    ui::Label* lblVerNumber_;
    ui::Label* lblWebsite_;
    ui::Label* lblEmail_;
    ui::FlatButton* sbOK_;  // Enter (it has the focus) and Esc close the dialog like it
};

extern TFormAbout* FormAbout;
