// Text lines as the program reads and writes them: breaks at CR LF, lone LF or lone CR; written with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// The lines of a text that arrives in pieces, so that a file is split without holding all of its
// bytes at once; a CR LF may fall across two pieces. A break at the very end adds no empty line.
class LineSplitter {
public:
    void Feed(std::string_view piece);
    std::vector<std::string> Finish();

private:
    std::vector<std::string> lines_;
    std::string current_;
    bool afterCr_ = false;  // a LF right after a CR closes no further line
};

// The same on a whole text.
std::vector<std::string> SplitLines(std::string_view text);

// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// The same as JoinLinesCrLf(SplitLines(text)), without building the list.
std::string WithCrLfBreaks(std::string_view text);

}  // namespace base
