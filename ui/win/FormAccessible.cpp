// The form's elements as screen readers see them: role, name, state, location; focus, hit test,
// navigation and the default action.
#include "ui/win/FormAccessible.h"

#include <string>

#include "platform/WideText_win.h"
#include "ui/win/Application.h"
#include "ui/win/Form.h"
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

FormAccessible::FormAccessible(Form& form, IAccessible* standard, SysAllocStringLenFunction sysAllocStringLen)
    : form_(&form), standard_(standard), sysAllocStringLen_(sysAllocStringLen)
{
}

FormAccessible::~FormAccessible() { Disconnect(); }

void FormAccessible::Disconnect()
{
    form_ = nullptr;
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

int FormAccessible::ElementOf(const VARIANT& child) const
{
    if (child.vt != VT_I4) return kNoSuchChild;
    if (child.lVal == CHILDID_SELF) return kSelf;
    return child.lVal >= 1 && child.lVal <= form_->ElementCount() ? static_cast<int>(child.lVal) - 1 : kNoSuchChild;
}

// The program's texts are in the ANSI code page.
BSTR FormAccessible::Text(const platform::AnsiText& text) const
{
    const std::wstring wide = platform::WideFromAnsi(text);
    return sysAllocStringLen_(wide.data(), static_cast<UINT>(wide.size()));
}

#define CHECK_CONNECTED() \
    if (!form_) return CO_E_OBJNOTCONNECTED

HRESULT FormAccessible::get_accParent(IDispatch** parent)
{
    CHECK_CONNECTED();
    return standard_->get_accParent(parent);
}

HRESULT FormAccessible::get_accChildCount(long* count)
{
    CHECK_CONNECTED();
    if (!count) return E_POINTER;
    *count = form_->ElementCount();
    return S_OK;
}

HRESULT FormAccessible::get_accChild(VARIANT child, IDispatch** dispatch)
{
    CHECK_CONNECTED();
    if (!dispatch) return E_POINTER;
    *dispatch = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    return S_FALSE;  // the elements are simple children: the parent answers for them
}

HRESULT FormAccessible::get_accName(VARIANT child, BSTR* name)
{
    CHECK_CONNECTED();
    if (!name) return E_POINTER;
    *name = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->get_accName(child, name);
    *name = Text(form_->ElementAt(element).name);
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT FormAccessible::get_accValue(VARIANT child, BSTR* value)
{
    CHECK_CONNECTED();
    if (!value) return E_POINTER;
    *value = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    return element == kSelf ? standard_->get_accValue(child, value) : DISP_E_MEMBERNOTFOUND;
}

HRESULT FormAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    CHECK_CONNECTED();
    if (!description) return E_POINTER;
    *description = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    return element == kSelf ? standard_->get_accDescription(child, description) : S_FALSE;
}

HRESULT FormAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    CHECK_CONNECTED();
    if (!role) return E_POINTER;
    SetEmpty(role);
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->get_accRole(child, role);
    SetLong(role, form_->ElementAt(element).role == Role::PushButton ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT);
    return S_OK;
}

HRESULT FormAccessible::get_accState(VARIANT child, VARIANT* state)
{
    CHECK_CONNECTED();
    if (!state) return E_POINTER;
    SetEmpty(state);
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->get_accState(child, state);
    HWND window = form_->Handle();
    LONG flags = IsWindowVisible(window) ? 0 : STATE_SYSTEM_INVISIBLE;
    if (form_->ElementAt(element).role == Role::PushButton) {
        flags |= STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowEnabled(window)) flags |= STATE_SYSTEM_UNAVAILABLE;
        if (form_->FocusedElement() == element && GetFocus() == window) flags |= STATE_SYSTEM_FOCUSED;
    } else {
        flags |= STATE_SYSTEM_READONLY;
    }
    SetLong(state, flags);
    return S_OK;
}

HRESULT FormAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    CHECK_CONNECTED();
    if (!help) return E_POINTER;
    *help = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    return element == kSelf ? standard_->get_accHelp(child, help) : S_FALSE;
}

HRESULT FormAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic)
{
    CHECK_CONNECTED();
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->get_accHelpTopic(file, child, topic);
    if (file) *file = nullptr;
    if (topic) *topic = -1;
    return S_FALSE;
}

HRESULT FormAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    CHECK_CONNECTED();
    if (!shortcut) return E_POINTER;
    *shortcut = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    return element == kSelf ? standard_->get_accKeyboardShortcut(child, shortcut) : S_FALSE;
}

HRESULT FormAccessible::get_accFocus(VARIANT* focus)
{
    CHECK_CONNECTED();
    if (!focus) return E_POINTER;
    SetEmpty(focus);
    if (GetFocus() != form_->Handle()) return S_FALSE;
    const int element = form_->FocusedElement();
    SetLong(focus, element >= 0 ? element + 1 : CHILDID_SELF);
    return S_OK;
}

HRESULT FormAccessible::get_accSelection(VARIANT* selection)
{
    CHECK_CONNECTED();
    if (!selection) return E_POINTER;
    SetEmpty(selection);
    return S_FALSE;
}

HRESULT FormAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    CHECK_CONNECTED();
    if (!action) return E_POINTER;
    *action = nullptr;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->get_accDefaultAction(child, action);
    if (form_->ElementAt(element).role != Role::PushButton) return S_FALSE;
    *action = Text("Press");
    return *action ? S_OK : E_OUTOFMEMORY;
}

HRESULT FormAccessible::accSelect(long flags, VARIANT child)
{
    CHECK_CONNECTED();
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->accSelect(flags, child);
    if (flags != SELFLAG_TAKEFOCUS || form_->ElementAt(element).role != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
    form_->FocusElement(element);
    SetFocus(form_->Handle());
    return S_OK;
}

HRESULT FormAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    CHECK_CONNECTED();
    if (!left || !top || !width || !height) return E_POINTER;
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->accLocation(left, top, width, height, child);
    const RECT bounds = form_->ElementAt(element).bounds;
    POINT origin{bounds.left, bounds.top};
    ClientToScreen(form_->Handle(), &origin);
    *left = origin.x;
    *top = origin.y;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return S_OK;
}

HRESULT FormAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    CHECK_CONNECTED();
    if (!end) return E_POINTER;
    SetEmpty(end);
    const int element = ElementOf(start);
    if (element == kNoSuchChild) return E_INVALIDARG;
    const int count = form_->ElementCount();
    int target = kNoSuchChild;
    if (element == kSelf) {
        if (direction == NAVDIR_FIRSTCHILD && count > 0) target = 0;
        else if (direction == NAVDIR_LASTCHILD && count > 0) target = count - 1;
        else if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)
            return standard_->accNavigate(direction, start, end);
    } else if (direction == NAVDIR_NEXT && element + 1 < count) {
        target = element + 1;
    } else if (direction == NAVDIR_PREVIOUS && element > 0) {
        target = element - 1;
    }
    if (target == kNoSuchChild) return S_FALSE;
    SetLong(end, target + 1);
    return S_OK;
}

HRESULT FormAccessible::accHitTest(long x, long y, VARIANT* child)
{
    CHECK_CONNECTED();
    if (!child) return E_POINTER;
    SetEmpty(child);
    POINT point{x, y};
    ScreenToClient(form_->Handle(), &point);
    RECT client;
    GetClientRect(form_->Handle(), &client);
    if (!PtInRect(&client, point)) return standard_->accHitTest(x, y, child);
    const int element = form_->ElementAt(point);
    SetLong(child, element >= 0 ? element + 1 : CHILDID_SELF);
    return S_OK;
}

HRESULT FormAccessible::accDoDefaultAction(VARIANT child)
{
    CHECK_CONNECTED();
    const int element = ElementOf(child);
    if (element == kNoSuchChild) return E_INVALIDARG;
    if (element == kSelf) return standard_->accDoDefaultAction(child);
    if (form_->ElementAt(element).role != Role::PushButton) return DISP_E_MEMBERNOTFOUND;
    form_->ActivateElement(element);
    return S_OK;
}

HRESULT FormAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT FormAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

#undef CHECK_CONNECTED

// Answers a screen reader's WM_GETOBJECT for the client area with this form's object; oleacc is
// loaded at the first such request.
LRESULT Form::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    const LONG object = static_cast<LONG>(static_cast<DWORD>(lParam));
    // A form that is going makes no new object: it could not release it.
    Oleacc* oleacc = object == OBJID_CLIENT && !destroyedByOwner_ ? application_.Accessibility() : nullptr;
    if (!oleacc) return DefWindowProcA(window_, WM_GETOBJECT, wParam, lParam);
    if (!accessible_) {
        IAccessible* standard = nullptr;
        if (FAILED(oleacc->createStdAccessibleObject(window_, OBJID_CLIENT, kIidAccessible,
                                                     reinterpret_cast<void**>(&standard))))
            return DefWindowProcA(window_, WM_GETOBJECT, wParam, lParam);
        accessible_.Reset(new FormAccessible(*this, standard, oleacc->sysAllocStringLen));
    }
    return oleacc->lresultFromObject(kIidAccessible, wParam, accessible_.Get());
}

}  // namespace ui
