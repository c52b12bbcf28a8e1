#include <algorithm>
#include <cmath>

#include "config/app_context.h"

namespace lumeno::config {

// A cream page on an ink-blue rounded tile, with three ruled lines: drawn in code so the build
// needs no image files for it.
WindowIcon draw_window_icon() {
  WindowIcon icon{};
  constexpr double kRadius = 7.0;
  constexpr double kSide = kIconSide;
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      double dx = std::max({kRadius - cx, cx - (kSide - kRadius), 0.0});
      double dy = std::max({kRadius - cy, cy - (kSide - kRadius), 0.0});
      double coverage = std::clamp(kRadius + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      std::uint8_t r = 0x23, g = 0x35, b = 0x5E;
      bool page = x >= 9 && x < 23 && y >= 6 && y < 26;
      bool rule = page && x >= 11 && x < 21 && (y == 11 || y == 15 || y == 19);
      if (page) r = 0xF6, g = 0xF0, b = 0xE1;
      if (rule) r = 0x8A, g = 0x93, b = 0xA8;
      std::size_t i = static_cast<std::size_t>(y * kIconSide + x) * 4;
      icon[i] = r;
      icon[i + 1] = g;
      icon[i + 2] = b;
      icon[i + 3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return icon;
}

}  // namespace lumeno::config
