// Win32 implementation of platform::FileTurns: a word in a small named section that the copies
// share, holding the process id of the copy in its turn (0 when the turn is free). A free turn is
// taken and given back with one interlocked exchange each, without a call into the system: a wait on
// a kernel object would cost a call per line, and under Wine a round trip to its server, about as
// much as the line itself. Only a copy that finds the turn taken calls the system: it sleeps between
// tries, and asks now and then whether the copy in its turn has ended.
#include "platform/FileTurn.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/WideText_win.h"

namespace platform {

namespace {

constexpr DWORD kRetryPause = 1;
// How often a waiting copy asks whether the copy in its turn still runs: each question is a few
// calls into the system.
constexpr DWORD kEndedCheckMilliseconds = 100;

// What the copies share: who holds the turn, and how many turns have been taken, so that a waiting
// copy tells a turn passed on (the copies are busy) from one held all along (a copy stopped in it).
struct SharedTurn {
    LONG holder;  // the process id of the copy in its turn, 0 when the turn is free
    LONG taken;   // counts up with every turn taken
};

volatile SharedTurn* AsShared(void* shared) { return static_cast<volatile SharedTurn*>(shared); }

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
    const int length = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), upper.data(),
                                    static_cast<int>(upper.size()));
    return length == static_cast<int>(text.size()) ? upper : text;
}

// The section's name, in the session's namespace. A path may be longer than a name, so the name
// holds a hash of it (64-bit FNV-1a over its UTF-16 units): two files sharing one would only share
// their turns.
std::wstring SectionName(const Utf8Path& path)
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

// Only a process id that names no process is an ended copy; one that the system will not open for
// us (another user's program) still runs.
bool HasEnded(LONG processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

FileTurns::FileTurns(const Utf8Path& path) : path_(path)
{
    // Made zero (a free turn) by the first copy. Its handle is kept with the view: Wine forgets a
    // section's name when its last handle closes, views or not. A name another program took for
    // another kind of object gives no section: no turns then.
    HANDLE section =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedTurn), SectionName(path).c_str());
    if (!section) return;
    shared_ = MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SharedTurn));
    if (!shared_) {
        CloseHandle(section);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(section);
}

FileTurns::FileTurns(FileTurns&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_), shared_(other.shared_)
{
    other.handle_ = -1;
    other.shared_ = nullptr;
}

FileTurns& FileTurns::operator=(FileTurns&& other) noexcept
{
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        shared_ = other.shared_;
        other.handle_ = -1;
        other.shared_ = nullptr;
    }
    return *this;
}

FileTurns::~FileTurns() { Close(); }

void FileTurns::Close()
{
    if (handle_ == -1) return;
    UnmapViewOfFile(shared_);
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
    shared_ = nullptr;
}

FileTurn::FileTurn(const FileTurns& turns, uint32_t waitMilliseconds)
{
    if (turns.handle_ == -1) {
        taken_ = true;
        return;
    }
    volatile SharedTurn* shared = AsShared(turns.shared_);
    const LONG self = static_cast<LONG>(GetCurrentProcessId());
    const auto take = [&] {
        InterlockedIncrement(&shared->taken);
        held_ = &turns;
        taken_ = true;
    };
    // The wait is bounded by how long one copy keeps the turn, not by how long the turn takes to
    // come round: many busy copies pass it on, and this copy gets it in the end.
    DWORD heldSince = GetTickCount();
    DWORD checked = heldSince - kEndedCheckMilliseconds;
    LONG seenTaken = InterlockedCompareExchange(&shared->taken, 0, 0);
    for (;;) {
        const LONG holder = InterlockedCompareExchange(&shared->holder, self, 0);
        if (holder == 0) {
            take();
            return;
        }
        // A turn this process holds already is its own; the outer holder gives it back.
        if (holder == self) {
            taken_ = true;
            return;
        }
        const DWORD now = GetTickCount();
        const LONG taken = InterlockedCompareExchange(&shared->taken, 0, 0);
        if (taken != seenTaken) {
            seenTaken = taken;
            heldSince = now;
        }
        if (now - checked >= kEndedCheckMilliseconds) {
            checked = now;
            // A copy that ended in its turn left its id behind: the next copy takes the turn over.
            if (HasEnded(holder) && InterlockedCompareExchange(&shared->holder, self, holder) == holder) {
                take();
                return;
            }
        }
        if (now - heldSince >= waitMilliseconds) return;
        Sleep(kRetryPause);
    }
}

FileTurn::~FileTurn()
{
    if (held_) InterlockedCompareExchange(&AsShared(held_->shared_)->holder, 0, static_cast<LONG>(GetCurrentProcessId()));
}

}  // namespace platform
