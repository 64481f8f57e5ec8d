// The INI dialect's rules on single lines and whole texts, as pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Removes every character of code 0 to 32 from both ends.
std::string_view TrimText(std::string_view text);

// A file's lines from its text, which arrives in pieces, so that a file is read without holding all
// of its bytes at once: a NUL ends the text, the rest splits as base::SplitLines does.
class IniLineSplitter {
public:
    // Returns false once a NUL has ended the text; later pieces are ignored.
    bool Feed(std::string_view piece);
    std::vector<std::string> Finish();

private:
    std::vector<std::string> lines_;
    std::string current_;
    bool afterCr_ = false;  // a LF right after a CR closes no further line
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
