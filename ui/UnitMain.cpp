// The main window's layout (back to front, as painted) and its handlers.
#include "ui/UnitMain.h"

#include "BuildSettings.h"
#include "identity/ProductIdentity.h"
#include "log/RunLog.h"
#include "platform/Shell.h"
#include "ui/Resources.h"
#include "ui/UnitAbout.h"
#include "ui/win/Application.h"

TFormMain* FormMain = nullptr;

namespace {

ui::FormSettings MainFormSettings()
{
    ui::FormSettings settings;
    settings.caption = "Privacy Switch";  // replaced by the edition's name before the window is first shown
    settings.clientWidth = 641;
    settings.clientHeight = 529;
    settings.placement = ui::Placement::ScreenCenter;
    return settings;
}

RECT Area(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

const ui::FontSettings kBoldLarge{"MS Sans Serif", 16, true};

}  // namespace

TFormMain::TFormMain(ui::Application& application) : form_(application, MainFormSettings())
{
    const auto onWork = [this] { imgWorkClick(); };
    form_.Add(ui::BevelSettings{Area(0, 0, 129, 129)});    // Bevel1
    form_.Add(ui::BevelSettings{Area(128, 0, 129, 129)});  // Bevel2
    form_.Add(ui::BevelSettings{Area(256, 0, 129, 129)});  // Bevel4: the empty frame
    form_.Add(ui::BevelSettings{Area(384, 0, 129, 129)});  // Bevel3
    form_.Add(ui::BevelSettings{Area(512, 0, 129, 129)});  // bvl1
    form_.Add(ui::PictureSettings{Area(40, 152, 577, 345), IDB_BANNER, false, {}});  // img5
    form_.Add(ui::PictureSettings{Area(0, 0, 129, 129), IDB_WORK, true, onWork});    // imgWork
    form_.Add(ui::PictureSettings{Area(512, 0, 128, 128), IDB_ABOUT, false, [this] { imgAboutClick(); }});
    form_.Add(ui::PictureSettings{Area(384, 0, 128, 128), IDB_WEBSITE, false, [this] { imgWebsiteClick(); }});
    form_.Add(ui::PictureSettings{Area(128, 0, 128, 128), IDB_BROWSER, false, [this] { imgIEClick(); }});
    form_.Add(ui::LabelSettings{{216, 168}, "You IP : ", form_.WindowFont(), CLR_INVALID, false, {}});  // lblYouIp
    lblIp_ = &form_.Add(ui::LabelSettings{{264, 160}, "", kBoldLarge, CLR_INVALID, false, {}});
    form_.Add(ui::LabelSettings{{24, 72}, "Click here", kBoldLarge, RGB(255, 255, 255), true, onWork});  // lblWork
    form_.onShow = [this] { FormShow(); };
    FormCreate();
}

void TFormMain::FormCreate() { WriteLogOrReport("FormCreate"); }

void TFormMain::FormShow()
{
    WriteLogOrReport("FormShow");
    // The main form carries the task-bar button, so its caption is the task-bar title as well.
    form_.SetCaption(ProductIdentity.DisplayName);
    HideActive_ = true;
    ShowStatus();
}

void TFormMain::imgWorkClick()
{
    HideActive_ = !HideActive_;
    ShowStatus();
}

void TFormMain::imgIEClick() { platform::ShellOpen(build::SearchHomeUrl); }

void TFormMain::imgWebsiteClick() { platform::ShellOpen(ProductIdentity.OrderPageUrl + "?scr=FormReg"); }

void TFormMain::imgAboutClick()
{
    if (FormAbout) FormAbout->Open();
}

void TFormMain::ShowStatus() { form_.SetLabelText(*lblIp_, HideActive_ ? "Hide (work)" : "Public"); }
