// POSIX implementation of platform::FileTurns for the native build: an flock on the file's folder,
// which the system gives up when its owner ends.
#include "platform/FileTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

std::string FolderOf(const Utf8Path& path)
{
    const std::string& utf8 = path.Utf8();
    const size_t slash = utf8.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : utf8.substr(0, slash);
}

}  // namespace

FileTurns::FileTurns(const Utf8Path& path)
    : path_(path), handle_(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // A folder that cannot be opened holds no file either: no turns then (-1).
}

FileTurns::FileTurns(FileTurns&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_), depth_(other.depth_)
{
    other.handle_ = -1;
    other.depth_ = 0;
}

FileTurns& FileTurns::operator=(FileTurns&& other) noexcept
{
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        depth_ = other.depth_;
        other.handle_ = -1;
        other.depth_ = 0;
    }
    return *this;
}

FileTurns::~FileTurns() { Close(); }

void FileTurns::Close()
{
    if (handle_ != -1) close(static_cast<int>(handle_));
    handle_ = -1;
}

FileTurn::FileTurn(const FileTurns& turns, uint32_t waitMilliseconds)
{
    if (turns.handle_ == -1) {
        taken_ = true;
        return;
    }
    // A nested turn: an flock taken again would be a no-op, but given back it would end the outer one.
    if (turns.depth_ > 0) {
        ++turns.depth_;
        held_ = &turns;
        taken_ = true;
        return;
    }
    // flock has no time-out of its own: the turn is asked for again every millisecond.
    const int folder = static_cast<int>(turns.handle_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (flock(folder, LOCK_EX | LOCK_NB) == 0) {
            ++turns.depth_;
            held_ = &turns;
            taken_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FileTurn::~FileTurn()
{
    if (held_ && --held_->depth_ == 0) flock(static_cast<int>(held_->handle_), LOCK_UN);
}

}  // namespace platform
