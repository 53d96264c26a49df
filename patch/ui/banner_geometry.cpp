#include "patch/ui/banner_geometry.h"

namespace {

// The client size in pixels at the design resolution, and the banner's place in it.
constexpr int kDesignWidth = 432;
constexpr int kDesignHeight = 283;
constexpr int kDesignLeft = 15;
constexpr int kDesignTop = 15;
constexpr int kDesignBannerWidth = 120;
constexpr int kDesignBannerHeight = 234;

}  // namespace

BannerPlacement PlaceBanner(int left, int top, int right, int bottom)
{
    const int width = right - left;
    const int height = bottom - top;
    BannerPlacement placement;
    placement.x = left + width * kDesignLeft / kDesignWidth;
    placement.y = top + height * kDesignTop / kDesignHeight;
    placement.width = width * kDesignBannerWidth / kDesignWidth;
    placement.height = height * kDesignBannerHeight / kDesignHeight;
    return placement;
}
