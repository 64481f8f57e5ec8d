// What a screen reader reads from the real forms through MSAA: each control's role, name and state,
// the name change of the switch, hit testing and the default action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <oleacc.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../a11y/AccessibleTree.h"
#include "WindowsFixture.h"
#include "ui/win/FormAccessible.h"

namespace {

std::vector<std::string> Lines(const AccessibleTree& tree)
{
    std::vector<std::string> lines;
    for (const AccessibleNode& child : tree.children) lines.push_back(Describe(child));
    return lines;
}

// Records the name-change events raised for one window while it lives.
class NameChanges {
public:
    explicit NameChanges(HWND window)
    {
        Target() = window;
        Events().clear();
        hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &Record, 0, 0, WINEVENT_OUTOFCONTEXT);
    }
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;
    ~NameChanges() { UnhookWinEvent(hook_); }
    bool Hooked() const { return hook_ != nullptr; }

    // The child ids named so far; out-of-context events arrive through the message queue.
    std::vector<long> Children() const
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        return Events();
    }

private:
    static HWND& Target()
    {
        static HWND window;
        return window;
    }
    static std::vector<long>& Events()
    {
        static std::vector<long> events;
        return events;
    }
    static void CALLBACK Record(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
    {
        if (window == Target() && object == OBJID_CLIENT) Events().push_back(child);
    }
    HWINEVENTHOOK hook_;
};

BSTR WINAPI AllocationFailing(const OLECHAR*, UINT) { throw std::bad_alloc(); }
BSTR WINAPI AllocationThrowingAnotherError(const OLECHAR*, UINT) { throw std::runtime_error("no text"); }

}  // namespace

using AccessibleTest = WindowsFixture;

// An error met while answering a screen reader never unwinds into oleacc or the reader, which would
// end the program: the call answers E_OUTOFMEMORY for a failed allocation, E_FAIL for any other.
TEST_F(AccessibleTest, ErrorWhileAnsweringBecomesTheCallsFailure)
{
    formMain->Form().Show();
    struct Case {
        const char* error;
        ui::SysAllocStringLenFunction allocate;
        HRESULT expected;
    };
    const Case cases[] = {{"out of memory", &AllocationFailing, E_OUTOFMEMORY},
                          {"another error", &AllocationThrowingAnotherError, E_FAIL}};
    for (const Case& c : cases) {
        ui::ScopedComPtr<ui::FormAccessible> object(new ui::FormAccessible(formMain->Form().Controls(), nullptr, c.allocate));
        VARIANT tile{};
        tile.vt = VT_I4;
        tile.lVal = 1;
        BSTR name = nullptr, action = nullptr;
        HRESULT named = S_OK, described = S_OK;
        EXPECT_NO_THROW(named = object->get_accName(tile, &name)) << c.error;
        EXPECT_NO_THROW(described = object->get_accDefaultAction(tile, &action)) << c.error;
        EXPECT_EQ(named, c.expected) << c.error;
        EXPECT_EQ(described, c.expected) << c.error;
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(action, nullptr);
    }
}

TEST_F(AccessibleTest, MainWindowShowsItsTilesAsPushButtonsAndTheStatusAsText)
{
    formMain->Form().Show();
    const AccessibleTree tree = ReadAccessibleTree(MainWindow());
    ASSERT_TRUE(tree.found);
    EXPECT_EQ(RoleText(tree.client.role), "client");
    EXPECT_EQ(tree.client.name, "Quenlar Pro");
    EXPECT_THAT(Lines(tree), ::testing::ElementsAre("1|push button|Switch: Hide (work)|focused,focusable|0,0,129,129",
                                                    "2|push button|Browser|focusable|128,0,128,128",
                                                    "3|push button|Website|focusable|384,0,128,128",
                                                    "4|push button|About|focusable|512,0,128,128",
                                                    ::testing::StartsWith("5|text|You IP : |read-only|216,168,"),
                                                    ::testing::StartsWith("6|text|Hide (work)|read-only|264,160,")));
    const RECT status = formMain->lblIp().Bounds();
    EXPECT_EQ(tree.children[5].bounds.right, status.right) << "the text's location is the label's";
    EXPECT_EQ(tree.focusedChild, 1);
}

TEST_F(AccessibleTest, SwitchNameFollowsTheStateAndEachFlipIsAnnounced)
{
    formMain->Form().Show();
    NameChanges changes(MainWindow());
    ASSERT_TRUE(changes.Hooked());
    changes.Children();  // what showing the window raised
    Click(MainWindow(), 60, 30);
    const AccessibleTree tree = ReadAccessibleTree(MainWindow());
    ASSERT_EQ(tree.children.size(), 6u);
    EXPECT_EQ(tree.children[0].name, "Switch: Public");
    EXPECT_EQ(tree.children[5].name, "Public");
    EXPECT_THAT(changes.Children(), ::testing::UnorderedElementsAre(6, 1)) << "the status line and the switch";
}

TEST_F(AccessibleTest, HitTestAnswersWhatAClickThereReaches)
{
    formMain->Form().Show();
    struct Case {
        POINT point;
        long child;
    };
    const Case cases[] = {
        {{30, 78}, 1},    // "Click here" on the work tile belongs to the tile
        {{128, 60}, 2},   // the browser tile lies over the work tile's right column
        {{64, 128}, 1},   // the work tile's bottom row
        {{300, 60}, 0},   // the empty frame: the client area itself
        {{100, 400}, 0},  // the banner
        {{270, 165}, 6},  // the status line
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(MainWindow(), c.point), c.child) << c.point.x << "," << c.point.y;
}

TEST_F(AccessibleTest, DefaultActionPressesTheTile)
{
    formMain->Form().Show();
    ASSERT_TRUE(DoDefaultAction(MainWindow(), 1));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(Status(), "Public");
    EXPECT_FALSE(DoDefaultAction(MainWindow(), 6)) << "a text has no action";
}

TEST_F(AccessibleTest, AboutDialogReadsAsItsLinesAndOkWhileTheMainWindowIsUnavailable)
{
    formMain->Form().Show();
    std::vector<std::string> about, main;
    WhileModal([&] {
        about = Lines(ReadAccessibleTree(AboutWindow()));
        main = Lines(ReadAccessibleTree(MainWindow()));
        Key(AboutWindow(), VK_ESCAPE);
    });
    Click(MainWindow(), 570, 60);
    ASSERT_EQ(about.size(), 5u);
    EXPECT_THAT(about[0], ::testing::StartsWith("1|text|Quenlar Pro|read-only|48,32,"));
    EXPECT_THAT(about[1], ::testing::StartsWith("2|text|2.5|read-only|48,64,"));
    EXPECT_THAT(about[2], ::testing::StartsWith("3|text|https://www.example.com/|read-only|48,96,"));
    EXPECT_THAT(about[3], ::testing::StartsWith("4|text|support@example.com|read-only|48,128,"));
    EXPECT_EQ(about[4], "5|push button|OK|focused,focusable|328,160,81,30");
    ASSERT_EQ(main.size(), 6u);
    EXPECT_EQ(main[3], "4|push button|About|unavailable,focusable|512,0,128,128")
        << "the main window takes no input while the dialog is open";
}

TEST_F(AccessibleTest, ObjectOutlivingItsFormAnswersDisconnected)
{
    formMain->Form().Show();
    IAccessible* object = nullptr;
    const IID iidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, iidAccessible, reinterpret_cast<void**>(&object)));
    FormAbout = nullptr;
    formAbout.reset();
    FormMain = nullptr;
    formMain.reset();
    long count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    object->Release();
}
