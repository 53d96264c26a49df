#pragma once
// An off-screen surface for one paint, so that a control that paints itself in several layers
// does not flicker.

#include <windows.h>

#include <optional>

#include "common/win/gdi_objects.h"

// Drawing goes to a memory context with the target's coordinates, and destruction copies the
// target's clip box to the target in one piece. A printer context, an empty clip box or a
// surface that cannot be made is drawn on directly.
class BufferedDC {
public:
    explicit BufferedDC(HDC target);
    ~BufferedDC();
    BufferedDC(const BufferedDC&) = delete;
    BufferedDC& operator=(const BufferedDC&) = delete;

    // The context to draw on.
    HDC get() const { return buffered_ ? memory_.get() : target_; }

private:
    HDC target_;
    RECT area_ = {};
    bool buffered_ = false;
    // Declared in this order so that they go in the reverse one: the surface is deselected before
    // it is deleted, and the context goes last.
    UniqueMemoryDc memory_;
    UniqueGdiObject surface_;
    std::optional<SelectGuard> selection_;
};
