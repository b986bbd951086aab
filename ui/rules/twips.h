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

}  // namespace marbrook
