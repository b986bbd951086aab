#pragma once

// The window is laid out in twips (1/1440 inch), so that it keeps its
// proportions at any logical DPI.

namespace marbrook {

inline constexpr int kTwipsPerInch = 1440;

// Rounded to the nearest pixel: 15 twips are one pixel at 96 DPI.
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);

// One coordinate of a centred window: the space left by the window (screen
// less window, in twips) rounded, then halved toward zero. Negative when the
// window is larger than the screen.
int CentredOffset(double free_twips);

// Where a window of `window_pixels` begins on a screen of `screen_pixels`,
// from the screen's edge, along one axis: the centred offset in twips, in
// pixels. Each toolkit measures the two; the arithmetic is this.
int CentredPosition(int screen_pixels, int window_pixels, double dpi);

}  // namespace marbrook
