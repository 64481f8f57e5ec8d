// The run log's trim in its obvious form, the reference that the streaming trim must match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runlog {

// What loading every line, keeping the newest ones and saving them with CR LF gives.
std::string NewestLinesSimple(std::string_view text, size_t keep);

}  // namespace runlog
