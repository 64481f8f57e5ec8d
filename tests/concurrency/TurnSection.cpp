// What the log-turn tests do to the copies' section of turns on a run log, under the program's own
// name for it and its own layout (platform/FileTurnShared_win.h).
// Usage: TurnSection FILE MODE [SECONDS]
//   reused SECONDS: makes the turns on FILE as a copy does, then names as their holder a copy that
//     ended and whose process id Windows has given to this process since: this process's id with
//     another creation time. Keeps them for SECONDS.
//   squat-open SECONDS, squat-deny SECONDS: makes the section first, as another account would: owned
//     by LocalSystem, its DACL open to everyone (squat-open) or denying everyone (squat-deny, an empty
//     DACL), and names itself the holder, alive, never giving the turn back. Keeps it for SECONDS.
//   show: prints the holder word and the count of turns taken ("HOLDER TAKEN", decimal), or "none"
//     and the error when the section cannot be opened.
// FILE.planted appears once a holder is planted.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileTurn.h"
#include "platform/FileTurnShared_win.h"
#include "platform/ScopedHandle.h"

namespace {

using ScopedKernelHandle = platform::ScopedHandle<HANDLE, &CloseHandle>;

int Usage()
{
    std::fputs("usage: TurnSection FILE reused|squat-open|squat-deny SECONDS | TurnSection FILE show\n", stderr);
    return 64;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "TurnSection: %s: error %lu\n", what, GetLastError());
    return 1;
}

FILETIME CreationTime()
{
    FILETIME created{}, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return created;
}

void MarkPlanted(const std::string& file)
{
    HANDLE marker =
        CreateFileA((file + ".planted").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
}

// A view of the section under the program's name for FILE, opened (or made, with security) here.
struct View {
    ScopedKernelHandle section;
    platform::SharedTurn* shared = nullptr;
    ~View()
    {
        if (shared) UnmapViewOfFile(shared);
    }
    bool Map()
    {
        shared = static_cast<platform::SharedTurn*>(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
        return shared != nullptr;
    }
};

int Reused(const std::string& file, const std::wstring& name, DWORD seconds)
{
    const platform::FileTurns turns{platform::Utf8Path(file)};
    View view;
    view.section.Reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str()));
    if (!view.section.Get() || !view.Map()) return Fail("cannot open the copies' section");
    FILETIME created = CreationTime();
    created.dwLowDateTime += 1;  // 100 ns earlier or later: another process under the same id
    view.shared->holder = platform::HolderName(GetCurrentProcessId(), created);
    MarkPlanted(file);
    Sleep(seconds * 1000);
    return 0;
}

int Squat(const std::string& file, const std::wstring& name, bool deny, DWORD seconds)
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system)) return Fail("no SID");
    ACL empty;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(&empty, sizeof(empty), ACL_REVISION) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor, system, FALSE) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, deny ? &empty : nullptr, FALSE))
        return Fail("cannot build the security descriptor");
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    View view;
    SetLastError(ERROR_SUCCESS);
    view.section.Reset(
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(platform::SharedTurn), name.c_str()));
    if (!view.section.Get()) return Fail("cannot make the section");
    if (GetLastError() == ERROR_ALREADY_EXISTS) return Fail("the section was there before");
    if (!view.Map()) return Fail("cannot map the section");
    view.shared->holder = platform::HolderName(GetCurrentProcessId(), CreationTime());
    FreeSid(system);
    MarkPlanted(file);
    Sleep(seconds * 1000);
    return 0;
}

int Show(const std::wstring& name)
{
    View view;
    view.section.Reset(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!view.section.Get()) {
        std::printf("none %lu\n", GetLastError());
        return 0;
    }
    view.shared = static_cast<platform::SharedTurn*>(MapViewOfFile(view.section.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!view.shared) return Fail("cannot map the section");
    std::printf("%lld %ld\n", static_cast<long long>(view.shared->holder), static_cast<long>(view.shared->taken));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const std::string file = argv[1], mode = argv[2];
    const std::wstring name = platform::TurnSectionName(platform::Utf8Path(file));
    if (name.empty()) return Fail("no name for the file's turns");
    if (mode == "show" && argc == 3) return Show(name);
    if (argc != 4) return Usage();
    const DWORD seconds = static_cast<DWORD>(std::atoi(argv[3]));
    if (mode == "reused") return Reused(file, name, seconds);
    if (mode == "squat-open" || mode == "squat-deny") return Squat(file, name, mode == "squat-deny", seconds);
    return Usage();
}
