// Line rules of the INI dialect: headers, keys, values, trimming and line breaks.
#include "settings/IniText.h"

#include "base/Ascii.h"

namespace settings {

namespace {

// The line rules return views into the line they are given, so a result is valid only as long as
// that text. KeyOfLine and ValueOfLine split at the same first "=", so "a=b=c" has the key "a" and
// the value "b=c". IsSectionHeader marks where a section ends, while the stricter IsHeaderOf picks
// one by name.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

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
    // The text before the NUL still counts, so it is fed even though this call returns false.
    lines_.Feed(ended_ ? piece.substr(0, nul) : piece);
    return !ended_;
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
    // The length test comes first: it keeps front, back and the substring within the line.
    return line.size() == section.size() + 2 && line.front() == '[' && line.back() == ']' &&
           base::EqualIgnoringAsciiCase(line.substr(1, section.size()), section);
}

}  // namespace settings
