// Text lines as the program reads and writes them: breaks at CR LF, lone LF or lone CR; written with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// A break at the very end of the text adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// The same as JoinLinesCrLf(SplitLines(text)), without building the list.
std::string WithCrLfBreaks(std::string_view text);

}  // namespace base
