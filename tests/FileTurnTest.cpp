// The copies' turns on a file: each FileTurns stands for a copy of its own, on Windows as natively.
// (The log-turn script runs the copies as processes: a copy ended in its turn, a holder's id given
// to another process, a section another account made first, two spellings of one folder.)
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "TempFolder.h"
#include "platform/FileTurn.h"

#ifdef _WIN32
#include "platform/FileTurnShared_win.h"
#include "platform/ScopedHandle.h"
#endif

namespace {

// Short, since every case below that waits is one that must give up; a turn due is taken at once.
constexpr uint32_t kShortWait = 200;

}  // namespace

TEST(FileTurn, ACopyInItsTurnIsWaitedForUntilItGivesTheTurnBack)
{
    TempFolder folder;
    const platform::FileTurns holder(folder.File("record.log")), waiter(folder.File("record.log"));
    std::optional<platform::FileTurn> held(std::in_place, holder, 0);
    ASSERT_TRUE(held->Taken());
    EXPECT_FALSE(platform::FileTurn(waiter, kShortWait).Taken()) << "the wait ends without the turn";
    held.reset();
    EXPECT_TRUE(platform::FileTurn(waiter, 0).Taken());
    EXPECT_TRUE(platform::FileTurn(holder, 0).Taken()) << "a turn given back is free for anyone";
}

TEST(FileTurn, OnlyTheSameFilesTurnIsWaitedFor)
{
    TempFolder one, other;
    const platform::FileTurns holder(one.File("record.log"));
    const platform::FileTurn held(holder, 0);
    ASSERT_TRUE(held.Taken());
    struct Case {
        const char* name;
        platform::Utf8Path path;
    };
    const Case cases[] = {
        {"a log in another folder", other.File("record.log")},
        {"a folder that is not there: the line meets its own error", one.File("missing/record.log")},
    };
    for (const Case& c : cases) {
        const platform::FileTurns turns(c.path);
        EXPECT_TRUE(platform::FileTurn(turns, kShortWait).Taken()) << c.name;
    }
}

// A line written from within a turn (an error reported from within it, say) takes the turn at once,
// and its end must not give back the turn the outer one still holds.
TEST(FileTurn, ATurnWithinATurnIsTakenAtOnceAndOnlyTheOuterOneGivesItBack)
{
    TempFolder folder;
    const platform::FileTurns copy(folder.File("record.log")), other(folder.File("record.log"));
    std::optional<platform::FileTurn> outer(std::in_place, copy, 0);
    ASSERT_TRUE(outer->Taken());
    EXPECT_TRUE(platform::FileTurn(copy, 0).Taken()) << "the copy's own turn is taken at once";
    EXPECT_FALSE(platform::FileTurn(other, kShortWait).Taken()) << "the inner turn's end gave the outer one's back";
    outer.reset();
    EXPECT_TRUE(platform::FileTurn(other, 0).Taken()) << "the outer turn's end gives it back";
}

#ifdef _WIN32

// A copy that ended in its turn left its name in the word, and Windows has given its process id to
// this process since: the word names this id with another creation time. The turn is not this copy's
// (it holds none): the copy waits for it as for any other holder, finds that holder ended, takes the
// turn over and gives it back at its end.
TEST(FileTurn, AWordNamingThisProcessIdUnderAnotherCreationTimeIsNoTurnOfThisCopy)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("record.log");
    const platform::FileTurns turns(path);
    const platform::ScopedHandle<HANDLE, &CloseHandle> section(
        OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, platform::TurnSectionName(path).c_str()));
    ASSERT_TRUE(section.Get()) << "error " << GetLastError();
    auto* shared = static_cast<platform::SharedTurn*>(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(shared) << "error " << GetLastError();
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
    const LONG64 self = platform::HolderName(GetCurrentProcessId(), created);
    created.dwLowDateTime += 1;
    const LONG64 ended = platform::HolderName(GetCurrentProcessId(), created);
    shared->holder = ended;
    const LONG takenBefore = shared->taken;
    {
        const platform::FileTurn turn(turns, kShortWait);
        ASSERT_TRUE(turn.Taken()) << "the ended holder's turn was waited out";
        EXPECT_EQ(shared->holder, self) << "the turn was taken over";
        EXPECT_EQ(shared->taken, takenBefore + 1);
    }
    EXPECT_EQ(shared->holder, 0) << "the turn was not given back";
    UnmapViewOfFile(shared);
}

#endif

// A moved FileTurns keeps the turns of its file, and the one it leaves holds nothing: if the moved-from
// object still closed its folder (or its section) on its end, or the assigned-to one kept its old
// one, the turn below would hold nothing natively and touch a closed view on Windows.
TEST(FileTurn, MovedTurnsKeepTheirFile)
{
    TempFolder one, other;
    struct Case {
        const char* name;
        std::function<platform::FileTurns()> make;
    };
    const Case cases[] = {
        {"moved into a new object",
         [&] {
             platform::FileTurns source(one.File("record.log"));
             return platform::FileTurns(std::move(source));
         }},
        {"moved over one of another folder",
         [&] {
             platform::FileTurns source(one.File("record.log")), target(other.File("record.log"));
             target = std::move(source);
             return target;
         }},
    };
    for (const Case& c : cases) {
        const platform::FileTurns moved = c.make();
        EXPECT_EQ(moved.Path(), one.File("record.log")) << c.name;
        {
            const platform::FileTurn held(moved, 0);
            ASSERT_TRUE(held.Taken()) << c.name;
            const platform::FileTurns waiter(one.File("record.log")), elsewhere(other.File("record.log"));
            EXPECT_FALSE(platform::FileTurn(waiter, kShortWait).Taken()) << c.name << ": the turn is held";
            EXPECT_TRUE(platform::FileTurn(elsewhere, 0).Taken()) << c.name << ": the other folder is free";
        }
        EXPECT_TRUE(platform::FileTurn(moved, 0).Taken()) << c.name << ": the turn given back is free again";
    }
}
