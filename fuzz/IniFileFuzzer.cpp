// TIniFile32 on any file, then reads and writes chosen by the input, checking what the dialect
// promises: a value written is read back, the file saved is the lines with CR LF, and loading the
// saved file again gives the same lines.
//
// Input: byte 0 holds the length of the operations block in its low six bits (bit 6: no file at
// all); the operations block follows; everything after it is the file. The block is read with
// FuzzedDataProvider; its names are either taken from the file's own sections and keys, those with
// their case changed, the program's own names, or free text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "settings/IniFiles32.h"

namespace {

// A value the dialect can never return: it would have been trimmed.
const std::string kMissing = "\x01missing\x01";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool HasBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool HasBlankEnds(std::string_view text) { return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back())); }

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string FlipCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The file's lines as the dialect reads them, worked out without the program's code: the text ends
// at a NUL; CR LF, then lone CR, become LF; a final LF ends the last line without starting another.
std::vector<std::string> ExpectedLines(std::string_view bytes)
{
    std::string text(bytes.substr(0, bytes.find('\0')));
    std::string unified;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            unified += text[i];
        }
    }
    std::vector<std::string> lines;
    if (unified.empty()) return lines;
    if (unified.back() != '\n') unified += '\n';
    size_t start = 0;
    for (size_t lf = unified.find('\n'); lf != std::string::npos; lf = unified.find('\n', start)) {
        lines.push_back(unified.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

std::string JoinedCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string ShownLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += "  " + fuzz::Shown(line) + "\n";
    return text;
}

// Section names and keys the file itself uses, then the program's own.
struct FileNames {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

FileNames NamesOf(const std::vector<std::string>& lines)
{
    FileNames names;
    for (const auto& line : lines) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            names.sections.push_back(line.substr(1, line.size() - 2));
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            std::string_view key(line.data(), equals);
            while (!key.empty() && IsBlank(key.front())) key.remove_prefix(1);
            while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
            names.keys.emplace_back(key);
        }
    }
    for (const char* section : {"Software", "Control"}) names.sections.emplace_back(section);
    for (const char* key : {"Id", "Version", "StartDebug", "SoftIdFrom", "SoftIdTo"}) names.keys.emplace_back(key);
    return names;
}

std::string PickName(FuzzedDataProvider& input, const std::vector<std::string>& known)
{
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    if (choice < 160) {
        const std::string& name = known[choice % known.size()];
        return choice < 128 ? name : FlipCase(name);
    }
    return input.ConsumeRandomLengthString(16);
}

class IniCase {
public:
    IniCase(platform::Utf8Path path, bool withFile, std::string_view fileBytes) : path_(std::move(path))
    {
        if (withFile) fuzz::WriteFileBytes(path_, fileBytes);
        ini_ = std::make_unique<TIniFile32>(path_);
        const std::vector<std::string> expected = withFile ? ExpectedLines(fileBytes) : std::vector<std::string>{};
        FUZZ_CHECK(ini_->Lines() == expected, "file " + fuzz::Shown(fileBytes) + " loads as\n" + ShownLines(ini_->Lines()) +
                                                  "expected\n" + ShownLines(expected));
        names_ = NamesOf(ini_->Lines());
    }

    void Run(FuzzedDataProvider& input)
    {
        for (int operation = 0; operation < 12 && input.remaining_bytes() > 0; ++operation) {
            const int kind = input.ConsumeIntegralInRange(0, 4);
            const std::string section = PickName(input, names_.sections);
            const std::string key = PickName(input, names_.keys);
            switch (kind) {
            case 0:
                WriteString(section, key,
                            input.ConsumeBool() ? PickName(input, names_.keys) : input.ConsumeRandomLengthString(24));
                break;
            case 1: WriteInteger(section, key, input.ConsumeIntegral<int32_t>()); break;
            case 2: ReadString(section, key); break;
            case 3: ReadInteger(section, key, input.ConsumeIntegral<int32_t>()); break;
            case 4: Reload(); break;
            }
        }
    }

private:
    // A read-back is promised for a key the dialect can find again (not empty, no "=", no blanks at its
    // ends) with a value it gives back whole (not empty, no blanks at its ends), unless the line they
    // make would itself read as a section header.
    static bool ReadsBack(const std::string& key, const std::string& value)
    {
        if (key.empty() || key.find('=') != std::string::npos || HasBlankEnds(key)) return false;
        if (value.empty() || HasBlankEnds(value)) return false;
        return !(key.front() == '[' && value.back() == ']');
    }

    std::string Context(const std::string& section, const std::string& key) const
    {
        return "section " + fuzz::Shown(section) + " key " + fuzz::Shown(key) + "; lines\n" + ShownLines(ini_->Lines());
    }

    // The reads of other sections and keys the file knows, which a write of one key must leave alone.
    struct OtherRead {
        std::string section, key, value;
    };
    std::vector<OtherRead> OtherReads(const std::string& section, const std::string& key) const
    {
        std::vector<OtherRead> reads;
        for (const auto& otherSection : names_.sections) {
            for (const auto& otherKey : names_.keys) {
                if (otherKey == key && LowerAscii(otherSection) == LowerAscii(section)) continue;
                reads.push_back({otherSection, otherKey, ini_->ReadString(otherSection, otherKey, kMissing)});
                if (reads.size() >= 24) return reads;
            }
        }
        return reads;
    }

    void CheckOtherReads(const std::vector<OtherRead>& before) const
    {
        for (const auto& read : before) {
            const std::string now = ini_->ReadString(read.section, read.key, kMissing);
            FUZZ_CHECK(now == read.value, "a write changed another key's value from " + fuzz::Shown(read.value) + " to " +
                                              fuzz::Shown(now) + "; " + Context(read.section, read.key));
        }
    }

    // Whether a line is the section's header: the whole line, its name in any letter case.
    bool HasHeader(const std::string& section) const
    {
        const std::string header = LowerAscii("[" + section + "]");
        for (const auto& line : ini_->Lines())
            if (LowerAscii(line) == header) return true;
        return false;
    }

    // A write changes one line or adds one; a section not there yet is added at the end, after an
    // empty line, with the key's line when there is a key.
    void CheckWrittenLines(const std::vector<std::string>& before, bool hadSection, const std::string& section,
                           const std::string& key, const std::string& value) const
    {
        const std::string keyLine = key + "=" + value;
        const std::vector<std::string>& after = ini_->Lines();
        const std::string context = "write of " + fuzz::Shown(keyLine) + " to section " + fuzz::Shown(section) + "; before\n" +
                                    ShownLines(before) + "after\n" + ShownLines(after);
        if (!hadSection) {
            std::vector<std::string> expected = before;
            expected.push_back("");
            expected.push_back("[" + section + "]");
            if (!key.empty()) expected.push_back(keyLine);
            FUZZ_CHECK(after == expected, context);
            return;
        }
        size_t same = 0;
        while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
        if (after.size() == before.size()) {
            // One line replaced by the key's line, or (an empty key, or the same line again) none.
            if (same < after.size()) {
                FUZZ_CHECK(after[same] == keyLine, context);
                FUZZ_CHECK(std::equal(after.begin() + same + 1, after.end(), before.begin() + same + 1), context);
            }
        } else {
            FUZZ_CHECK(after.size() == before.size() + 1 && after[same] == keyLine, context);
            FUZZ_CHECK(std::equal(after.begin() + same + 1, after.end(), before.begin() + same), context);
        }
    }

    void WriteString(const std::string& section, const std::string& key, const std::string& value)
    {
        const bool readsBack = ReadsBack(key, value);
        const auto others = readsBack ? OtherReads(section, key) : std::vector<OtherRead>{};
        const std::vector<std::string> before = ini_->Lines();
        const bool hadSection = HasHeader(section);
        ini_->WriteString(section, key, value);
        CheckWrittenLines(before, hadSection, section, key, value);
        AfterWrite();
        if (!readsBack) return;
        const std::string read = ini_->ReadString(section, key, kMissing);
        FUZZ_CHECK(read == value, "wrote " + fuzz::Shown(value) + ", read " + fuzz::Shown(read) + "; " + Context(section, key));
        CheckOtherReads(others);
    }

    void WriteInteger(const std::string& section, const std::string& key, int32_t value)
    {
        const bool readsBack = ReadsBack(key, "0");
        const auto others = readsBack ? OtherReads(section, key) : std::vector<OtherRead>{};
        const std::vector<std::string> before = ini_->Lines();
        const bool hadSection = HasHeader(section);
        ini_->WriteInteger(section, key, value);
        CheckWrittenLines(before, hadSection, section, key, std::to_string(value));
        AfterWrite();
        if (!readsBack) return;
        const int32_t read = ini_->ReadInteger(section, key, value ^ 1);
        FUZZ_CHECK(read == value,
                   "wrote " + std::to_string(value) + ", read " + std::to_string(read) + "; " + Context(section, key));
        FUZZ_CHECK(ini_->ReadString(section, key, kMissing) == std::to_string(value), Context(section, key));
        FUZZ_CHECK(ini_->ReadBool(section, key, value == 0) == (value != 0), Context(section, key));
        CheckOtherReads(others);
    }

    // A value found is never empty and never has blanks at its ends; nothing found gives the default.
    // The section's name reads the same in any letter case.
    void ReadString(const std::string& section, const std::string& key) const
    {
        const std::string read = ini_->ReadString(section, key, kMissing);
        for (const std::string& spelling : {FlipCase(section), LowerAscii(section)}) {
            const std::string again = ini_->ReadString(spelling, key, kMissing);
            FUZZ_CHECK(again == read, "as " + fuzz::Shown(spelling) + " reads " + fuzz::Shown(again) + ", as given " +
                                          fuzz::Shown(read) + "; " + Context(section, key));
        }
        if (read == kMissing) return;
        FUZZ_CHECK(!read.empty() && !HasBlankEnds(read), "read " + fuzz::Shown(read) + "; " + Context(section, key));
        FUZZ_CHECK(ini_->ReadString(section, key, "other default") == read, Context(section, key));
    }

    void ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
    {
        const int32_t read = ini_->ReadInteger(section, key, defaultValue);
        if (ini_->ReadString(section, key, kMissing) == kMissing)
            FUZZ_CHECK(read == defaultValue,
                       "no value, yet ReadInteger gives " + std::to_string(read) + "; " + Context(section, key));
    }

    // Every write leaves the file holding exactly the lines, each ended with CR LF; loaded again
    // they are the same lines, when none of them holds a break or a NUL of its own.
    void AfterWrite()
    {
        const std::string saved = fuzz::ReadFileBytes(path_);
        const std::string expected = JoinedCrLf(ini_->Lines());
        FUZZ_CHECK(saved == expected, "saved " + fuzz::Shown(saved) + "\nexpected " + fuzz::Shown(expected));
        CheckReload();
    }

    void CheckReload() const
    {
        for (const auto& line : ini_->Lines())
            if (HasBreakOrNul(line)) return;
        const TIniFile32 fresh(path_);
        FUZZ_CHECK(fresh.Lines() == ini_->Lines(),
                   "reloaded\n" + ShownLines(fresh.Lines()) + "written\n" + ShownLines(ini_->Lines()));
    }

    // Carries on with a fresh TIniFile32 on what is on disk now.
    void Reload()
    {
        const bool clean = [&] {
            for (const auto& line : ini_->Lines())
                if (HasBreakOrNul(line)) return false;
            return true;
        }();
        auto fresh = std::make_unique<TIniFile32>(path_);
        if (clean) FUZZ_CHECK(fresh->Lines() == ini_->Lines(), "reloaded\n" + ShownLines(fresh->Lines()));
        ini_ = std::move(fresh);
        names_ = NamesOf(ini_->Lines());
    }

    const platform::Utf8Path path_;
    std::unique_ptr<TIniFile32> ini_;
    FileNames names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t blockSize = std::min<size_t>(data[0] & 0x3F, size - 1);
    const bool withFile = (data[0] & 0x40) == 0;
    const std::string_view fileBytes(reinterpret_cast<const char*>(data) + 1 + blockSize, size - 1 - blockSize);

    // A missing file is the case to test when bit 6 is set: remove what an earlier input left.
    const platform::Utf8Path path = fuzz::ScratchFolder::Get().File("Settings.ini");
    std::remove(path.Utf8().c_str());

    IniCase ini(path, withFile, fileBytes);
    FuzzedDataProvider operations(data + 1, blockSize);
    ini.Run(operations);
    return 0;
}
