// Line rules of the INI dialect: headers, keys, values, trimming and line breaks.
#include "settings/IniText.h"

namespace settings {

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace

std::string_view TrimText(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

bool IniLineSplitter::Feed(std::string_view piece)
{
    if (ended_) return false;
    const size_t nul = piece.find('\0');
    ended_ = nul != std::string_view::npos;
    if (ended_) piece = piece.substr(0, nul);
    size_t start = 0;
    if (afterCr_ && !piece.empty()) {
        afterCr_ = false;
        if (piece.front() == '\n') start = 1;
    }
    for (size_t i = start; i < piece.size(); ++i) {
        if (piece[i] != '\r' && piece[i] != '\n') continue;
        current_.append(piece.substr(start, i - start));
        lines_.push_back(std::move(current_));
        current_.clear();
        if (piece[i] == '\r') {
            if (i + 1 == piece.size()) afterCr_ = true;
            else if (piece[i + 1] == '\n') ++i;
        }
        start = i + 1;
    }
    current_.append(piece.substr(start));
    return !ended_;
}

std::vector<std::string> IniLineSplitter::Finish()
{
    if (!current_.empty()) lines_.push_back(std::move(current_));
    current_.clear();
    return std::move(lines_);
}

bool IsSectionHeader(std::string_view line)
{
    const std::string_view trimmed = TrimText(line);
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

std::string_view KeyOfLine(std::string_view line)
{
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : TrimText(line.substr(0, equals));
}

std::string_view ValueOfLine(std::string_view line, std::string_view key)
{
    if (line.empty() || key.empty()) return {};
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return TrimText(line.substr(equals + 1));
}

bool IsHeaderOf(std::string_view line, std::string_view section)
{
    return line.size() == section.size() + 2 && line.front() == '[' && line.back() == ']' &&
           EqualIgnoringCase(line.substr(1, section.size()), section);
}

}  // namespace settings
