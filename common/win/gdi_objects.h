#pragma once
// Owners of GDI objects and device contexts. A pen, brush, font or bitmap created for a paint is
// held by a UniqueGdiObject; SelectGuard puts the previously selected object back before the
// owner deletes it, because a GDI object still selected into a context cannot be deleted.

#include "common/win/unique_resource.h"

struct GdiObjectTraits {
    using Value = HGDIOBJ;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr; }
    static bool Close(Value v) noexcept { return DeleteObject(v) != FALSE; }
};
using UniqueGdiObject = UniqueResource<GdiObjectTraits>;

// Memory device contexts from CreateCompatibleDC, deleted with DeleteDC.
struct MemoryDcTraits {
    using Value = HDC;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr; }
    static bool Close(Value v) noexcept { return DeleteDC(v) != FALSE; }
};
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;

// Selects `object` into `dc` for the guard's lifetime and restores the previous selection.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectGuard()
    {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

    // Whether the selection took place.
    bool selected() const noexcept { return previous_ != nullptr && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// The device context of one WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class PaintDc {
public:
    explicit PaintDc(HWND window) noexcept : window_(window) { dc_ = BeginPaint(window_, &paint_); }
    ~PaintDc()
    {
        if (dc_ != nullptr) EndPaint(window_, &paint_);
    }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const noexcept { return dc_; }
    const PAINTSTRUCT& paint() const noexcept { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// A window's device context from GetDC, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};
