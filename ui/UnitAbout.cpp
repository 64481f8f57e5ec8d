// The About dialog's layout and its one handler.
#include "ui/UnitAbout.h"

#include "identity/ProductIdentity.h"
#include "ui/WindowClass.h"

// Lays out a dialog of four text lines and an OK button and runs it modally. The constructor makes
// the labels without text; Open fills them from ProductIdentity on each call, before ShowModal
// blocks, and btnOKClick closes the form, which lets Open return.
TFormAbout* FormAbout = nullptr;

namespace {

const ui::FontSettings kLineFont{.face = "MS UI Gothic", .characterHeight = 19};

// Tops of 32, 64, 96 and 128 leave 13 free between lines of 19-high characters.
ui::Label::Settings Line(int top) { return {.origin = {48, top}, .font = kLineFont}; }

}  // namespace

TFormAbout::TFormAbout(ui::Application& application, ui::Form& owner)
    : form_(application,
            {.caption = "About",
             .clientWidth = 475,
             .clientHeight = 231,
             .placement = ui::Placement::OwnerCenter,
             .escapeCloses = true,
             .windowClass = ui::kFormWindowClass},
            &owner),
      lblSoftName_(form_.Controls().Add<ui::Label>(Line(32))),
      lblVerNumber_(form_.Controls().Add<ui::Label>(Line(64))),
      lblWebsite_(form_.Controls().Add<ui::Label>(Line(96))),
      lblEmail_(form_.Controls().Add<ui::Label>(Line(128))),
      sbOK_(form_.Controls().Add<ui::FlatButton>(
          {.bounds = {328, 160, 328 + 81, 160 + 30}, .caption = "OK", .font = form_.WindowFont(), .onClick = [this] {
               // The handler holds this, so the object must keep its address while form_ can still
               // call it.
               btnOKClick();
           }}))
{
    // Each id must already name an added control, or SetReadingOrder throws.
    form_.Controls().SetReadingOrder(lblSoftName_, lblVerNumber_, lblWebsite_, lblEmail_, sbOK_);
}

void TFormAbout::Open()
{
    ui::ControlHost& controls = form_.Controls();
    controls.SetText(lblSoftName_, platform::AnsiText(ProductIdentity.DisplayName));
    controls.SetText(lblVerNumber_, platform::AnsiText(ProductIdentity.VersionText));
    controls.SetText(lblWebsite_, platform::AnsiText(ProductIdentity.WebsiteUrl));
    controls.SetText(lblEmail_, platform::AnsiText(ProductIdentity.SupportEmail));
    form_.ShowModal();
}

void TFormAbout::btnOKClick() { form_.Close(); }
