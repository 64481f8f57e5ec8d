// The seam through which the start-up reaches the window layer: the error box and the quit request.
#pragma once

#include <functional>
#include <string>

struct UserNotices {
    // A modal error box (title "Error", error icon, one "OK" button); returns once it is dismissed.
    std::function<void(const std::string& text)> showError;
    // Queues the application's quit request and returns at once.
    std::function<void()> requestTermination;
};
