// The holder every handle of the program is kept in: whatever moves a handle between holders, it is
// freed once, by the holder that has it last, and never after Release.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/ScopedHandle.h"

namespace {

std::vector<int*> freedHandles;  // in the order they were freed

void RecordFree(int* handle) { freedHandles.push_back(handle); }

using Holder = platform::ScopedHandle<int*, &RecordFree>;

}  // namespace

class ScopedHandleTest : public ::testing::Test {
protected:
    ScopedHandleTest() { freedHandles.clear(); }
    int first = 1, second = 2, third = 3;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(ScopedHandleTest, AMovedHandleIsFreedOnceByItsLastHolder)
{
    {
        Holder a(&first);
        Holder b(std::move(a));
        Holder c;
        c = std::move(b);
        EXPECT_EQ(c.Get(), &first);
        EXPECT_THAT(freedHandles, IsEmpty());
    }
    EXPECT_THAT(freedHandles, ElementsAre(&first));
}

TEST_F(ScopedHandleTest, AHolderGivenAnotherHandleFreesTheOneItHeld)
{
    {
        Holder a(&first);
        Holder b(&second);
        a = std::move(b);  // first goes now; second stays held
        EXPECT_THAT(freedHandles, ElementsAre(&first));
        a.Reset(&third);
        EXPECT_THAT(freedHandles, ElementsAre(&first, &second));
    }
    EXPECT_THAT(freedHandles, ElementsAre(&first, &second, &third));
}

TEST_F(ScopedHandleTest, AMoveOntoItselfKeepsTheHandle)
{
    {
        Holder a(&first);
        Holder& same = a;
        a = std::move(same);
        EXPECT_EQ(a.Get(), &first);
        EXPECT_THAT(freedHandles, IsEmpty());
    }
    EXPECT_THAT(freedHandles, ElementsAre(&first));
}

TEST_F(ScopedHandleTest, AReleasedHandleIsNeverFreed)
{
    {
        Holder a(&first);
        EXPECT_EQ(a.Release(), &first);
        EXPECT_EQ(a.Get(), nullptr);
    }
    EXPECT_THAT(freedHandles, IsEmpty());
}
