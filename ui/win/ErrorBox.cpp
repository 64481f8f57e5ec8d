// The error box, in UTF-16 so that a path in any script shows as its true name.
#include "ui/win/ErrorBox.h"

#include "platform/WideText_win.h"

namespace ui {

namespace {

// Common Controls 6 while the box is up, from the executable's manifest for the box: its buttons
// then take the system's visual style. The process's own manifest names no such dependency, for
// the loader would build its activation context at every start, and the box is the program's one
// window with system controls. Without the context (it cannot be made), the box shows the classic
// buttons.
class ScopedErrorBoxContext {
public:
    ScopedErrorBoxContext() : context_(Create()), active_(context_ != INVALID_HANDLE_VALUE && ActivateActCtx(context_, &cookie_))
    {
    }
    ScopedErrorBoxContext(const ScopedErrorBoxContext&) = delete;
    ScopedErrorBoxContext& operator=(const ScopedErrorBoxContext&) = delete;
    ~ScopedErrorBoxContext()
    {
        if (active_) DeactivateActCtx(0, cookie_);
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }

private:
    static HANDLE Create()
    {
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.hModule = GetModuleHandleW(nullptr);
        request.lpResourceName = MAKEINTRESOURCEW(IDR_ERROR_BOX_MANIFEST);
        return CreateActCtxW(&request);
    }

    HANDLE context_;
    ULONG_PTR cookie_ = 0;  // declared before active_, whose initializer has ActivateActCtx fill it
    bool active_;
};

}  // namespace

void ShowErrorBox(HWND owner, const std::string& text)
{
    // A box's own message loop ends at a pending quit request and closes unseen: a failure reported
    // after the run was asked to end (the unlisted edition) would never be read. Take the request
    // out for the box and queue it again afterwards.
    MSG quit;
    const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    {
        const ScopedErrorBoxContext commonControls6;
        MessageBoxW(owner, platform::Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
    }
    if (quitPending) PostQuitMessage(static_cast<int>(quit.wParam));
}

}  // namespace ui
