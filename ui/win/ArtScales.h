// The scales a picture resource is stored at, shared by the resource script and the picture control:
// its 1x resource, then one every IDB_SCALE_STEP further.
#pragma once

#define IDB_SCALE_STEP 100

#ifndef RC_INVOKED
namespace ui {
constexpr int kArtScaleStep = IDB_SCALE_STEP;
constexpr int kArtScaleCount = 4;
constexpr int kArtScaleDpi[kArtScaleCount] = {96, 120, 144, 192};  // 1x, 1.25x, 1.5x, 2x
}  // namespace ui
#endif
