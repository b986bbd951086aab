/*
 * Converts between twips and pixels and centres a window along one axis.
 */
#include "twips.h"

#include <cmath>

namespace marbrook {

int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToTwips(int pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

int CentredOffset(double free_twips) {
  // Integer division truncates toward zero: 301 gives 150, -101 gives -50.
  return static_cast<int>(std::lround(free_twips) / 2);
}

int CentredPosition(int screen_pixels, int window_pixels, double dpi) {
  // At 96 DPI, 1920 less 400 pixels leaves 22800 twips; half of that, 11400, is 760 pixels.
  return TwipsToPixels(CentredOffset(PixelsToTwips(screen_pixels, dpi) - PixelsToTwips(window_pixels, dpi)), dpi);
}

}  // namespace marbrook
