#pragma once
// Where ConfirmDialog draws its banner picture: a fixed share of the client area, so that the
// picture keeps its place beside the text at every screen resolution and dialog font.

// A destination rectangle: the top-left corner and the size, in client pixels.
struct BannerPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The banner's destination in the client rectangle (left, top, right, bottom). The dialog's
// client area measures 432 x 283 pixels at the design resolution, where the banner lies unscaled
// at (15, 15) with 120 x 234 pixels; at any other size it scales with the client area (integer
// arithmetic, rounded toward zero).
BannerPlacement PlaceBanner(int left, int top, int right, int bottom);
