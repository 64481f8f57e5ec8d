// RAII holders for everything the window layer holds: GDI objects and DCs, windows, COM objects,
// and (from the platform layer) modules and the COM apartment. Each releases what it holds in its
// destructor, the way the API that made it requires.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/ScopedHandle.h"
#include "platform/SystemLibrary_win.h"

namespace ui {

using platform::ComApartment;
using platform::ScopedHandle;
using platform::ScopedModule;

// A GDI object (font, brush, pen, bitmap) that DeleteObject frees.
template <typename Handle>
using ScopedGdiObject = platform::ScopedHandle<Handle, &DeleteObject>;

using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedPen = ScopedGdiObject<HPEN>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;

// Selects an object into a DC and puts the previous one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect() { SelectObject(dc_, previous_); }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A memory DC from CreateCompatibleDC.
class ScopedMemoryDc {
public:
    explicit ScopedMemoryDc(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
    ScopedMemoryDc(const ScopedMemoryDc&) = delete;
    ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
    ~ScopedMemoryDc() { DeleteDC(dc_); }
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// A window's client DC from GetDC.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    ~ScopedWindowDc() { ReleaseDC(window_, dc_); }
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint around one WM_PAINT.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    HDC Get() const { return dc_; }
    const RECT& Area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// An icon that LoadImage made at a size of its own, which DestroyIcon frees.
using ScopedIcon = platform::ScopedHandle<HICON, &DestroyIcon>;

// A window that DestroyWindow destroys. Release lets go of one the system has destroyed already
// (WM_NCDESTROY), so that it is not destroyed twice.
using ScopedWindow = platform::ScopedHandle<HWND, &DestroyWindow>;

// A COM interface pointer that holds one reference, given up with Release.
template <typename Interface>
class ScopedComPtr {
public:
    // Takes over the reference the caller holds.
    explicit ScopedComPtr(Interface* object = nullptr) : object_(object) {}
    ScopedComPtr(ScopedComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ScopedComPtr& operator=(ScopedComPtr&& other) noexcept
    {
        if (this != &other) Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ScopedComPtr(const ScopedComPtr&) = delete;
    ScopedComPtr& operator=(const ScopedComPtr&) = delete;
    ~ScopedComPtr() { Reset(); }

    void Reset(Interface* object = nullptr)
    {
        if (object_) object_->Release();
        object_ = object;
    }
    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_;
};

}  // namespace ui
