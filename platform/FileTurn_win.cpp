// Win32 implementation of platform::FileTurns: a word in a small named section that the copies
// share, naming the copy in its turn (0 when the turn is free). A free turn is taken and given back
// with one interlocked exchange each, without a call into the system: a wait on a kernel object would
// cost a call per line, and under Wine a round trip to its server, about as much as the line itself.
// Only a copy that finds the turn taken calls the system: it sleeps between tries, and asks now and
// then whether the copy in its turn has ended.
#include "platform/FileTurn.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileTurnShared_win.h"
#include "platform/ScopedHandle.h"
#include "platform/WideText_win.h"

namespace platform {

namespace {

using ScopedKernelHandle = ScopedHandle<HANDLE, &CloseHandle>;

constexpr DWORD kRetryPause = 1;
// How often a waiting copy asks whether the copy in its turn still runs: each question is a few
// calls into the system.
constexpr DWORD kEndedCheckMilliseconds = 100;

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

// File names compare as their invariant upper case, as the file system compares them. A name in
// ASCII (the log's always is) is upper-cased here: the locale tables' first use costs a tenth of a
// millisecond at every start under Wine, and they map ASCII letters exactly so.
std::wstring UpperCase(const std::wstring& text)
{
    if (std::all_of(text.begin(), text.end(), [](wchar_t unit) { return unit < 0x80; })) {
        std::wstring upper = text;
        for (wchar_t& unit : upper)
            if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
        return upper;
    }
    std::wstring upper(text.size(), L'\0');
    const int length = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), upper.data(),
                                    static_cast<int>(upper.size()));
    return length == static_cast<int>(text.size()) ? upper : text;
}

void AppendHex(std::wstring& text, uint64_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += L"0123456789abcdef"[(value >> shift) & 0xF];
}

// 64-bit FNV-1a over UTF-16 units: a file name may be longer than is wise in an object's name.
uint64_t Hash(const std::wstring& text)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (const wchar_t unit : text) {
        hash ^= static_cast<uint16_t>(unit);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// This user's account, which alone may use the section. One question where the system can: the
// process token's pseudo-handle (GetCurrentProcessToken, Windows 8 and later) needs no open and no
// close, and a TOKEN_USER with the longest SID there is fits the buffer. Windows 7 refuses the
// pseudo-handle: the token is opened then.
std::vector<BYTE> CurrentUser()
{
    std::vector<BYTE> user(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
    const auto readUser = [&user](HANDLE token) {
        DWORD size = 0;
        return GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size) != FALSE;
    };
    auto* const processTokenPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
    if (readUser(processTokenPseudoHandle)) return user;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const ScopedKernelHandle ownToken(token);
    if (!readUser(token)) return {};
    return user;
}

PSID SidOf(std::vector<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

// A section that someone else made first under the name (another user in the session, to keep this
// one's copies waiting, or to watch them) is used only when this user owns it: only the owner, or an
// administrator, can give an object an owner, and only this user's copies make this section.
bool OwnedBy(HANDLE section, PSID user)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(section, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS)
        return false;
    const bool owned = owner && EqualSid(owner, user);
    LocalFree(descriptor);
    return owned;
}

// This process as the shared word names it.
LONG64 OwnName()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return HolderName(GetCurrentProcessId(), created);
}

// Whether the copy the word names has ended: no process has its id any more, or the process with
// its id now is another one (created at another time), or it has ended and some handle keeps it.
bool HasEnded(LONG64 holder)
{
    const DWORD processId = HolderProcessId(holder);
    const ScopedKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
    if (!process.Get()) {
        // No process has the id (ERROR_INVALID_PARAMETER). One that we may not even ask for its times
        // is no copy: a copy runs as this user, the section grants no one else, and a process of this
        // user grants it these rights even when elevated. (Wine lets any process open any other.)
        const DWORD error = GetLastError();
        return error == ERROR_INVALID_PARAMETER || error == ERROR_ACCESS_DENIED;
    }
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return false;  // cannot tell: wait on
    if (HolderName(processId, created) != holder) return true;
    return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

}  // namespace

// The folder is named by its volume's serial number and its file id, which every spelling of it
// shares: a drive letter or a UNC path, subst, a junction or a mapped network drive (a share answers
// with its server's volume and file id). On ReFS the 64-bit id that GetFileInformationByHandle gives
// is not sure to be unique (real Windows only; the program's folder lies on NTFS or FAT in practice).
std::wstring TurnSectionName(const Utf8Path& path)
{
    const std::wstring full = FullPath(Wide(path));
    const size_t separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    // Opening a folder takes FILE_FLAG_BACKUP_SEMANTICS; the folder stays open only for the question,
    // and shares everything, so that nobody meets it open.
    HANDLE opened = CreateFileW(full.substr(0, separator + 1).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {};
    const ScopedKernelHandle folder(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(folder.Get(), &information)) return {};
    std::wstring name = L"Local\\PrivacySwitch.FileTurn.";
    AppendHex(name, information.dwVolumeSerialNumber, 8);
    name += L'.';
    AppendHex(name, (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow, 16);
    name += L'.';
    AppendHex(name, Hash(UpperCase(full.substr(separator + 1))), 16);
    return name;
}

FileTurns::FileTurns(const Utf8Path& path) : path_(path)
{
    // A folder that cannot be opened holds no log that could be written: no turns then (-1).
    const std::wstring name = TurnSectionName(path);
    std::vector<BYTE> user = CurrentUser();
    const LONG64 self = OwnName();
    if (name.empty() || user.empty() || self == 0) return;
    // Owned by this user and granting this user alone: no other account may open it, to plant a
    // holder that keeps the copies waiting or to watch them. (A section made by an elevated copy
    // bears a high integrity label, which a copy that is not elevated may not write to: that copy
    // then takes no turns. Real Windows only: Wine has no integrity levels, and runs every process
    // as one user, so that only Windows shows another account turned away.)
    const PSID sid = SidOf(user);
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    std::vector<DWORD> aclWords((aclSize + sizeof(DWORD) - 1) / sizeof(DWORD));
    ACL* acl = reinterpret_cast<ACL*>(aclWords.data());
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, SECTION_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor, sid, FALSE) || !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
        return;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    // Made zero (a free turn) by the first copy. Its handle is kept with the view: Wine forgets a
    // section's name when its last handle closes, views or not. A name another program took for
    // another kind of object, or a section that denies this user, gives no section: no turns then.
    SetLastError(ERROR_SUCCESS);
    ScopedKernelHandle section(
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(SharedTurn), name.c_str()));
    if (!section.Get()) return;
    // An existing section keeps the security it was made with, not the one asked for here.
    if (GetLastError() == ERROR_ALREADY_EXISTS && !OwnedBy(section.Get(), sid)) return;
    shared_ = MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SharedTurn));
    if (!shared_) return;
    handle_ = reinterpret_cast<intptr_t>(section.Release());
    self_ = self;
}

FileTurns::FileTurns(FileTurns&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), shared_(other.shared_), self_(other.self_), depth_(other.depth_)
{
    other.handle_ = -1;
    other.shared_ = nullptr;
    other.depth_ = 0;
}

FileTurns& FileTurns::operator=(FileTurns&& other) noexcept
{
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        shared_ = other.shared_;
        self_ = other.self_;
        depth_ = other.depth_;
        other.handle_ = -1;
        other.shared_ = nullptr;
        other.depth_ = 0;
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
    const auto take = [&] {
        ++turns.depth_;
        held_ = &turns;
        taken_ = true;
    };
    if (turns.depth_ > 0) {
        take();
        return;
    }
    volatile SharedTurn* shared = AsShared(turns.shared_);
    const LONG64 self = turns.self_;
    const auto takeCounted = [&] {
        InterlockedIncrement(&shared->taken);
        take();
    };
    // The wait is bounded by how long one copy keeps the turn, not by how long the turn takes to
    // come round: many busy copies pass it on, and this copy gets it in the end. A word that names
    // this copy while it holds no turn was left by a copy that ended, and Windows has given that
    // copy's id to this one since (or another FileTurns of this process holds it): it is waited for
    // as any other holder.
    DWORD heldSince = GetTickCount();
    DWORD checked = heldSince - kEndedCheckMilliseconds;
    LONG seenTaken = InterlockedCompareExchange(&shared->taken, 0, 0);
    for (;;) {
        const LONG64 holder = InterlockedCompareExchange64(&shared->holder, self, 0);
        if (holder == 0) {
            takeCounted();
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
            // A copy that ended in its turn left its name behind: the next copy takes the turn over.
            if (HasEnded(holder) && InterlockedCompareExchange64(&shared->holder, self, holder) == holder) {
                takeCounted();
                return;
            }
        }
        if (now - heldSince >= waitMilliseconds) return;
        Sleep(kRetryPause);
    }
}

FileTurn::~FileTurn()
{
    if (held_ && --held_->depth_ == 0) InterlockedCompareExchange64(&AsShared(held_->shared_)->holder, 0, held_->self_);
}

}  // namespace platform
