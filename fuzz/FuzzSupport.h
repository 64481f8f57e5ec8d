// What the fuzzers share: a scratch folder per process, whole-file helpers, a failing check that
// names what went wrong, and an integer conversion written apart from the program's own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace fuzz {

// Prints the failed expectation and aborts, which libFuzzer records as a crash with its input.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "\n*** FUZZ CHECK FAILED: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                         \
    do {                                                      \
        if (!(condition)) ::fuzz::Fail(#condition, (detail)); \
    } while (0)

// The text with every byte outside printable ASCII shown as \xNN, for failure messages.
inline std::string Shown(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    constexpr size_t kShownBytes = 4096;  // a failure message stays readable
    std::string out = "\"";
    for (const char c : text.substr(0, kShownBytes)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '\\' && c != '"') {
            out += c;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    out += '"';
    if (text.size() > kShownBytes) out += " ... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// A folder of this process alone, removed when the process ends normally. It lies in
// $PRIVACY_FUZZ_SCRATCH when set (scripts/fuzz.sh sets it and removes it afterwards, also after a
// crash), else in /dev/shm, or /tmp without it.
class ScratchFolder {
public:
    static const ScratchFolder& Get()
    {
        // Never destroyed, so that the exit handler below still finds the path.
        static const ScratchFolder* folder = new ScratchFolder;
        return *folder;
    }
    platform::Utf8Path File(const std::string& name) const { return platform::Utf8Path(path_ + "/" + name); }

private:
    ScratchFolder()
    {
        const char* root = std::getenv("PRIVACY_FUZZ_SCRATCH");
        if (!root || !*root) root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(root) + "/privacy-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(pattern.data())) Fail("cannot make the scratch folder", pattern);
        path_ = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Get().path_, ignored);
        });
    }
    std::string path_;
};

inline void WriteFileBytes(const platform::Utf8Path& path, std::string_view bytes)
{
    std::ofstream out(path.Utf8(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write a scratch file", path.Utf8());
}

inline std::string ReadFileBytes(const platform::Utf8Path& path)
{
    std::ifstream in(path.Utf8(), std::ios::binary);
    if (!in) Fail("cannot read a scratch file", path.Utf8());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text to int32 as every setting is read: one optional sign; then either a hexadecimal prefix ("$",
// "x", "X", "0x", "0X") with at least one hexadecimal digit, the value fitting 32 bits and taken as
// two's complement, a "-" negating it in 32 bits; or decimal digits whose value lies in the int32
// range. Nothing else, no blanks. Deliberately worked out another way than the program's: leading
// zeros dropped, then the digit count decides the range before any arithmetic.
inline std::optional<int32_t> ReferenceTextToInt32(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hex = false;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        hex = true;
        text.remove_prefix(2);
    } else if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
        hex = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    const std::string_view digitsAllowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.find_first_not_of(digitsAllowed) != std::string_view::npos) return std::nullopt;
    const size_t firstSignificant = text.find_first_not_of('0');
    const std::string_view significant =
        firstSignificant == std::string_view::npos ? std::string_view() : text.substr(firstSignificant);
    if (hex) {
        if (significant.size() > 8) return std::nullopt;
        uint32_t bits = 0;
        for (const char c : significant) {
            const uint32_t digit = c <= '9' ? uint32_t(c - '0') : c <= 'F' ? uint32_t(c - 'A' + 10) : uint32_t(c - 'a' + 10);
            bits = (bits << 4) | digit;
        }
        if (negative) bits = ~bits + 1u;
        return static_cast<int32_t>(bits);
    }
    if (significant.size() > 10) return std::nullopt;
    // At most ten digits: compare as text against the limits rather than computing first.
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (significant.size() == 10 && significant > limit) return std::nullopt;
    int64_t value = 0;
    for (const char c : significant) value = value * 10 + (c - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

inline std::string Shown(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : std::string("nothing"); }

}  // namespace fuzz
