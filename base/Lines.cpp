// Splitting and joining of text lines.
#include "base/Lines.h"

namespace base {

void LineSplitter::Feed(std::string_view piece)
{
    size_t start = 0;
    // The last piece ended in a CR that already closed its line, so a leading LF belongs to that
    // break: "a\r" then "\nb" gives "a" and "b". An empty piece leaves the flag for the next one.
    if (afterCr_ && !piece.empty()) {
        afterCr_ = false;
        if (piece.front() == '\n') start = 1;
    }
    for (size_t i = start; i < piece.size(); ++i) {
        if (piece[i] != '\r' && piece[i] != '\n') continue;
        current_.append(piece.substr(start, i - start));
        lines_.push_back(std::move(current_));
        // A moved-from string has no specified content, so it is cleared before reuse.
        current_.clear();
        if (piece[i] == '\r') {
            if (i + 1 == piece.size())
                afterCr_ = true;
            else if (piece[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    // Text after the last break waits here for the next piece or for Finish.
    current_.append(piece.substr(start));
}

std::vector<std::string> LineSplitter::Finish()
{
    // Only a non-empty rest counts as a line: "a\n" gives one line, "a\n\n" gives "a" and an empty
    // one.
    if (!current_.empty()) lines_.push_back(std::move(current_));
    current_.clear();
    afterCr_ = false;
    return std::move(lines_);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    LineSplitter splitter;
    splitter.Feed(text);
    return splitter.Finish();
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines)
{
    size_t size = 0;
    for (const auto& line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Copies the text between breaks a run at a time: the log's trim passes megabytes through here.
std::string WithCrLfBreaks(std::string_view text)
{
    std::string result;
    // An estimate of one added byte per 32, plus the final CR LF; a text with more lone breaks
    // only costs a reallocation.
    result.reserve(text.size() + text.size() / 32 + 2);
    for (size_t start = 0; start < text.size();) {
        const size_t at = text.find_first_of("\r\n", start);
        if (at == std::string_view::npos) {
            result.append(text.substr(start));
            result += "\r\n";
            break;
        }
        result.append(text.substr(start, at - start));
        result += "\r\n";
        // In "a\r\nb" the break is at 1 and the next run starts at 3; after a lone CR or LF it
        // starts one further on.
        start = at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
    }
    return result;
}

}  // namespace base
