#pragma once
// Places and sizes are kept in twips: 1440 to the inch, 15 to a device-independent pixel.
// Qt scales pixels for HiDPI screens.

#include <cmath>

namespace zarvo::twips {

constexpr int perPixel = 15;
inline int px(int twips) { return static_cast<int>(std::lround(twips / double(perPixel))); }
inline int fromPx(int pixels) { return pixels * perPixel; }

} // namespace zarvo::twips
