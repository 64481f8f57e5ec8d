// The program's text is UTF-8; the system's is UTF-16. Both directions keep every name the system
// can hold: a lone surrogate in a UTF-16 name (legal in a Windows file name) is carried through
// UTF-8 as its own three-byte sequence and comes back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The program's texts come in one of two encodings, and the types say which where they meet:
// - a Utf8Path is a file's path, in the core and the platform layer; it becomes UTF-16 at every
//   Windows call (Wide), and never goes to an A call;
// - an AnsiText is a text in the system's ANSI code page: what the windows show through the A calls,
//   the bytes of Version.ini, and the executable's path as the run log has always spelled it. It
//   becomes UTF-16 through WideFromAnsi only.
// A path is shown to the user only in the error box, which takes UTF-8 and converts it itself.

// A file's or a folder's path, in UTF-8. A type of its own, so that no text becomes a path unseen nor
// a path a text (a window's above all): it is made from a std::string only by name (Utf8Path(utf8)),
// gives its UTF-8 only by name (Utf8()), and grows only by name (Plus: a file's name after its
// folder). It has no c_str(): a char pointer would become an AnsiText by itself.
class Utf8Path {
public:
    Utf8Path() = default;
    explicit Utf8Path(std::string utf8) : utf8_(std::move(utf8)) {}

    const std::string& Utf8() const { return utf8_; }
    bool empty() const { return utf8_.empty(); }

    // This path followed by more UTF-8, as a folder ending in its separator is by a file's name.
    Utf8Path Plus(std::string_view more) const
    {
        std::string joined = utf8_;
        joined += more;
        return Utf8Path(std::move(joined));
    }

    friend bool operator==(const Utf8Path&, const Utf8Path&) = default;

private:
    std::string utf8_;
};

// A type of its own, so that no std::string (a path above all) becomes a window's text unseen: it is
// made from one only by name (AnsiText(bytes)), and gives its bytes only by name (Bytes()). A
// literal converts by itself: the program spells its own texts in ASCII, which every ANSI code page
// shares.
class AnsiText {
public:
    AnsiText() = default;
    AnsiText(const char* literal) : bytes_(literal) {}
    explicit AnsiText(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    friend bool operator==(const AnsiText&, const AnsiText&) = default;
    friend AnsiText operator+(AnsiText text, const AnsiText& more)
    {
        text.bytes_ += more.bytes_;
        return text;
    }

private:
    std::string bytes_;
};

// A byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

std::string Utf16ToUtf8(std::u16string_view utf16);

// How many UTF-16 units the system counts in a path: its length against MAX_PATH.
size_t Utf16Length(std::string_view utf8);

}  // namespace platform
