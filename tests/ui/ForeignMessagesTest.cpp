// Messages that any program on the desktop can send or post to the forms' windows, with parameters
// the forms did not make: the program goes on and nothing is clicked.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "ui/win/ScopedWin.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

void DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Indices that name no control of a form's reading order, as another program may post them: those
// of the form's other controls (the main window's "Click here" label has a click of its own), those
// past its last control (no form has 64), and from 2^32 up, which are a read control's index when
// cut to 32 bits.
std::vector<WPARAM> ForeignIndices(const ui::ControlHost& controls)
{
    const auto read = controls.ReadingOrder();
    const auto isRead = [&](WPARAM index) { return std::ranges::find(read, ui::ControlIndex{index}) != read.end(); };
    std::vector<WPARAM> indices{0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (WPARAM index = 0; index < 64; ++index)
        if (!isRead(index)) indices.push_back(index);
    if (sizeof(WPARAM) > 4) {
        const auto high = static_cast<WPARAM>(1) << (sizeof(WPARAM) > 4 ? 32 : 0);
        for (const ui::ControlIndex control : read) indices.push_back(high + static_cast<WPARAM>(control));
        indices.push_back(~static_cast<WPARAM>(0));
    }
    return indices;
}

// The texts of the error boxes this thread shows while it lives, each closed from a thread timer.
class ErrorBoxesShown {
public:
    ErrorBoxesShown() : timer_(SetTimer(nullptr, 0, 20, &CloseBoxes)) { Texts().clear(); }
    ErrorBoxesShown(const ErrorBoxesShown&) = delete;
    ErrorBoxesShown& operator=(const ErrorBoxesShown&) = delete;
    ~ErrorBoxesShown() { KillTimer(nullptr, timer_); }
    bool Watching() const { return timer_ != 0; }
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static BOOL CALLBACK CloseBox(HWND window, LPARAM)
    {
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        char text[256] = {};
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // the box's message line
        Texts().push_back(text);
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    static void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &CloseBox, 0); }

    UINT_PTR timer_;
};

}  // namespace

using ForeignMessagesTest = WindowsFixture;

// WM_PRINTCLIENT names the device context to paint into: one that is no device context of this
// process (another program's, a stale one, any number) is not painted into, and raises nothing.
TEST_F(ForeignMessagesTest, PrintIntoWhatIsNoDeviceContextOfOursDoesNothing)
{
    formMain->Form().Show();
    ui::ScopedBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
    HDC deleted = CreateCompatibleDC(nullptr);
    ASSERT_NE(deleted, nullptr);
    DeleteDC(deleted);
    struct Case {
        const char* handle;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"none", 0},
        {"a made-up number", 0x5A5A5A5A},
        {"a device context deleted already", reinterpret_cast<WPARAM>(deleted)},
        {"a brush", reinterpret_cast<WPARAM>(brush.Get())},
    };
    ErrorBoxesShown boxes;
    ASSERT_TRUE(boxes.Watching());
    for (const Case& c : cases) {
        ErrorBoxesShown::Texts().clear();
        SendMessageA(MainWindow(), WM_PRINTCLIENT, c.wParam, PRF_CLIENT);
        EXPECT_TRUE(ErrorBoxesShown::Texts().empty())
            << c.handle << ": " << (ErrorBoxesShown::Texts().empty() ? "" : ErrorBoxesShown::Texts()[0]);
    }
    const RECT blank{300, 505, 301, 506};  // below the banner
    EXPECT_EQ(PrintedPixels(MainWindow(), blank)[0], GetSysColor(COLOR_WINDOW)) << "a device context of its own is painted";
}

TEST_F(ForeignMessagesTest, PostedClicksNamingNoControlOfTheReadingOrderClickNothing)
{
    formMain->Form().Show();
    const ui::ControlHost& main = formMain->Form().Controls();
    for (const UINT message : {UINT(WM_APP + 1), main.ClickMessage()}) {
        for (const WPARAM index : ForeignIndices(main)) {
            PostMessageA(MainWindow(), message, index, 0);
            DispatchWaitingMessages();
            EXPECT_EQ(Status(), "Hide (work)") << "message " << message << ", index " << index;
        }
    }
    bool stillOpen = true;
    WhileModal([&] {
        const ui::ControlHost& about = formAbout->Form().Controls();
        for (const UINT message : {UINT(WM_APP + 1), about.ClickMessage()}) {
            for (const WPARAM index : ForeignIndices(about)) {
                PostMessageA(AboutWindow(), message, index, 0);
                DispatchWaitingMessages();
                stillOpen = stillOpen && IsWindowVisible(AboutWindow());
            }
        }
        Key(AboutWindow(), VK_ESCAPE);
    });
    EXPECT_TRUE(stillOpen) << "the About dialog's OK was clicked";
}

namespace {

// Sends WM_GETOBJECT to a window from inside its destruction, as an in-process event hook may, and
// keeps what the answer's object says of itself.
class GetObjectWhileDestroyed {
public:
    explicit GetObjectWhileDestroyed(HWND window)
    {
        State() = {window, false, 0, S_OK};
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &OnMessage, nullptr, GetCurrentThreadId());
    }
    GetObjectWhileDestroyed(const GetObjectWhileDestroyed&) = delete;
    GetObjectWhileDestroyed& operator=(const GetObjectWhileDestroyed&) = delete;
    ~GetObjectWhileDestroyed() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }

    struct Answer {
        HWND window;
        bool asked;
        LRESULT result;      // the answer to WM_GETOBJECT: 0 for none
        HRESULT childCount;  // what the answer's object said when asked for its children
    };
    static Answer& State()
    {
        static Answer answer;
        return answer;
    }

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        Answer& answer = State();
        if (code == HC_ACTION && sent->hwnd == answer.window && sent->message == WM_DESTROY && !answer.asked) {
            answer.asked = true;
            answer.result = SendMessageA(sent->hwnd, WM_GETOBJECT, 0xFFFFFFFF, static_cast<LPARAM>(OBJID_CLIENT));
            IAccessible* object = nullptr;
            const IID iidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
            if (answer.result > 0 &&
                SUCCEEDED(ObjectFromLresult(answer.result, iidAccessible, 0, reinterpret_cast<void**>(&object)))) {
                long count = 0;
                answer.childCount = object->get_accChildCount(&count);
                object->Release();
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook_;
};

}  // namespace

// The form's own object was made by an earlier request and released by its reader.
TEST_F(ForeignMessagesTest, ObjectAskedForDuringTheDestructionIsDisconnectedOrNone)
{
    formMain->Form().Show();
    IAccessible* object = nullptr;
    const IID iidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, iidAccessible, reinterpret_cast<void**>(&object)));
    object->Release();
    GetObjectWhileDestroyed hook(MainWindow());
    ASSERT_TRUE(hook.Hooked());
    FormAbout = nullptr;
    formAbout.reset();
    FormMain = nullptr;
    formMain.reset();
    // Whether an object the form has let go of is still alive depends on who else holds it; it is
    // never to be handed out again.
    const auto& answer = GetObjectWhileDestroyed::State();
    ASSERT_TRUE(answer.asked);
    EXPECT_EQ(answer.result, 0) << "the form handed out its released object; asked for its children, it answered 0x" << std::hex
                                << answer.childCount;
}

// The system's own messages with parameters that no system sends: no pointer is followed that is
// not there, no layout is made at a dpi no screen has, and the form stays bound to its window.
TEST_F(ForeignMessagesTest, SystemMessagesWithParametersOfNoUseAreIgnored)
{
    formMain->Form().Show();
    const int dpi = formMain->Form().Dpi();
    RECT before;
    GetWindowRect(MainWindow(), &before);
    RECT suggested = before;
    OffsetRect(&suggested, 10, 10);
    CREATESTRUCTA unrelated{};  // a creation that is not this window's
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"dpi change without its rectangle", WM_DPICHANGED, MAKEWPARAM(144, 144), 0},
        {"dpi change to 0 dpi", WM_DPICHANGED, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(&suggested)},
        {"dpi change to 65535 dpi", WM_DPICHANGED, MAKEWPARAM(0xFFFF, 0xFFFF), reinterpret_cast<LPARAM>(&suggested)},
        {"scaled size without its size", WM_GETDPISCALEDSIZE, 144, 0},
        {"a second creation", WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&unrelated)},
    };
    for (const Case& c : cases) {
        SendMessageA(MainWindow(), c.message, c.wParam, c.lParam);
        RECT after;
        GetWindowRect(MainWindow(), &after);
        EXPECT_TRUE(EqualRect(&before, &after)) << c.name;
        EXPECT_EQ(formMain->Form().Dpi(), dpi) << c.name;
        Click(MainWindow(), 60, 30);
        EXPECT_EQ(Status(), "Public") << c.name << ": the form no longer answers its window";
        Click(MainWindow(), 60, 30);
    }
}
