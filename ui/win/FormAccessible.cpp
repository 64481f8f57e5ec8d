// The form's controls as screen readers see them: role, name, state, location; focus, hit test,
// navigation and the default action.
#include "ui/win/FormAccessible.h"

#include <new>
#include <string>

#include "platform/WideText_win.h"
#include "ui/win/ControlHost.h"
#include "ui/win/Oleacc.h"

namespace ui {

namespace {

void SetLong(VARIANT* variant, LONG value)
{
    variant->vt = VT_I4;
    variant->lVal = value;
}

void SetEmpty(VARIANT* variant) { variant->vt = VT_EMPTY; }

}  // namespace

FormAccessible::FormAccessible(ControlHost& controls, IAccessible* standard, SysAllocStringLenFunction sysAllocStringLen)
    : controls_(&controls), standard_(standard), sysAllocStringLen_(sysAllocStringLen)
{
}

FormAccessible::~FormAccessible() { Disconnect(); }

void FormAccessible::Disconnect()
{
    controls_ = nullptr;
    standard_.Reset();
}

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
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT FormAccessible::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT FormAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT FormAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT FormAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

int FormAccessible::PositionOf(const VARIANT& child) const
{
    if (child.vt != VT_I4) return kNoSuchChild;
    if (child.lVal == CHILDID_SELF) return kSelf;
    return child.lVal >= 1 && child.lVal <= controls_->ReadingCount() ? static_cast<int>(child.lVal) - 1 : kNoSuchChild;
}

// The program's texts are in the ANSI code page.
BSTR FormAccessible::Text(const platform::AnsiText& text) const
{
    const std::wstring wide = platform::WideFromAnsi(text);
    return sysAllocStringLen_(wide.data(), static_cast<UINT>(wide.size()));
}

// The one exception barrier at the COM boundary, as the window procedure has its own: an exception
// that unwound into oleacc's or the screen reader's frames would end the program.
template <typename Body>
HRESULT FormAccessible::Answer(Body&& body) const noexcept
{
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
        *count = controls_->ReadingCount();
        return S_OK;
    });
}

HRESULT FormAccessible::get_accChild(VARIANT child, IDispatch** dispatch)
{
    return Answer([&]() -> HRESULT {
        if (!dispatch) return E_POINTER;
        *dispatch = nullptr;
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        return S_FALSE;  // the controls are simple children: the parent answers for them
    });
}

HRESULT FormAccessible::get_accName(VARIANT child, BSTR* name)
{
    return Answer([&]() -> HRESULT {
        if (!name) return E_POINTER;
        *name = nullptr;
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->get_accName(child, name);
        *name = Text(controls_->NameAt(position));
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT FormAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return Answer([&]() -> HRESULT {
        if (!value) return E_POINTER;
        *value = nullptr;
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        return position == kSelf ? standard_->get_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
    });
}

HRESULT FormAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return Answer([&]() -> HRESULT {
        if (!description) return E_POINTER;
        *description = nullptr;
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        return position == kSelf ? standard_->get_accDescription(child, description) : S_FALSE;
    });
}

HRESULT FormAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    return Answer([&]() -> HRESULT {
        if (!role) return E_POINTER;
        SetEmpty(role);
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->get_accRole(child, role);
        SetLong(role, controls_->RoleAt(position) == Role::PushButton ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT);
        return S_OK;
    });
}

HRESULT FormAccessible::get_accState(VARIANT child, VARIANT* state)
{
    return Answer([&]() -> HRESULT {
        if (!state) return E_POINTER;
        SetEmpty(state);
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->get_accState(child, state);
        HWND window = controls_->Window();
        LONG flags = IsWindowVisible(window) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (controls_->RoleAt(position) == Role::PushButton) {
            flags |= STATE_SYSTEM_FOCUSABLE;
            if (!IsWindowEnabled(window)) flags |= STATE_SYSTEM_UNAVAILABLE;
            if (controls_->FocusedPosition() == position && GetFocus() == window) flags |= STATE_SYSTEM_FOCUSED;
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
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        return position == kSelf ? standard_->get_accHelp(child, help) : S_FALSE;
    });
}

HRESULT FormAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic)
{
    return Answer([&]() -> HRESULT {
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->get_accHelpTopic(file, child, topic);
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
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        return position == kSelf ? standard_->get_accKeyboardShortcut(child, shortcut) : S_FALSE;
    });
}

HRESULT FormAccessible::get_accFocus(VARIANT* focus)
{
    return Answer([&]() -> HRESULT {
        if (!focus) return E_POINTER;
        SetEmpty(focus);
        if (GetFocus() != controls_->Window()) return S_FALSE;
        const int position = controls_->FocusedPosition();
        SetLong(focus, position >= 0 ? position + 1 : CHILDID_SELF);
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
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->get_accDefaultAction(child, action);
        if (controls_->RoleAt(position) != Role::PushButton) return S_FALSE;
        *action = Text("Press");
        return *action ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT FormAccessible::accSelect(long flags, VARIANT child)
{
    return Answer([&]() -> HRESULT {
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->accSelect(flags, child);
        if (flags != SELFLAG_TAKEFOCUS || controls_->RoleAt(position) != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
        controls_->Focus(position);
        SetFocus(controls_->Window());
        return S_OK;
    });
}

HRESULT FormAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    return Answer([&]() -> HRESULT {
        if (!left || !top || !width || !height) return E_POINTER;
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->accLocation(left, top, width, height, child);
        const RECT bounds = controls_->BoundsAt(position);
        POINT origin{bounds.left, bounds.top};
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
        const int position = PositionOf(start);
        if (position == kNoSuchChild) return E_INVALIDARG;
        const int count = controls_->ReadingCount();
        int target = kNoSuchChild;
        if (position == kSelf) {
            if (direction == NAVDIR_FIRSTCHILD && count > 0)
                target = 0;
            else if (direction == NAVDIR_LASTCHILD && count > 0)
                target = count - 1;
            else if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)
                return standard_->accNavigate(direction, start, end);
        } else if (direction == NAVDIR_NEXT && position + 1 < count) {
            target = position + 1;
        } else if (direction == NAVDIR_PREVIOUS && position > 0) {
            target = position - 1;
        }
        if (target == kNoSuchChild) return S_FALSE;
        SetLong(end, target + 1);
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
        if (!PtInRect(&client, point)) return standard_->accHitTest(x, y, child);
        const int position = controls_->PositionAt(point);
        SetLong(child, position >= 0 ? position + 1 : CHILDID_SELF);
        return S_OK;
    });
}

HRESULT FormAccessible::accDoDefaultAction(VARIANT child)
{
    return Answer([&]() -> HRESULT {
        const int position = PositionOf(child);
        if (position == kNoSuchChild) return E_INVALIDARG;
        if (position == kSelf) return standard_->accDoDefaultAction(child);
        if (controls_->RoleAt(position) != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
        controls_->ClickLater(position);
        return S_OK;
    });
}

HRESULT FormAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT FormAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace ui
