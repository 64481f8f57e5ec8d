// Win32 implementation of platform::FileTurns over a named mutex: the system gives a mutex up when
// its owner ends, and the next waiter learns of that (WAIT_ABANDONED) and owns it.
#include "platform/FileTurn.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/WideText_win.h"

namespace platform {

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

// File names compare as their invariant upper case, as the file system compares them.
std::wstring UpperCase(const std::wstring& text)
{
    if (text.empty()) return text;
    std::wstring upper(text.size(), L'\0');
    const int length = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                                    upper.data(), static_cast<int>(upper.size()));
    return length == static_cast<int>(text.size()) ? upper : text;
}

// A path may be longer than an object's name, so the name holds a hash of it (64-bit FNV-1a over its
// UTF-16 units): two files sharing one would only share their turns.
std::wstring MutexName(const Utf8Path& path)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (const wchar_t unit : UpperCase(FullPath(Wide(path)))) {
        hash ^= static_cast<uint16_t>(unit);
        hash *= 0x100000001b3u;
    }
    std::wstring name = L"Local\\PrivacySwitch.FileTurn.";
    for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace

FileTurns::FileTurns(const Utf8Path& path) : path_(path), handle_(-1)
{
    // A name that another program took for another kind of object gives no mutex: no turns then.
    if (HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(path).c_str())) handle_ = reinterpret_cast<intptr_t>(mutex);
}

FileTurns::FileTurns(FileTurns&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) { other.handle_ = -1; }

FileTurns& FileTurns::operator=(FileTurns&& other) noexcept
{
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

FileTurns::~FileTurns() { Close(); }

void FileTurns::Close()
{
    if (handle_ != -1) CloseHandle(AsHandle(handle_));
    handle_ = -1;
}

FileTurn::FileTurn(const FileTurns& turns, uint32_t waitMilliseconds)
{
    if (turns.handle_ == -1) {
        taken_ = true;
        return;
    }
    switch (WaitForSingleObject(AsHandle(turns.handle_), waitMilliseconds)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its owner ended in its turn
        held_ = turns.handle_;
        taken_ = true;
        break;
    default:  // WAIT_TIMEOUT, or WAIT_FAILED: no turn
        break;
    }
}

FileTurn::~FileTurn()
{
    if (held_ == -1) return;
    // Only a mutex that this thread does not own refuses, and this thread took it. Were it refused
    // all the same, nothing is left to do here: the system gives it up when the process ends.
    [[maybe_unused]] const BOOL released = ReleaseMutex(AsHandle(held_));
}

}  // namespace platform
