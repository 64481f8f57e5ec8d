// A fresh temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

class TempFolder {
public:
    // nameTail, in UTF-8, ends the folder's name: a folder in another script, say.
    explicit TempFolder(const std::string& nameTail = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending in the platform's separator.
    const platform::Utf8Path& Path() const { return path_; }
    platform::Utf8Path File(std::string_view name) const { return path_.Plus(name); }

private:
    platform::Utf8Path path_;
};

namespace platform {

// GoogleTest shows a path in a failed check as its text.
inline void PrintTo(const Utf8Path& path, std::ostream* out) { *out << '"' << path.Utf8() << '"'; }

}  // namespace platform

// Whole-file helpers for the tests; binary, no line-end translation; paths in UTF-8 as the program's.
std::string ReadFileBytes(const platform::Utf8Path& path);
void WriteFileBytes(const platform::Utf8Path& path, const std::string& bytes);
bool PathExists(const platform::Utf8Path& path);
void MakeFolder(const platform::Utf8Path& path);
