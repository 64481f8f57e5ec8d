// TIniFile32's reads and writes over its line list; file access goes through platform::File.
#include "settings/IniFiles32.h"

#include "base/Lines.h"
#include "platform/File.h"
#include "settings/IniText.h"
#include "settings/IntegerText.h"

using namespace settings;

// Reads walk the line list from a section's header to the next header and take the first line with
// the key; the integer and boolean reads are built on ReadString and share its rules. Writes
// change the same list and then replace the whole file from it. What is written back is therefore
// the content as loaded at construction plus this object's own changes, so a change made to the
// file by someone else in between is overwritten.
TIniFile32::TIniFile32(platform::Utf8Path fileName) : FileName_(std::move(fileName))
{
    if (platform::FileExists(FileName_)) LoadLines();
}

std::optional<size_t> TIniFile32::FindSection(const std::string& section) const
{
    // The first match wins: a second section of the same name is never reached.
    for (size_t i = 0; i < Lines_.size(); ++i)
        if (IsHeaderOf(Lines_[i], section)) return i;
    return std::nullopt;
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    const auto header = FindSection(section);
    if (!header) return defaultValue;
    // An indented header such as " [Other]" ends the section here, although FindSection does not
    // find it by name.
    for (size_t i = *header + 1; i < Lines_.size() && !IsSectionHeader(Lines_[i]); ++i) {
        if (KeyOfLine(Lines_[i]) != key) continue;
        const std::string_view value = ValueOfLine(Lines_[i], key);
        // The first line with the key decides even when its value is empty; a later duplicate is
        // not looked at.
        return value.empty() ? defaultValue : std::string(value);
    }
    return defaultValue;
}

int32_t TIniFile32::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    // The empty default does not convert, so a missing value and an unreadable one both end in
    // defaultValue.
    return TextToInt32(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile32::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile32::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string keyLine = key + "=" + value;
    if (const auto header = FindSection(section)) {
        size_t i = *header + 1;
        while (i < Lines_.size() && !IsSectionHeader(Lines_[i]) && KeyOfLine(Lines_[i]) != key) ++i;
        // The scan stops at the key's line, the next header or the end. A new key goes in at that
        // spot, so with "[A]", "x=1", "", "[B]" a new key of A lands after the empty line,
        // directly before "[B]".
        const bool onKeyLine = i < Lines_.size() && !IsSectionHeader(Lines_[i]);
        // With an empty key no key line is written, but a missing section is still added and the
        // file saved.
        if (!key.empty()) {
            if (onKeyLine)
                Lines_[i] = keyLine;
            else
                Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(i), keyLine);
        }
    } else {
        Lines_.emplace_back();
        Lines_.push_back("[" + section + "]");
        if (!key.empty()) Lines_.push_back(keyLine);
    }
    SaveLines();
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile32::LoadLines()
{
    // Read in pieces: a whole-file buffer of a large file would cost more than the split itself.
    constexpr size_t kPiece = size_t{64} * 1024;
    const platform::File file = platform::File::OpenShared(FileName_, platform::FileAccess::Read);
    IniLineSplitter splitter;
    for (uint64_t offset = 0;;) {
        const std::string piece = file.ReadAt(offset, kPiece);
        if (piece.empty() || !splitter.Feed(piece)) break;
        offset += piece.size();
    }
    Lines_ = splitter.Finish();
}

void TIniFile32::SaveLines() const { platform::ReplaceFileContents(FileName_, base::JoinLinesCrLf(Lines_)); }
