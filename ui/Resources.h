// Resource identifiers shared by the resource script and the forms.
#pragma once

// Each picture is stored at four scales: its 1x resource, then one every IDB_SCALE_STEP further.
#define IDB_SCALE_STEP 100
#define IDB_WORK 101
#define IDB_BROWSER 102
#define IDB_WEBSITE 103
#define IDB_ABOUT 104
#define IDB_BANNER 105

#ifndef RC_INVOKED
namespace ui {
constexpr int kArtScaleStep = IDB_SCALE_STEP;
constexpr int kArtScaleCount = 4;
constexpr int kArtScaleDpi[kArtScaleCount] = {96, 120, 144, 192};  // 1x, 1.25x, 1.5x, 2x
}  // namespace ui
#endif
