// The main window's layout (back to front, as painted) and its handlers.
#include "ui/UnitMain.h"

#include "BuildSettings.h"
#include "identity/ProductIdentity.h"
#include "log/RunLog.h"
#include "platform/Shell.h"
#include "ui/Resources.h"
#include "ui/UnitAbout.h"
#include "ui/WindowClass.h"
#include "ui/win/Application.h"

// Builds the main window from a row of tiles over a banner and keeps the switch's state in
// HideActive_. The constructor adds the controls, hooks FormShow to the form's onShow and calls
// FormCreate itself. FormShow and imgWorkClick change the flag and then call ShowStatus, which
// writes it to the status label and the work tile's name.
TFormMain* FormMain = nullptr;

namespace {

// Turns a size into the edges a RECT holds: Area(128, 0, 129, 129) gives {128, 0, 257, 129}.
RECT Area(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

const ui::FontSettings kBoldLarge{.face = "MS Sans Serif", .characterHeight = 16, .bold = true};

}  // namespace

TFormMain::TFormMain(ui::Application& application)
    : form_(application, {.caption = "Privacy Switch",  // the edition's name replaces it before the window shows
                          .clientWidth = 641,
                          .clientHeight = 529,
                          .placement = ui::Placement::ScreenCenter,
                          .windowClass = ui::kFormWindowClass,
                          .icon = IDI_PROGRAM})
{
    const auto onWork = [this] { imgWorkClick(); };
    const auto onAbout = [this] { imgAboutClick(); };
    const auto onWebsite = [this] { imgWebsiteClick(); };
    const auto onIE = [this] { imgIEClick(); };
    ui::ControlHost& controls = form_.Controls();
    // Frames are 129 wide but start 128 apart, so neighbours share one column and five of them
    // fill the client width: 512 + 129 = 641.
    controls.Add<ui::Bevel>({.bounds = Area(0, 0, 129, 129)});
    controls.Add<ui::Bevel>({.bounds = Area(128, 0, 129, 129)});
    controls.Add<ui::Bevel>({.bounds = Area(256, 0, 129, 129)});  // the empty frame
    controls.Add<ui::Bevel>({.bounds = Area(384, 0, 129, 129)});
    controls.Add<ui::Bevel>({.bounds = Area(512, 0, 129, 129)});
    controls.Add<ui::Picture>({.bounds = Area(40, 152, 577, 345), .bitmapResource = IDB_BANNER});
    imgWork_ = controls.Add<ui::Picture>(
        {.bounds = Area(0, 0, 129, 129), .bitmapResource = IDB_WORK, .transparent = true, .name = "Switch", .onClick = onWork});
    imgAbout_ = controls.Add<ui::Picture>(
        {.bounds = Area(512, 0, 128, 128), .bitmapResource = IDB_ABOUT, .name = "About", .onClick = onAbout});
    imgWebsite_ = controls.Add<ui::Picture>(
        {.bounds = Area(384, 0, 128, 128), .bitmapResource = IDB_WEBSITE, .name = "Website", .onClick = onWebsite});
    imgIE_ = controls.Add<ui::Picture>(
        {.bounds = Area(128, 0, 128, 128), .bitmapResource = IDB_BROWSER, .name = "Browser", .onClick = onIE});
    lblYouIp_ = controls.Add<ui::Label>({.origin = {216, 168}, .text = "You IP : ", .font = form_.WindowFont()});
    lblIp_ = controls.Add<ui::Label>({.origin = {264, 160}, .font = kBoldLarge});
    // This text lies over the work tile and, added later, is found first by ControlAt, so it needs
    // the same handler or a click on it would be lost. It stays out of the reading order, so
    // ReadControlAt passes through to the tile.
    controls.Add<ui::Label>({.origin = {24, 72},
                             .text = "Click here",
                             .font = kBoldLarge,
                             .color = RGB(255, 255, 255),
                             .transparent = true,
                             .onClick = onWork});
    // Runs left to right across the tiles (0, 128, 384, 512), unlike the order in which they were
    // added.
    controls.SetReadingOrder(imgWork_, imgIE_, imgWebsite_, imgAbout_, lblYouIp_, lblIp_);
    form_.onShow = [this] { FormShow(); };
    FormCreate();
}

void TFormMain::FormCreate() { runlog::WriteLogOrReport("FormCreate"); }

void TFormMain::FormShow()
{
    runlog::WriteLogOrReport("FormShow");
    // The main form carries the task-bar button, so its caption is the task-bar title as well.
    form_.SetCaption(platform::AnsiText(ProductIdentity.DisplayName));
    // Every show turns the switch on again, whatever it was before.
    HideActive_ = true;
    ShowStatus();
}

void TFormMain::imgWorkClick()
{
    HideActive_ = !HideActive_;
    ShowStatus();
}

void TFormMain::imgIEClick() { platform::ShellOpen(build::SearchHomeUrl); }

// The query is appended as it stands, so OrderPageUrl must not already carry one.
void TFormMain::imgWebsiteClick() { platform::ShellOpen(ProductIdentity.OrderPageUrl + "?scr=FormReg"); }

void TFormMain::imgAboutClick()
{
    // While FormAbout is null the click does nothing.
    if (FormAbout) FormAbout->Open();
}

// The work tile's name carries the state, so a screen reader says what the switch is at.
void TFormMain::ShowStatus()
{
    const platform::AnsiText status = HideActive_ ? "Hide (work)" : "Public";
    form_.Controls().SetText(lblIp_, status);
    form_.Controls().SetName(imgWork_, "Switch: " + status);
}
