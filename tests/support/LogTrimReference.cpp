// NewestLinesSimple over the program's own line rules.
#include "tests/support/LogTrimReference.h"

#include <vector>

#include "base/Lines.h"

namespace runlog {

std::string NewestLinesSimple(std::string_view text, size_t keep)
{
    std::vector<std::string> lines = base::SplitLines(text);
    if (lines.size() > keep) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keep));
    return base::JoinLinesCrLf(lines);
}

}  // namespace runlog
