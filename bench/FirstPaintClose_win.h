// Ends a start-up benchmark once its window is on the screen: hooks of the calling thread see the
// first WM_PAINT of a visible top-level window handled and post WM_CLOSE to that window, which the
// message loop reaches once the paint is done. So a run lasts from the process start to its window
// shown and painted, then closes as if the user closed it at once.
#pragma once

namespace bench {

// Also prints "PEAK<tab>bytes", the process's peak working set, to standard output as it ends.
void CloseWindowAfterFirstPaint();

}  // namespace bench
