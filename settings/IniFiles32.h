// TIniFile32: one INI settings file held as its lines, loaded once, saved whole on every write.
//
// Sections match without regard to letter case, keys with it; a header is found by name only when
// the whole line is the bracketed name; there is no comment syntax; an empty value reads as missing;
// a new section is appended after an empty line. Errors raise platform::FileError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextEncoding.h"

class TIniFile32 {
public:
    // Loads the file when it exists (a folder of that name does not count); a missing file gives no lines.
    explicit TIniFile32(platform::Utf8Path fileName);
    TIniFile32(const TIniFile32&) = delete;
    TIniFile32& operator=(const TIniFile32&) = delete;
    ~TIniFile32() = default;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Each write changes the lines, then rewrites the whole file at once, also when nothing changed.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);

    const std::vector<std::string>& Lines() const { return Lines_; }

private:
    std::optional<size_t> FindSection(const std::string& section) const;
    void LoadLines();
    void SaveLines() const;

    const platform::Utf8Path FileName_;
    std::vector<std::string> Lines_;
};
