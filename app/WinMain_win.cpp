// The program's entry: the start-up written as its list of steps.
#include <windows.h>

#include "app/StartUp.h"
#include "platform/AppFolder.h"
#include "platform/DllSearch.h"
#include "platform/UserNotices.h"
#include "ui/UnitAbout.h"
#include "ui/UnitMain.h"
#include "ui/win/Application.h"
#include "ui/win/ErrorBox.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)  // command-line arguments change nothing
{
    platform::RestrictDllSearchToSystemFolder();
    ui::Application application(instance);
    AppFolder = GetAppFolder();
    // The error box gets no owner because no window exists yet. The quit lambda holds application
    // by reference, so no copy of it may be called after application is gone.
    app::RunStartUpSequence(platform::UserNotices{[](const std::string& text) { ui::ShowErrorBox(nullptr, text); },
                                                  [&application] { application.Terminate(); }});
    // The about form is built from the main form, so this order is fixed; as locals they are
    // destroyed in reverse, both before application.
    TFormMain formMain(application);
    FormMain = &formMain;
    TFormAbout formAbout(application, formMain.Form());
    FormAbout = &formAbout;
    return application.Run();
}
