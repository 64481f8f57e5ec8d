// TFormAbout: the modal About dialog with the edition's name, version, website and support address.
#pragma once

#include "ui/win/Form.h"

namespace ui {
class Application;
}

class TFormAbout {
public:
    // owner: the main window's form, which the dialog stays above and opens centred on.
    TFormAbout(ui::Application& application, ui::Form& owner);

    // Sets the four lines afresh from the product identity, then shows the dialog modally and
    // returns when it has closed.
    void Open();

    void btnOKClick();

    ui::Form& Form() { return form_; }
    const ui::Label& lblSoftName() const { return form_.Controls().Get(lblSoftName_); }
    const ui::Label& lblVerNumber() const { return form_.Controls().Get(lblVerNumber_); }
    const ui::Label& lblWebsite() const { return form_.Controls().Get(lblWebsite_); }
    const ui::Label& lblEmail() const { return form_.Controls().Get(lblEmail_); }

private:
    ui::Form form_;
    ui::ControlId<ui::Label> lblSoftName_;
    ui::ControlId<ui::Label> lblVerNumber_;
    ui::ControlId<ui::Label> lblWebsite_;
    ui::ControlId<ui::Label> lblEmail_;
    ui::ControlId<ui::FlatButton> sbOK_;  // Enter (it has the focus) and Esc close the dialog like it
};

extern TFormAbout* FormAbout;
