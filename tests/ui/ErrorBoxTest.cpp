// The error box: shown in UTF-16, seen also after a quit request, and the one barrier of the window
// procedure that turns an escaping error into such a box.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/WideText_win.h"
#include "ui/win/Application.h"
#include "ui/win/ErrorBox.h"
#include "ui/win/Form.h"

namespace {

// The text of every error box that appeared, each closed with its OK button from a thread timer.
std::vector<std::wstring>& BoxesSeen()
{
    static std::vector<std::wstring> seen;
    return seen;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM text)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Static") != 0) return TRUE;
    wchar_t buffer[512] = {};
    if (GetWindowTextW(child, buffer, 512) > 0) *reinterpret_cast<std::wstring*>(text) = buffer;
    return TRUE;
}

BOOL CALLBACK CloseErrorBox(HWND window, LPARAM)
{
    wchar_t className[16] = {}, title[16] = {};
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, title, 16);
    if (!IsWindowVisible(window) || lstrcmpW(className, L"#32770") != 0 || lstrcmpW(title, L"Error") != 0) return TRUE;
    std::wstring text;
    EnumChildWindows(window, &CollectStaticText, reinterpret_cast<LPARAM>(&text));
    BoxesSeen().push_back(text);
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK CloseBoxesOnTimer(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &CloseErrorBox, 0); }

}  // namespace

// Of external linkage, as the base of the tests' own classes.
class ErrorBoxTest : public ::testing::Test {
protected:
    ErrorBoxTest() { BoxesSeen().clear(); }
    ~ErrorBoxTest() override
    {
        KillTimer(nullptr, timer_);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }

    UINT_PTR timer_ = SetTimer(nullptr, 0, 20, &CloseBoxesOnTimer);
};

TEST_F(ErrorBoxTest, ShowsTheTrueNameAndIsSeenAfterAQuitRequest)
{
    const std::string text = "Cannot create file \"C:\\\xC5\x81ukasz \xE5\xB7\xA5\xE5\x85\xB7\\record.log\". Access denied.";
    PostQuitMessage(3);  // what the unlisted edition asks before later steps may fail
    ui::ShowErrorBox(nullptr, text);
    ASSERT_EQ(BoxesSeen().size(), 1u) << "the box closed unseen";
    EXPECT_EQ(BoxesSeen()[0], platform::Wide(text));
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request was lost";
    EXPECT_EQ(quit.wParam, 3u);
}

TEST_F(ErrorBoxTest, AnErrorEscapingAMessageHandlerGivesOneBoxAndTheWindowGoesOn)
{
    ui::Application application(GetModuleHandleW(nullptr));
    ui::FormSettings settings;
    settings.caption = "Barrier";
    settings.clientWidth = 200;
    settings.clientHeight = 100;
    ui::Form form(application, settings);
    int clicks = 0;
    form.Controls().Add<ui::FlatButton>({{10, 10, 110, 40}, "Throw", {}, [&clicks] {
                                             ++clicks;
                                             throw std::runtime_error("handler failed");
                                         }});
    const LPARAM inside = MAKELPARAM(20, 20);
    for (int click = 0; click < 2; ++click) {
        SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
        SendMessageW(form.Handle(), WM_LBUTTONUP, 0, inside);
    }
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(BoxesSeen().size(), 2u);
    EXPECT_EQ(BoxesSeen()[0], L"handler failed");
    EXPECT_TRUE(IsWindow(form.Handle()));
}
