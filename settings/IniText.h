// The INI dialect's rules on single lines and whole texts, as pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Lines.h"

namespace settings {

// Removes every character of code 0 to 32 from both ends.
std::string_view TrimText(std::string_view text);

// A file's lines from its text, which arrives in pieces (base::LineSplitter): a NUL ends the text.
class IniLineSplitter {
public:
    // Returns false once a NUL has ended the text; later pieces are ignored.
    bool Feed(std::string_view piece);
    std::vector<std::string> Finish() { return lines_.Finish(); }

private:
    base::LineSplitter lines_;
    bool ended_ = false;
};

// Trimmed, not empty, begins with "[" and ends with "]".
bool IsSectionHeader(std::string_view line);

// The trimmed text before the first "="; empty for a line without one, so that a bare word never
// stands for a key.
std::string_view KeyOfLine(std::string_view line);

// The trimmed text after the first "="; empty when the line has none, or the line or the asked key is
// empty. Called on a line whose key is the asked one.
std::string_view ValueOfLine(std::string_view line, std::string_view key);

// Case-insensitive (ASCII letters) comparison of a whole line with "[" + section + "]".
bool IsHeaderOf(std::string_view line, std::string_view section);

}  // namespace settings
