// The About dialog's layout and its one handler.
#include "ui/UnitAbout.h"

#include "identity/ProductIdentity.h"
#include "ui/UnitMain.h"

TFormAbout* FormAbout = nullptr;

namespace {

ui::FormSettings AboutFormSettings()
{
    ui::FormSettings settings;
    settings.caption = "About";
    settings.clientWidth = 475;
    settings.clientHeight = 231;
    settings.placement = ui::Placement::OwnerCenter;
    return settings;
}

const ui::FontSettings kLineFont{"MS UI Gothic", 19, false};

ui::LabelSettings Line(int top) { return {{48, top}, "", kLineFont, CLR_INVALID, false, {}}; }

}  // namespace

TFormAbout::TFormAbout(ui::Application& application, TFormMain& owner)
    : form_(application, AboutFormSettings(), &owner.Form()),
      lblSoftName_(&form_.Add(Line(32))),
      lblVerNumber_(&form_.Add(Line(64))),
      lblWebsite_(&form_.Add(Line(96))),
      lblEmail_(&form_.Add(Line(128)))
{
    form_.Add(ui::FlatButtonSettings{{328, 160, 328 + 81, 160 + 30}, "OK", form_.WindowFont(), [this] { btnOKClick(); }});
}

void TFormAbout::Open()
{
    form_.SetLabelText(*lblSoftName_, ProductIdentity.DisplayName);
    form_.SetLabelText(*lblVerNumber_, ProductIdentity.VersionText);
    form_.SetLabelText(*lblWebsite_, ProductIdentity.WebsiteUrl);
    form_.SetLabelText(*lblEmail_, ProductIdentity.SupportEmail);
    form_.ShowModal();
}

void TFormAbout::btnOKClick() { form_.Close(); }
