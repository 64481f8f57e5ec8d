// The program's manifests as Windows applies them (the test program carries the program's own
// resources): the error box shows the buttons of Common Controls 6, in the system's visual style,
// while the process's own activation context, which every start builds, names no Common Controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ui/win/ErrorBox.h"

namespace {

// The module whose window procedure a window has: "" for none (a procedure of user32's own
// classes may be a handle rather than an address).
std::wstring ProcedureModule(HWND window)
{
    const auto procedure = reinterpret_cast<const wchar_t*>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, procedure,
                            &module))
        return L"";
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring name(path, length);
    return name.substr(name.find_last_of(L'\\') + 1);
}

std::vector<std::wstring>& ButtonModules()
{
    static std::vector<std::wstring> modules;
    return modules;
}

BOOL CALLBACK NoteButton(HWND child, LPARAM)
{
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Button") == 0) ButtonModules().push_back(ProcedureModule(child));
    return TRUE;
}

BOOL CALLBACK NoteAndCloseBox(HWND window, LPARAM)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    EnumChildWindows(window, &NoteButton, 0);
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK NoteAndCloseBoxes(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &NoteAndCloseBox, 0); }

// The process's activation context: whether it (or the one active now) names Common Controls 6.
bool CommonControls6Active()
{
    ACTCTX_SECTION_KEYED_DATA redirection{};
    redirection.cbSize = sizeof redirection;
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &redirection) !=
           FALSE;
}

// RT_MANIFEST, for the wide resource calls.
LPCWSTR ManifestType() { return MAKEINTRESOURCEW(24); }

BOOL CALLBACK NoteManifest(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(ids)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

std::string ManifestText(int id)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), ManifestType());
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return text ? std::string(text, SizeofResource(nullptr, found)) : std::string();
}

}  // namespace

// The loader builds an activation context at every start from manifest 1 (the process's) and, under
// Wine, from manifest 2 (a module's own): Common Controls 6 in either would cost every start a look
// for its assembly. The box's manifest lies above the ids Windows keeps for its own (1 to 16).
TEST(Manifest, NoStartBuildsTheContextOfCommonControls6)
{
    std::vector<int> ids;
    EnumResourceNamesW(nullptr, ManifestType(), &NoteManifest, reinterpret_cast<LONG_PTR>(&ids));
    for (const int id : ids)
        EXPECT_TRUE(id == 1 || id > 16) << "a manifest under the id " << id << ", which Windows keeps for its own";
    EXPECT_NE(ManifestText(1).find("<assembly"), std::string::npos) << "no process manifest";
    EXPECT_EQ(ManifestText(1).find("Common-Controls"), std::string::npos) << "the process's manifest names Common Controls";
    EXPECT_NE(ManifestText(IDR_ERROR_BOX_MANIFEST).find("Common-Controls"), std::string::npos) << "the box's manifest";
}

TEST(Manifest, ErrorBoxAloneShowsTheButtonsOfCommonControls6)
{
    EXPECT_FALSE(CommonControls6Active()) << "the process's manifest names Common Controls 6: every start builds its context";

    ButtonModules().clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &NoteAndCloseBoxes);
    ASSERT_NE(timer, 0u);
    ui::ShowErrorBox(nullptr, "A box with one button.");
    KillTimer(nullptr, timer);
    ASSERT_EQ(ButtonModules().size(), 1u) << "the box's OK button";
    EXPECT_EQ(ButtonModules()[0], L"comctl32.dll") << "the button is not Common Controls 6's";
    EXPECT_FALSE(CommonControls6Active()) << "the box's context is still active after the box";
}
