// The form's controls as screen readers see them: role, name, state, location; focus, hit test,
// navigation and the default action.
#include "ui/win/FormAccessible.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>

#include "platform/WideText_win.h"
#include "ui/win/ControlHost.h"
#include "ui/win/Oleacc.h"

namespace ui {

namespace {

// Answers a screen reader's COM calls about a form's client area, with one object for the form and
// all its controls. A call names its subject by child id: CHILDID_SELF is the form and mostly goes
// on to oleacc's standard object, while ids from 1 count through the ControlHost's reading order
// and are answered from the host. The calls that need the host or the standard object run their
// body inside Answer, which refuses them once Disconnect has cut the object off. References alone
// decide the object's lifetime, so it can outlast the form, which must disconnect it before its
// controls go.
void SetLong(VARIANT* variant, LONG value)
{
    variant->vt = VT_I4;
    variant->lVal = value;
}

void SetEmpty(VARIANT* variant) { variant->vt = VT_EMPTY; }

// The type is checked before the value, since lVal means nothing in a VARIANT of another type.
// Such a VARIANT is neither the form nor a control, and most calls answer it with E_INVALIDARG.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

}  // namespace

// The controls are borrowed from the form. The reference to the standard object is handed over:
// Form::OnGetObject does not release it after this.
FormAccessible::FormAccessible(ControlHost& controls, IAccessible* standard, SysAllocStringLenFunction sysAllocStringLen)
    : controls_(&controls), standard_(standard), sysAllocStringLen_(sysAllocStringLen)
{
}

FormAccessible::~FormAccessible() { Disconnect(); }

// Form's destructor calls this while its window and controls still exist; the object's own
// destructor calls it again, which then finds nothing left to drop. The standard object is let go
// here and not at the last Release, whose time the screen reader decides.
void FormAccessible::Disconnect()
{
    controls_ = nullptr;
    standard_.Reset();
}

// The three interfaces share one pointer, as COM identity requires for IUnknown. This and the
// reference counting stay outside Answer, so a client can still release a disconnected object.
HRESULT FormAccessible::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIidAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FormAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG FormAccessible::Release()
{
    // The count is kept in a local because the object may be deleted before the return.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT FormAccessible::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    // No type information is offered, which matches the E_NOTIMPL of the three IDispatch calls
    // below: clients must use the IAccessible methods directly.
    return S_OK;
}

HRESULT FormAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT FormAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT FormAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

// The inverse of ControlOfChild: in a reading order of C, A, B, control A is at index 1 and has
// child id 2. A control that is not read yields CHILDID_SELF, so callers must be ready for the
// form itself as the answer.
LONG FormAccessible::ChildIdOf(const ControlHost& controls, ControlIndex control)
{
    const std::span<const ControlIndex> reading = controls.ReadingOrder();
    const auto read = std::ranges::find(reading, control);
    return read == reading.end() ? CHILDID_SELF : static_cast<LONG>(read - reading.begin()) + 1;
}

ControlIndex FormAccessible::ControlOfChild(const ControlHost& controls, LONG childId)
{
    const std::span<const ControlIndex> reading = controls.ReadingOrder();
    // Ids come from other programs. The test for less than 1 comes first, so no negative id
    // reaches the unsigned cast. With three controls, id 3 reads index 2 and id 4 gives None.
    if (childId < 1 || static_cast<size_t>(childId) > reading.size()) return ControlIndex::None;
    return reading[static_cast<size_t>(childId) - 1];
}

void FormAccessible::Announce(HWND window, DWORD event, const ControlHost& controls, ControlIndex control)
{
    const LONG child = ChildIdOf(controls, control);
    // A control without a child id is passed over, because CHILDID_SELF would announce the event
    // for the whole form. The window is null until the form has made it.
    if (window && child != CHILDID_SELF) NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

// Call this only from within Answer, which has checked controls_. CHILDID_SELF gives None here
// just like a bad id, so callers test IsSelf first.
ControlIndex FormAccessible::ControlOf(const VARIANT& child) const
{
    return child.vt == VT_I4 ? ControlOfChild(*controls_, child.lVal) : ControlIndex::None;
}

// The program's texts are in the ANSI code page.
BSTR FormAccessible::Text(const platform::AnsiText& text) const
{
    const std::wstring wide = platform::WideFromAnsi(text);
    // The length is passed along, so the copy does not depend on a terminator. A null result means
    // that the allocation failed, which callers turn into E_OUTOFMEMORY; otherwise the client owns
    // the string and frees it.
    return sysAllocStringLen_(wide.data(), static_cast<UINT>(wide.size()));
}

// The one exception barrier at the COM boundary, as the window procedure has its own: an exception
// that unwound into oleacc's or the screen reader's frames would end the program.
template <typename Body>
HRESULT FormAccessible::Answer(Body&& body) const noexcept
{
    // Tested before the body runs, so the bodies can use controls_ and standard_ without checks of
    // their own.
    if (!controls_) return CO_E_OBJNOTCONNECTED;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT FormAccessible::get_accParent(IDispatch** parent)
{
    return Answer([&]() -> HRESULT { return standard_->get_accParent(parent); });
}

HRESULT FormAccessible::get_accChildCount(long* count)
{
    return Answer([&]() -> HRESULT {
        if (!count) return E_POINTER;
        *count = static_cast<long>(controls_->ReadingOrder().size());
        return S_OK;
    });
}

HRESULT FormAccessible::get_accChild(VARIANT child, IDispatch** dispatch)
{
    return Answer([&]() -> HRESULT {
        if (!dispatch) return E_POINTER;
        *dispatch = nullptr;
        // A valid id and a bad one get different answers: S_FALSE says that the child exists but
        // has no object of its own, E_INVALIDARG that there is no such child.
        if (!IsSelf(child) && ControlOf(child) == ControlIndex::None) return E_INVALIDARG;
        return S_FALSE;  // the controls are simple children: the parent answers for them
    });
}

HRESULT FormAccessible::get_accName(VARIANT child, BSTR* name)
{
    return Answer([&]() -> HRESULT {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (IsSelf(child)) return standard_->get_accName(child, name);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        *name = Text(controls_->NameOf(control));
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT FormAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return Answer([&]() -> HRESULT {
        if (!value) return E_POINTER;
        *value = nullptr;
        if (IsSelf(child)) return standard_->get_accValue(child, value);
        // A control has no value at all, hence "member not found"; the description, help and
        // shortcut calls say S_FALSE, supported but empty.
        return ControlOf(child) == ControlIndex::None ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
    });
}

HRESULT FormAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return Answer([&]() -> HRESULT {
        if (!description) return E_POINTER;
        *description = nullptr;
        if (IsSelf(child)) return standard_->get_accDescription(child, description);
        return ControlOf(child) == ControlIndex::None ? E_INVALIDARG : S_FALSE;
    });
}

HRESULT FormAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    return Answer([&]() -> HRESULT {
        if (!role) return E_POINTER;
        SetEmpty(role);
        if (IsSelf(child)) return standard_->get_accRole(child, role);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        // Just two roles are told apart: whatever is not a push button is read as static text.
        SetLong(role, controls_->RoleOf(control) == Role::PushButton ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT);
        return S_OK;
    });
}

HRESULT FormAccessible::get_accState(VARIANT child, VARIANT* state)
{
    return Answer([&]() -> HRESULT {
        if (!state) return E_POINTER;
        SetEmpty(state);
        if (IsSelf(child)) return standard_->get_accState(child, state);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        HWND window = controls_->Window();
        // Visibility and availability are the window's, shared by all its controls. A focused
        // button in a visible, enabled window gets FOCUSABLE and FOCUSED.
        LONG flags = IsWindowVisible(window) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (controls_->RoleOf(control) == Role::PushButton) {
            flags |= STATE_SYSTEM_FOCUSABLE;
            // This is the case for the buttons of an owner while ShowModal keeps its window
            // disabled.
            if (!IsWindowEnabled(window)) flags |= STATE_SYSTEM_UNAVAILABLE;
            // Both tests are needed: the host knows which control is focused within the form,
            // GetFocus whether the form's window has the keyboard. GetFocus sees the calling
            // thread's windows only, so the call must run on the window's thread.
            if (controls_->Focused() == control && GetFocus() == window) flags |= STATE_SYSTEM_FOCUSED;
        } else {
            flags |= STATE_SYSTEM_READONLY;
        }
        SetLong(state, flags);
        return S_OK;
    });
}

HRESULT FormAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    return Answer([&]() -> HRESULT {
        if (!help) return E_POINTER;
        *help = nullptr;
        if (IsSelf(child)) return standard_->get_accHelp(child, help);
        return ControlOf(child) == ControlIndex::None ? E_INVALIDARG : S_FALSE;
    });
}

HRESULT FormAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic)
{
    return Answer([&]() -> HRESULT {
        if (IsSelf(child)) return standard_->get_accHelpTopic(file, child, topic);
        if (ControlOf(child) == ControlIndex::None) return E_INVALIDARG;
        // Unlike the out pointers of the other calls, these two may be null for a control, and
        // each is filled in only if given.
        if (file) *file = nullptr;
        if (topic) *topic = -1;
        return S_FALSE;
    });
}

HRESULT FormAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return Answer([&]() -> HRESULT {
        if (!shortcut) return E_POINTER;
        *shortcut = nullptr;
        if (IsSelf(child)) return standard_->get_accKeyboardShortcut(child, shortcut);
        return ControlOf(child) == ControlIndex::None ? E_INVALIDARG : S_FALSE;
    });
}

HRESULT FormAccessible::get_accFocus(VARIANT* focus)
{
    return Answer([&]() -> HRESULT {
        if (!focus) return E_POINTER;
        SetEmpty(focus);
        if (GetFocus() != controls_->Window()) return S_FALSE;
        // If the host's focused control is not in the reading order, this reports CHILDID_SELF:
        // the form has the focus, but none of its children.
        SetLong(focus, ChildIdOf(*controls_, controls_->Focused()));
        return S_OK;
    });
}

HRESULT FormAccessible::get_accSelection(VARIANT* selection)
{
    return Answer([&]() -> HRESULT {
        if (!selection) return E_POINTER;
        SetEmpty(selection);
        return S_FALSE;
    });
}

HRESULT FormAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return Answer([&]() -> HRESULT {
        if (!action) return E_POINTER;
        *action = nullptr;
        if (IsSelf(child)) return standard_->get_accDefaultAction(child, action);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        if (controls_->RoleOf(control) != Role::PushButton) return S_FALSE;
        *action = Text("Press");
        return *action ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT FormAccessible::accSelect(long flags, VARIANT child)
{
    return Answer([&]() -> HRESULT {
        if (IsSelf(child)) return standard_->accSelect(flags, child);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        // The flags must be exactly SELFLAG_TAKEFOCUS: combined with a selection flag it is
        // refused, as nothing here can be selected.
        if (flags != SELFLAG_TAKEFOCUS || controls_->RoleOf(control) != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
        // The control is chosen before the window takes the focus, because SetFocus sends its
        // messages at once and their handling should find the new control.
        controls_->Focus(control);
        SetFocus(controls_->Window());
        return S_OK;
    });
}

HRESULT FormAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    return Answer([&]() -> HRESULT {
        if (!left || !top || !width || !height) return E_POINTER;
        if (IsSelf(child)) return standard_->accLocation(left, top, width, height, child);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        const RECT bounds = controls_->BoundsOf(control);
        POINT origin{bounds.left, bounds.top};
        // Only the corner is converted, as the size is the same in both systems. Bounds {10, 20,
        // 85, 43} in a client area at screen point (300, 200) give left 310, top 220, width 75 and
        // height 23.
        ClientToScreen(controls_->Window(), &origin);
        *left = origin.x;
        *top = origin.y;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return S_OK;
    });
}

HRESULT FormAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    return Answer([&]() -> HRESULT {
        if (!end) return E_POINTER;
        SetEmpty(end);
        // The children in reading order: child ids 1 to the count, one apart.
        ControlIndex target = ControlIndex::None;
        // From the form, only the first and last child are found here, and other directions go to
        // the standard object. Without any controls the last id would be 0, which ControlOfChild
        // turns into None.
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD)
                target = ControlOfChild(*controls_, 1);
            else if (direction == NAVDIR_LASTCHILD)
                target = ControlOfChild(*controls_, static_cast<LONG>(controls_->ReadingOrder().size()));
            else
                return standard_->accNavigate(direction, start, end);
        } else {
            const ControlIndex from = ControlOf(start);
            if (from == ControlIndex::None) return E_INVALIDARG;
            // The ends need no test of their own: of three children, next from 3 asks for id 4 and
            // previous from 1 for id 0, and both give None. Directions such as up or left leave
            // the target at None too, so they end in S_FALSE.
            if (direction == NAVDIR_NEXT)
                target = ControlOfChild(*controls_, ChildIdOf(*controls_, from) + 1);
            else if (direction == NAVDIR_PREVIOUS)
                target = ControlOfChild(*controls_, ChildIdOf(*controls_, from) - 1);
        }
        if (target == ControlIndex::None) return S_FALSE;
        SetLong(end, ChildIdOf(*controls_, target));
        return S_OK;
    });
}

HRESULT FormAccessible::accHitTest(long x, long y, VARIANT* child)
{
    return Answer([&]() -> HRESULT {
        if (!child) return E_POINTER;
        SetEmpty(child);
        POINT point{x, y};
        ScreenToClient(controls_->Window(), &point);
        RECT client;
        GetClientRect(controls_->Window(), &client);
        // The frame and caption are outside the client rectangle and are left to the standard
        // object.
        if (!PtInRect(&client, point)) return standard_->accHitTest(x, y, child);
        // A point in the client area with no read control under it gives CHILDID_SELF, the form
        // itself.
        SetLong(child, ChildIdOf(*controls_, controls_->ReadControlAt(point)));
        return S_OK;
    });
}

HRESULT FormAccessible::accDoDefaultAction(VARIANT child)
{
    return Answer([&]() -> HRESULT {
        if (IsSelf(child)) return standard_->accDoDefaultAction(child);
        const ControlIndex control = ControlOf(child);
        if (control == ControlIndex::None) return E_INVALIDARG;
        if (controls_->RoleOf(control) != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
        // The click is posted, not run here, so a handler that opens a modal dialog does not hold
        // the screen reader in this call until the dialog closes. S_OK therefore means asked for,
        // not done: Form::OnClickControl drops the click if the window is disabled when it
        // arrives.
        controls_->ClickLater(control);
        return S_OK;
    });
}

// Names and values cannot be set from outside. These two touch no state, so they answer the same
// before and after Disconnect.
HRESULT FormAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT FormAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace ui
