// The settings file the INI benchmarks read: 10,000 lines in 400 sections, and the 100 reads made
// of it, spread over the whole file, some of them of keys or sections it does not have.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kIniSections = 400;
inline constexpr int kIniKeysPerSection = 23;  // with its header and an empty line: 25 lines a section

inline std::string IniSectionName(int section)
{
    char name[32];
    std::snprintf(name, sizeof name, "Section%03d", section);
    return name;
}

inline std::string IniKeyName(int key)
{
    char name[32];
    std::snprintf(name, sizeof name, "Entry%02d", key);
    return name;
}

// CR LF line ends; some lines have blanks around the "=", as hand-edited files do.
inline std::string SampleIniText()
{
    std::string text;
    char line[128];
    for (int section = 0; section < kIniSections; ++section) {
        std::snprintf(line, sizeof line, "[%s]\r\n", IniSectionName(section).c_str());
        text += line;
        for (int key = 0; key < kIniKeysPerSection; ++key) {
            const char* equals = (section + key) % 7 == 0 ? " = " : "=";
            std::snprintf(line, sizeof line, "%s%svalue %d.%d of the sample settings\r\n", IniKeyName(key).c_str(), equals,
                          section, key);
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

struct IniQuery {
    std::string section;
    std::string key;
};

// Every fourth section or so from the first to the last; one read in ten asks for a key the section
// lacks, one in twenty-five for a section the file lacks, one in five spells the section in capitals
// (section names match without regard to case, in both readers).
inline std::vector<IniQuery> SampleQueries()
{
    std::vector<IniQuery> queries;
    for (int i = 0; i < 100; ++i) {
        const int section = i * 4 + i % 4;
        std::string sectionName = i % 25 == 7 ? "NoSuchSection" + std::to_string(i) : IniSectionName(section);
        if (i % 5 == 1)
            for (char& c : sectionName) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        const std::string key = i % 10 == 3 ? "Missing" + std::to_string(i) : IniKeyName(i * 7 % kIniKeysPerSection);
        queries.push_back({sectionName, key});
    }
    return queries;
}

}  // namespace bench
