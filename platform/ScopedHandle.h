// The one shape of every holder of a handle: the modules of the DLL loader, and the GDI objects,
// windows and events of the window layer. It names no Windows type, so it needs no Windows header.
#pragma once

#include <utility>

namespace platform {

// A handle, null for none, that the function Free releases. Move-only: a moved-from holder holds
// nothing, and a holder given another handle frees the one it held. Release lets go of the handle
// without freeing it (one that the system has freed already, say).
template <typename Handle, auto Free>
class ScopedHandle {
public:
    explicit ScopedHandle(Handle handle = nullptr) : handle_(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Reset(); }

    void Reset(Handle handle = nullptr)
    {
        if (handle_) Free(handle_);
        handle_ = handle;
    }
    Handle Get() const { return handle_; }
    Handle Release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_;
};

}  // namespace platform
