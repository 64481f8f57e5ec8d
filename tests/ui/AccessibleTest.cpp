// What a screen reader reads from the real forms through MSAA: each control's role, name and state,
// the name change of the switch, hit testing and the default action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <oleacc.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../a11y/AccessibleTree.h"
#include "WindowsFixture.h"
#include "ui/win/FormAccessible.h"

namespace {

// Flattens only the direct children, in the tree's order. The client object itself is left out, so
// index 0 holds child id 1 and index 5 holds child id 6.
std::vector<std::string> Lines(const AccessibleTree& tree)
{
    std::vector<std::string> lines;
    for (const AccessibleNode& child : tree.children) lines.push_back(Describe(child));
    return lines;
}

// Records the name-change events raised for one window while it lives.
class NameChanges {
public:
    // A WinEvent callback gets no user pointer, so the watched window and the collected ids live
    // in function statics that Record can reach. Two instances alive at once would share them: the
    // second would clear the list and redirect the first. Keep to one at a time.
    explicit NameChanges(HWND window)
    {
        Target() = window;
        Events().clear();
        // Process and thread 0 hook every process on the desktop, which is why Record filters by
        // window. Out of context, the callback runs on the hooking thread while that thread
        // handles messages, so the list needs no lock.
        hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &Record, 0, 0, WINEVENT_OUTOFCONTEXT);
    }
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;
    // UnhookWinEvent has to run on the thread that set the hook, so an instance must be destroyed
    // on the thread that created it.
    ~NameChanges() { UnhookWinEvent(hook_); }
    bool Hooked() const { return hook_ != nullptr; }

    // The child ids named so far; out-of-context events arrive through the message queue.
    std::vector<long> Children() const
    {
        // Record runs only while messages are fetched, so the queue is emptied before the list is
        // read. The result is a copy of everything since construction; reading does not clear the
        // list.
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
        // OBJID_CLIENT keeps the changes of the controls inside the client area, where child is
        // the control's id. A change of the window's own title comes under another object id and
        // is dropped.
        if (window == Target() && object == OBJID_CLIENT) Events().push_back(child);
    }
    HWINEVENTHOOK hook_;
};

// Both functions take the place of the text allocator handed to FormAccessible and throw before
// any BSTR exists, so neither leaves anything to free.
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
    // The two rows tell the translations apart: std::bad_alloc must arrive as E_OUTOFMEMORY and a
    // std::runtime_error as E_FAIL. A single catch-all with one result would fail one of them.
    const Case cases[] = {{"out of memory", &AllocationFailing, E_OUTOFMEMORY},
                          {"another error", &AllocationThrowingAnotherError, E_FAIL}};
    for (const Case& c : cases) {
        // The object is built directly over the form's controls instead of being fetched through
        // the window, because only the constructor lets the test choose the allocator.
        ui::ScopedComPtr<ui::FormAccessible> object(new ui::FormAccessible(formMain->Form().Controls(), nullptr, c.allocate));
        // A simple child is addressed by a VT_I4 variant holding its id. Child 1 is the switch
        // tile, which has both a name and a default action, so both calls below need a text
        // allocated.
        VARIANT tile{};
        tile.vt = VT_I4;
        tile.lVal = 1;
        BSTR name = nullptr, action = nullptr;
        HRESULT named = S_OK, described = S_OK;
        // The assignment sits inside the macro so that an escaping exception is reported and the
        // loop goes on. The result then keeps its S_OK and fails the comparison below as well.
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
    // Each line reads id, role, name, state, then left, top, width and height. The first tile is
    // 129 wide from 0, so it ends at column 128, where the second one starts. The two texts are
    // matched only up to their position, leaving their size open.
    EXPECT_THAT(Lines(tree), ::testing::ElementsAre("1|push button|Switch: Hide (work)|focused,focusable|0,0,129,129",
                                                    "2|push button|Browser|focusable|128,0,128,128",
                                                    "3|push button|Website|focusable|384,0,128,128",
                                                    "4|push button|About|focusable|512,0,128,128",
                                                    ::testing::StartsWith("5|text|You IP : |read-only|216,168,"),
                                                    ::testing::StartsWith("6|text|Hide (work)|read-only|264,160,")));
    const RECT status = formMain->lblIp().Bounds();
    // Index 5 is child id 6, the status text. Its right edge is compared with the label's own
    // bounds because the expected line above leaves out the size.
    EXPECT_EQ(tree.children[5].bounds.right, status.right) << "the text's location is the label's";
    EXPECT_EQ(tree.focusedChild, 1);
}

TEST_F(AccessibleTest, SwitchNameFollowsTheStateAndEachFlipIsAnnounced)
{
    formMain->Form().Show();
    // The hook is set after Show, so the window has to exist and be visible before recording
    // starts.
    NameChanges changes(MainWindow());
    ASSERT_TRUE(changes.Hooked());
    changes.Children();  // what showing the window raised
    // The point 60,30 lies inside the switch tile, which covers 0 to 128 both ways, so this click
    // flips the state from "Hide (work)" to "Public".
    Click(MainWindow(), 60, 30);
    const AccessibleTree tree = ReadAccessibleTree(MainWindow());
    ASSERT_EQ(tree.children.size(), 6u);
    EXPECT_EQ(tree.children[0].name, "Switch: Public");
    EXPECT_EQ(tree.children[5].name, "Public");
    // The matcher ignores order but not number: a change announced twice, or one from a further
    // control, fails just as a missing one does.
    EXPECT_THAT(changes.Children(), ::testing::UnorderedElementsAre(6, 1)) << "the status line and the switch";
}

TEST_F(AccessibleTest, HitTestAnswersWhatAClickThereReaches)
{
    formMain->Form().Show();
    struct Case {
        POINT point;
        long child;
    };
    // Points are in client pixels and child 0 is the window itself. The tiles leave a gap: the
    // browser tile ends at column 255 and the website tile starts at 384, so 300,60 hits no child.
    // Column 128 and row 128 test the edges of the 129-pixel work tile.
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
    // The queue is emptied before the status is read, so that a press which was posted rather than
    // carried out at once has taken effect by then.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(Status(), "Public");
    EXPECT_FALSE(DoDefaultAction(MainWindow(), 6)) << "a text has no action";
}

TEST_F(AccessibleTest, AboutDialogReadsAsItsLinesAndOkWhileTheMainWindowIsUnavailable)
{
    formMain->Form().Show();
    // The trees can be read only while the dialog is open, so the callback copies them into these
    // locals and the checks follow after it has closed.
    std::vector<std::string> about, main;
    WhileModal([&] {
        about = Lines(ReadAccessibleTree(AboutWindow()));
        main = Lines(ReadAccessibleTree(MainWindow()));
        // Closing the dialog from inside the callback is what lets the click below return; without
        // it the modal loop would go on.
        Key(AboutWindow(), VK_ESCAPE);
    });
    // The callback is registered before this click on the About tile, which covers columns 512 to
    // 639, because the dialog runs within the click.
    Click(MainWindow(), 570, 60);
    // An ASSERT, since the lines below index into the vector and must not run with fewer entries.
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
    // The reference obtained here is held across the form's destruction, so the COM object
    // outlives the controls it describes.
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, iidAccessible, reinterpret_cast<void**>(&object)));
    // The global pointers are cleared before the owners destroy the forms, so code running during
    // the destruction finds null instead of a form that is going away.
    FormAbout = nullptr;
    formAbout.reset();
    FormMain = nullptr;
    formMain.reset();
    long count = 0;
    // With its form gone, the object must report the lost connection instead of touching freed
    // controls. Release has to keep working afterwards.
    EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    object->Release();
}

namespace {

// The interface id has to name the type behind the void** casts in the tests below, which is
// IAccessible; the compiler cannot check that the two agree.
const IID kAccessibleInterface = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The variant holds a plain number and owns nothing, so temporaries can be passed without
// VariantClear. An id of 0 is CHILDID_SELF, the window itself.
VARIANT ChildVariant(long id)
{
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// An answer as one comparable text: the HRESULT, then what came back ("-" for nothing).
std::string AnswerText(HRESULT result, BSTR text)
{
    // The cast to unsigned long prints failures as positive numbers: E_INVALIDARG, 0x80070057,
    // with no text gives "2147942487|-". A null text gives "-" while an empty one gives nothing,
    // so the two stay distinct.
    std::string answer = std::to_string(static_cast<unsigned long>(result)) + "|";
    if (!text) return answer + "-";
    for (const OLECHAR* c = text; *c; ++c) answer += static_cast<char>(*c);
    // The caller's BSTR is freed here, so it must not be used after the call. The loop above
    // narrows each character and therefore suits ASCII texts only.
    SysFreeString(text);
    return answer;
}

// A number gives for example "0|2", an empty variant "0|-". Any other type is reduced to its type
// number, so two different objects of the same type compare equal.
std::string AnswerText(HRESULT result, VARIANT& value)
{
    std::string answer = std::to_string(static_cast<unsigned long>(result)) + "|";
    if (value.vt == VT_I4)
        answer += std::to_string(value.lVal);
    else if (value.vt == VT_EMPTY)
        answer += "-";
    else
        answer += "type " + std::to_string(value.vt);  // an object: the standard one's neighbour
    // Releases an object the variant may hold and leaves the caller's variant empty, which is why
    // it is taken by reference.
    VariantClear(&value);
    return answer;
}

std::string HrText(HRESULT result) { return std::to_string(static_cast<unsigned long>(result)) + "|"; }

// Each query a reader makes of the main window's children, as the text of its answer.
using ReaderQuery = std::function<std::string(IAccessible&)>;

// The queries that answer a text, and the ones that answer a number or nothing.
template <typename Member>
ReaderQuery AskText(Member member, long id)
{
    // Captures by value, because the query is stored in a table and runs after this function has
    // returned. The member pointer lets one helper serve every getter with this signature.
    return [=](IAccessible& object) {
        BSTR text = nullptr;
        const HRESULT result = (object.*member)(ChildVariant(id), &text);
        return AnswerText(result, text);
    };
}

template <typename Member>
ReaderQuery AskVariant(Member member, long id)
{
    return [=](IAccessible& object) {
        VARIANT value{};
        const HRESULT result = (object.*member)(ChildVariant(id), &value);
        return AnswerText(result, value);
    };
}

ReaderQuery AskChild(long id)
{
    return [id](IAccessible& object) {
        // Starts as a non-null dummy, so "-" appears only if the call itself wrote null. The
        // pointer is compared but never followed.
        IDispatch* child = reinterpret_cast<IDispatch*>(1);
        const HRESULT result = object.get_accChild(ChildVariant(id), &child);
        return HrText(result) + (child ? "object" : "-");
    };
}

ReaderQuery AskHelpTopic(long id)
{
    return [id](IAccessible& object) {
        BSTR file = nullptr;
        // Starts at 7 to show whether the call wrote it: a tile answers "1|-|-1", while an unknown
        // child leaves the topic alone and ends in "|7".
        long topic = 7;
        const HRESULT result = object.get_accHelpTopic(&file, ChildVariant(id), &topic);
        return AnswerText(result, file) + "|" + std::to_string(topic);
    };
}

ReaderQuery AskNavigate(long direction, long from)
{
    return [=](IAccessible& object) {
        VARIANT end{};
        const HRESULT result = object.accNavigate(direction, ChildVariant(from), &end);
        return AnswerText(result, end);
    };
}

ReaderQuery AskSelect(long flags, long id)
{
    return [=](IAccessible& object) { return HrText(object.accSelect(flags, ChildVariant(id))); };
}

ReaderQuery AskLocation(long id)
{
    return [id](IAccessible& object) {
        // The position is queried but left out of the answer, since it is in screen coordinates
        // and changes with the window's place. Zeros to begin with make a refused call read "0x0".
        long left = 0, top = 0, width = 0, height = 0;
        const HRESULT result = object.accLocation(&left, &top, &width, &height, ChildVariant(id));
        return HrText(result) + std::to_string(width) + "x" + std::to_string(height);
    };
}

}  // namespace

// Every query a screen reader may make of a tile, the status line, or a child that is not there:
// the tiles and texts are simple children that the window answers for.
TEST_F(AccessibleTest, ChildrenAnswerEveryQueryOfAReader)
{
    formMain->Form().Show();
    IAccessible* object = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, kAccessibleInterface, reinterpret_cast<void**>(&object)));
    const std::string noChild = HrText(E_INVALIDARG), notFound = HrText(DISP_E_MEMBERNOTFOUND);
    struct Case {
        const char* query;
        ReaderQuery ask;
        std::string expected;
    };
    // Ids 1 to 4 are tiles, 5 and 6 texts; any other id must give E_INVALIDARG. S_FALSE with
    // nothing means a valid child that has no such property. Next and previous follow the id order
    // and stop at both ends instead of wrapping round.
    const Case cases[] = {
        {"child object of a tile", AskChild(2), HrText(S_FALSE) + "-"},
        {"child object of no child", AskChild(99), noChild + "-"},
        {"value of a tile", AskText(&IAccessible::get_accValue, 2), notFound + "-"},
        {"description of a tile", AskText(&IAccessible::get_accDescription, 2), HrText(S_FALSE) + "-"},
        {"help of the status", AskText(&IAccessible::get_accHelp, 6), HrText(S_FALSE) + "-"},
        {"help topic of a tile", AskHelpTopic(2), HrText(S_FALSE) + "-|-1"},
        {"help topic of no child", AskHelpTopic(0x7fff), noChild + "-|7"},
        {"shortcut of a tile", AskText(&IAccessible::get_accKeyboardShortcut, 3), HrText(S_FALSE) + "-"},
        {"default action of a tile", AskText(&IAccessible::get_accDefaultAction, 4), HrText(S_OK) + "Press"},
        {"default action of the status", AskText(&IAccessible::get_accDefaultAction, 6), HrText(S_FALSE) + "-"},
        {"name of no child", AskText(&IAccessible::get_accName, 7), noChild + "-"},
        {"role of no child", AskVariant(&IAccessible::get_accRole, -5), noChild + "-"},
        {"state of no child", AskVariant(&IAccessible::get_accState, 7), noChild + "-"},
        {"value of no child", AskText(&IAccessible::get_accValue, 7), noChild + "-"},
        {"description of no child", AskText(&IAccessible::get_accDescription, 7), noChild + "-"},
        {"help of no child", AskText(&IAccessible::get_accHelp, 7), noChild + "-"},
        {"shortcut of no child", AskText(&IAccessible::get_accKeyboardShortcut, 7), noChild + "-"},
        {"location of no child", AskLocation(7), noChild + "0x0"},
        {"first child", AskNavigate(NAVDIR_FIRSTCHILD, CHILDID_SELF), HrText(S_OK) + "1"},
        {"last child", AskNavigate(NAVDIR_LASTCHILD, CHILDID_SELF), HrText(S_OK) + "6"},
        {"next after the first", AskNavigate(NAVDIR_NEXT, 1), HrText(S_OK) + "2"},
        {"next after the last", AskNavigate(NAVDIR_NEXT, 6), HrText(S_FALSE) + "-"},
        {"previous before the second", AskNavigate(NAVDIR_PREVIOUS, 2), HrText(S_OK) + "1"},
        {"previous before the first", AskNavigate(NAVDIR_PREVIOUS, 1), HrText(S_FALSE) + "-"},
        {"a child's neighbour up", AskNavigate(NAVDIR_UP, 3), HrText(S_FALSE) + "-"},
        {"navigate from no child", AskNavigate(NAVDIR_NEXT, 9), noChild + "-"},
        {"select the status", AskSelect(SELFLAG_TAKEFOCUS, 6), notFound},
        {"select a tile but not for the focus", AskSelect(SELFLAG_TAKESELECTION, 3), notFound},
        {"select no child", AskSelect(SELFLAG_TAKEFOCUS, 9), noChild},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ask(*object), c.expected) << c.query;

    VARIANT selection{};
    EXPECT_EQ(object->get_accSelection(&selection), S_FALSE);
    EXPECT_EQ(selection.vt, VT_EMPTY) << "nothing is selected, only focused";
    // Starts at 9 so that the 0 expected below can only come from the call.
    UINT typeInfoCount = 9;
    EXPECT_EQ(object->GetTypeInfoCount(&typeInfoCount), S_OK);
    EXPECT_EQ(typeInfoCount, 0u) << "late binding goes through oleacc, not this object";
    EXPECT_EQ(object->put_accName(ChildVariant(1), nullptr), E_NOTIMPL);
    object->Release();
}

// Selecting a tile for the focus moves the keyboard focus there, as a reader's "focus" command does.
TEST_F(AccessibleTest, SelectingATileForTheFocusFocusesIt)
{
    formMain->Form().Show();
    IAccessible* object = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, kAccessibleInterface, reinterpret_cast<void**>(&object)));
    EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, ChildVariant(3)), S_OK);
    VARIANT focus{};
    EXPECT_EQ(object->get_accFocus(&focus), S_OK);
    // Reuses the text form to check the variant's type and value together: "0|3" needs a VT_I4
    // holding 3. The call's own result was checked above.
    EXPECT_EQ(AnswerText(S_OK, focus), HrText(S_OK) + "3");
    // The form's own idea of the focus must agree with what the accessible object reports; child 3
    // is the Website tile.
    EXPECT_EQ(Focused(formMain->Form()), "Website");
    object->Release();
}

// The window's own answers (child id 0) are the standard client object's, which knows the window.
TEST_F(AccessibleTest, TheWindowItselfAnswersAsTheStandardClientObject)
{
    formMain->Form().Show();
    IAccessible *object = nullptr, *standard = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(MainWindow(), OBJID_CLIENT, kAccessibleInterface, reinterpret_cast<void**>(&object)));
    // Builds the system's default client object for the same window, to serve as the yardstick.
    // The other pointer comes from asking the window itself.
    ASSERT_HRESULT_SUCCEEDED(
        CreateStdAccessibleObject(MainWindow(), OBJID_CLIENT, kAccessibleInterface, reinterpret_cast<void**>(&standard)));
    struct Case {
        const char* query;
        ReaderQuery ask;
    };
    // There is no expected column, because the standard object's answer to the same query is the
    // expectation. These answers may vary between systems without breaking the test.
    const Case cases[] = {
        {"value", AskText(&IAccessible::get_accValue, CHILDID_SELF)},
        {"description", AskText(&IAccessible::get_accDescription, CHILDID_SELF)},
        {"help", AskText(&IAccessible::get_accHelp, CHILDID_SELF)},
        {"help topic", AskHelpTopic(CHILDID_SELF)},
        {"shortcut", AskText(&IAccessible::get_accKeyboardShortcut, CHILDID_SELF)},
        {"default action", AskText(&IAccessible::get_accDefaultAction, CHILDID_SELF)},
        {"next window", AskNavigate(NAVDIR_NEXT, CHILDID_SELF)},
        {"select", AskSelect(SELFLAG_TAKEFOCUS, CHILDID_SELF)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ask(*object), c.ask(*standard)) << c.query;
    IDispatch *parent = nullptr, *standardParent = nullptr;
    // Only the results and the presence of a parent are compared, as two calls need not return the
    // same pointer for one parent.
    EXPECT_EQ(object->get_accParent(&parent), standard->get_accParent(&standardParent));
    EXPECT_EQ(parent != nullptr, standardParent != nullptr);
    // Each successful get_accParent hands over a reference, so both parents are released here,
    // apart from the two objects themselves.
    if (parent) parent->Release();
    if (standardParent) standardParent->Release();
    standard->Release();
    object->Release();
}
