// The IAccessible of a form's client area: its children are the controls of the form's reading
// order (push buttons and texts), known by their child ids (ChildIdOf), read from the form's
// ControlHost alone.
// What concerns the client area itself (its name, parent, location) comes from the system's
// standard object for it.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

#include "platform/TextEncoding.h"
#include "ui/win/ControlHost.h"
#include "ui/win/Oleacc.h"
#include "ui/win/ScopedWin.h"

namespace ui {

// A COM object ends only in its last Release, so its destructor is private: no one else may
// delete it, through any type.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class FormAccessible final : public IAccessible {
public:
    // Takes over the reference to standard; starts with one reference, the form's.
    FormAccessible(ControlHost& controls, IAccessible* standard, SysAllocStringLenFunction sysAllocStringLen);
    FormAccessible(const FormAccessible&) = delete;
    FormAccessible& operator=(const FormAccessible&) = delete;

    // The form is going: every later call fails with CO_E_OBJNOTCONNECTED.
    void Disconnect();

    // A screen reader knows a control of the reading order by its child id, its position there + 1;
    // CHILDID_SELF (0) is the client area itself. ChildIdOf gives CHILDID_SELF for a control that is
    // not read; ControlOfChild gives None for an id that no control has.
    static LONG ChildIdOf(const ControlHost& controls, ControlIndex control);
    static ControlIndex ControlOfChild(const ControlHost& controls, LONG childId);
    // Tells the screen readers that listen to the window of an event on a control they read, named
    // by its child id; nothing for a control that is not read. The form's object need not exist.
    static void Announce(HWND window, DWORD event, const ControlHost& controls, ControlIndex control);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~FormAccessible();
    // Runs the body of an IAccessible method: CO_E_OBJNOTCONNECTED once the form is gone; an error
    // it raises answers E_OUTOFMEMORY (a failed allocation) or E_FAIL, and goes no further.
    template <typename Body>
    HRESULT Answer(Body&& body) const noexcept;
    // The control a child names; None for the client area itself (CHILDID_SELF) and for a child
    // that is neither.
    ControlIndex ControlOf(const VARIANT& child) const;
    BSTR Text(const platform::AnsiText& text) const;

    LONG references_ = 1;
    ControlHost* controls_;
    ScopedComPtr<IAccessible> standard_;
    SysAllocStringLenFunction sysAllocStringLen_;
};

}  // namespace ui
