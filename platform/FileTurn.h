// Turns on a file among the program's running copies: while one copy holds its turn, every other
// copy that asks for one waits, so that a copy's open, change and close of the file never meet
// another copy's. Programs that are not copies of this one know nothing of the turns; their hold on
// a file still shows as a sharing violation when the file is opened.
#pragma once

#include <cstdint>

#include "platform/TextEncoding.h"

namespace platform {

// The turns on one file, kept as long as this object lives (it holds no handle to the file itself).
// Each object stands for one copy: a second object on the same file, even in the same process, waits
// for the first one's turn as another copy would.
// Windows: a word shared by the copies in a small named section of the session's namespace, named
// after the file's folder as the file system knows it (its volume and file id), so that every
// spelling of one folder (a mapped drive, a UNC path, subst, a junction) meets the same turns. The
// section grants this user alone; one that another account made first is not trusted: no turns then.
// Elsewhere: an flock on the file's folder, which serves the program's one shared file per folder as
// well. When the system gives none, every turn is taken at once.
class FileTurns {
public:
    explicit FileTurns(const Utf8Path& path);
    FileTurns(FileTurns&& other) noexcept;
    FileTurns& operator=(FileTurns&& other) noexcept;
    FileTurns(const FileTurns&) = delete;
    FileTurns& operator=(const FileTurns&) = delete;
    ~FileTurns();

    const Utf8Path& Path() const { return path_; }

private:
    friend class FileTurn;
    Utf8Path path_;
    intptr_t handle_ = -1;    // the section's HANDLE on Windows, the folder's descriptor elsewhere; -1 for none
    void* shared_ = nullptr;  // Windows: the section's view, the copies' shared word
    int64_t self_ = 0;        // Windows: this copy's name in the shared word
    // How many FileTurn objects hold this copy's turn now, nested ones too: the copy knows its turn
    // from this, not from the shared word, which a copy that ended may have left naming it.
    mutable int depth_ = 0;
    void Close();
};

// One turn, held from construction to destruction. Waits as long as the turn passes from copy to
// copy, however many copies there are; once one copy has kept the turn for waitMilliseconds, the
// caller goes on without a turn (Taken() is false). A copy that ended while in its turn gives its
// turn up with its end: the next copy takes it and finds the file as that copy left it. (The native
// build, which serves the tests alone, bounds the whole wait instead.) A turn asked for while the
// same FileTurns holds one already (a line written from within a turn) is taken at once, and only
// the outer one gives the turn back.
class FileTurn {
public:
    FileTurn(const FileTurns& turns, uint32_t waitMilliseconds);
    FileTurn(const FileTurn&) = delete;
    FileTurn& operator=(const FileTurn&) = delete;
    ~FileTurn();

    // False when the wait ran out, or the system failed the wait; true when no turns exist at all.
    bool Taken() const { return taken_; }

private:
    const FileTurns* held_ = nullptr;  // the turns whose turn is given back at the end
    bool taken_ = false;
};

}  // namespace platform
