#include "common/ui/buffered_dc.h"

BufferedDC::BufferedDC(HDC target) : target_(target)
{
    // A printer is drawn on directly: it does not flicker, and a page-sized bitmap would not fit.
    if (target_ == nullptr || GetDeviceCaps(target_, TECHNOLOGY) == DT_RASPRINTER) return;
    if (GetClipBox(target_, &area_) == ERROR) return;
    int width = area_.right - area_.left;
    int height = area_.bottom - area_.top;
    // Nothing to copy back (an empty clip box), or no memory for the surface: the paint goes to
    // the target as it is, which only risks a flicker.
    if (width <= 0 || height <= 0) return;
    memory_.reset(CreateCompatibleDC(target_));
    surface_.reset(CreateCompatibleBitmap(target_, width, height));
    if (!memory_ || !surface_) return;
    selection_.emplace(memory_.get(), surface_.get());
    if (!selection_->selected()) return;
    // Drawing uses the target's coordinates: the surface's top-left is the clip box's.
    SetWindowOrgEx(memory_.get(), area_.left, area_.top, nullptr);
    buffered_ = true;
}

BufferedDC::~BufferedDC()
{
    if (!buffered_) return;
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, memory_.get(),
           area_.left, area_.top, SRCCOPY);
}
