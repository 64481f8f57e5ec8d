// A fresh temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <string>

class TempFolder {
public:
    // nameTail, in UTF-8, ends the folder's name: a folder in another script, say.
    explicit TempFolder(const std::string& nameTail = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending in the platform's separator.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Whole-file helpers for the tests; binary, no line-end translation; paths in UTF-8 as the program's.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
void MakeFolder(const std::string& path);
