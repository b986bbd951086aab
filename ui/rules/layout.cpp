/*
 * Computes where the window's controls go, in pixels, from a table in twips and the sizes the
 * toolkit reports as needed. LayoutScale first finds one factor by which the whole design must
 * grow for the texts to fit; LayOut then applies it to the window and every control. Labels keep
 * their reported size and are centred on their box.
 */
#include "layout.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "twips.h"

namespace marbrook::window {

const Control& ControlNamed(const char* name) {
  for (const Control& c : kControls) {
    if (std::strcmp(c.name, name) == 0) return c;
  }
  throw std::invalid_argument(name);
}

const char* Name(TextBox box) {
  switch (box) {
    case TextBox::txtIFname:
      return "txtIFname";
    case TextBox::txtOFname:
      return "txtOFname";
    case TextBox::txtTitle:
      break;
  }
  return "txtTitle";
}

// Compares addresses, so the label must be the element of kControls itself, not a copy. The
// table's order matters: a label's box is the entry right after it, and a label in last place
// throws.
const Control& BoxOfLabel(const Control& label) {
  const Control* const at = std::find_if(std::begin(kControls), std::end(kControls),
                                         [&label](const Control& c) { return &c == &label; });
  if (at == std::end(kControls) || at + 1 == std::end(kControls)) throw std::invalid_argument(label.name);
  return at[1];
}

int ScaledPixels(int twips, double scale, double dpi) { return TwipsToPixels(twips * scale, dpi); }

// Starts at 1, so the design is never shrunk, and keeps the largest ratio found. A button 600
// twips wide has 40 pixels at 96 dpi; if it needs 60, the scale becomes at least 1.5.
double LayoutScale(const std::function<Extent(const Control&)>& needed, double dpi_x, double dpi_y) {
  double scale = 1;
  const auto grow_to = [&scale](double need, double room) {
    // Without room there is no usable ratio, and zero would divide.
    if (room > 0) scale = std::max(scale, need / room);
  };
  for (const Control& c : kControls) {
    const Extent need = needed(c);
    switch (c.kind) {
      case ControlKind::kLabel: {
        // Labels size themselves; only their box can be in their way.
        grow_to(need.width, (BoxOfLabel(c).left - c.left - kLabelGap) * dpi_x / kTwipsPerInch);
        break;
      }
      case ControlKind::kButton:
        grow_to(need.width, c.width * dpi_x / kTwipsPerInch);
        grow_to(need.height, c.height * dpi_y / kTwipsPerInch);
        break;
      case ControlKind::kTextBox:
        grow_to(need.height, c.height * dpi_y / kTwipsPerInch);
        break;
    }
  }
  return scale;
}

// With a box at 40, 25 high, and a label 16 high, the top is 40 + 9 / 2 = 44.
int LabelTop(const Control& box, int label_height, double scale, double dpi_y) {
  const int top = ScaledPixels(box.top, scale, dpi_y);
  const int height = ScaledPixels(box.height, scale, dpi_y);
  return top + (height - label_height) / 2;
}

WindowLayout LayOut(const std::function<Extent(const Control&)>& needed, double dpi_x, double dpi_y) {
  WindowLayout layout;
  layout.scale = LayoutScale(needed, dpi_x, dpi_y);
  const double scale = layout.scale;
  layout.client_width = ScaledPixels(kClientWidth, scale, dpi_x);
  layout.client_height = ScaledPixels(kClientHeight, scale, dpi_y);
  // Places share their index with kControls.
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const Control& c = kControls[i];
    Place& place = layout.places[i];
    place.left = ScaledPixels(c.left, scale, dpi_x);
    if (c.kind == ControlKind::kLabel) {
      const Extent caption = needed(c);
      place.width = caption.width;
      place.height = caption.height;
      place.top = LabelTop(BoxOfLabel(c), caption.height, scale, dpi_y);
    } else {
      place.top = ScaledPixels(c.top, scale, dpi_y);
      place.width = ScaledPixels(c.width, scale, dpi_x);
      place.height = ScaledPixels(c.height, scale, dpi_y);
    }
  }
  return layout;
}

}  // namespace marbrook::window
