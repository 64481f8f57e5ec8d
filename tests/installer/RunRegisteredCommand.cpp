// Runs a command line stored in the current user's registry exactly as Windows would, and ends with
// its exit code: what Apps & Features and the package managers do with an uninstall entry's
// UninstallString or QuietUninstallString.
//
// Usage: RunRegisteredCommand KEY VALUE [FOLDER]
//   KEY: a key under HKEY_CURRENT_USER; VALUE: the name of a string value in it; FOLDER: the working
//   folder the command starts in, as from a console open there (else this program's own).
// A command line passed through wine would be quoted again wherever it holds a blank; this one
// reaches CreateProcess as it is stored. Exit codes of its own: 120 no such value, 121 the command
// could not start.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNoValue = 120;
constexpr int kNotStarted = 121;

bool ReadString(const wchar_t* key, const wchar_t* value, std::wstring& text)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return false;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes) != ERROR_SUCCESS) return false;
    text = buffer.data();
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: RunRegisteredCommand KEY VALUE [FOLDER]\n");
        return kNoValue;
    }
    std::wstring command;
    if (!ReadString(argv[1], argv[2], command)) {
        std::fprintf(stderr, "RunRegisteredCommand: no string value %ls in HKCU\\%ls\n", argv[2], argv[1]);
        return kNoValue;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcess may write into the command line, so it gets a copy of its own.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    const wchar_t* folder = argc == 4 ? argv[3] : nullptr;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        std::fprintf(stderr, "RunRegisteredCommand: cannot start %ls (error %lu)\n", command.c_str(), GetLastError());
        return kNotStarted;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = kNotStarted;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
