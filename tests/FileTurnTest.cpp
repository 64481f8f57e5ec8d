// The copies' turns on a file, natively: each FileTurns stands for a copy of its own. (On Windows a
// turn belongs to a process, so one process cannot stand for two copies there: the log-turn script
// runs the copies as processes, and only the moves are tested here.)
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "TempFolder.h"
#include "platform/FileTurn.h"

namespace {

// Short, since every case below that waits is one that must give up; a turn due is taken at once.
constexpr uint32_t kShortWait = 200;

}  // namespace

#ifndef _WIN32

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
#ifndef _WIN32
            // On Windows a turn belongs to the process, which takes its own turn again.
            const platform::FileTurns waiter(one.File("record.log")), elsewhere(other.File("record.log"));
            EXPECT_FALSE(platform::FileTurn(waiter, kShortWait).Taken()) << c.name << ": the turn is held";
            EXPECT_TRUE(platform::FileTurn(elsewhere, 0).Taken()) << c.name << ": the other folder is free";
#endif
        }
        EXPECT_TRUE(platform::FileTurn(moved, 0).Taken()) << c.name << ": the turn given back is free again";
    }
}
