// The real forms driven by the keys a user presses: the focus order, Space and Enter on the tiles,
// Enter and Esc in the About dialog, and the focus cue that shows once the keyboard is used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsFixture.h"

using KeyboardTest = WindowsFixture;

// With Windows' own setting "always show keyboard cues" off, as it is out of the box.
class KeyboardCuesOff : public WindowsFixture {
protected:
    // The base constructor has already created both forms, so the setting changes after they exist
    // but before a test shows them.
    KeyboardCuesOff()
    {
        SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &saved_, 0);
        // This action takes the value itself in the pointer argument, unlike the query above,
        // which takes an address. The final 0 keeps the change out of the user's profile.
        SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(FALSE), 0);
    }
    // Runs before the base destructor. The setting is system-wide and outlives the process, so it
    // has to be put back.
    ~KeyboardCuesOff() override
    {
        SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(saved_)), 0);
    }

private:
    BOOL saved_ = FALSE;
};

TEST_F(KeyboardTest, TabMovesRoundTheTilesLeftToRightAndShiftTabBack)
{
    formMain->Form().Show();
    ui::Form& form = formMain->Form();
    EXPECT_EQ(Focused(form), "Switch: Hide (work)") << "the work tile has the focus when the window opens";
    std::vector<std::string> order;
    // Four steps for four tiles: the last one wraps from About to the work tile, where the walk
    // began.
    for (int n = 0; n < 4; ++n) {
        Key(MainWindow(), VK_TAB);
        order.push_back(Focused(form));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Browser", "Website", "About", "Switch: Hide (work)"}));
    ShiftTab(MainWindow());
    EXPECT_EQ(Focused(form), "About");
    ShiftTab(MainWindow());
    EXPECT_EQ(Focused(form), "Website");
    EXPECT_EQ(Status(), "Hide (work)") << "moving the focus acts on nothing";
}

TEST_F(KeyboardTest, SpaceAndEnterOnTheWorkTileFlipTheSwitchOncePerPress)
{
    formMain->Form().Show();
    Key(MainWindow(), VK_SPACE);
    EXPECT_EQ(Status(), "Public");
    Key(MainWindow(), VK_RETURN);
    EXPECT_EQ(Status(), "Hide (work)");
    // kRepeat sets bit 30, "the key was already down", which is how Windows marks auto-repeat.
    Key(MainWindow(), VK_RETURN, kRepeat);
    Key(MainWindow(), VK_SPACE, kRepeat);
    EXPECT_EQ(Status(), "Hide (work)") << "a key held down acts once, on its first press";

    // Sent by hand because Key would release Space at once, before the focus could move.
    SendMessageA(MainWindow(), WM_KEYDOWN, VK_SPACE, 1);  // Space goes down on the work tile ...
    Key(MainWindow(), VK_TAB);                            // ... the focus moves on ...
    SendMessageA(MainWindow(), WM_KEYUP, VK_SPACE, 1 | (LPARAM(3) << 30));
    EXPECT_EQ(Status(), "Hide (work)") << "... and its release acts on nothing";
    // The two flips add no entry: the log still holds just the creation and showing of the form.
    EXPECT_THAT(LogMessages(), ::testing::ElementsAre("FormCreate", "FormShow"));
}

TEST_F(KeyboardTest, EnterOrSpaceOnTheAboutTileOpensTheDialogWhereEnterAndEscCloseIt)
{
    formMain->Form().Show();
    for (int n = 0; n < 3; ++n) Key(MainWindow(), VK_TAB);
    ASSERT_EQ(Focused(formMain->Form()), "About");
    struct Route {
        WPARAM opens, closes;
    };
    // Each pass relies on the one before having left the focus on About, so the three Tabs above
    // are needed once.
    for (const Route route : {Route{VK_RETURN, VK_ESCAPE}, Route{VK_SPACE, VK_RETURN}, Route{VK_RETURN, VK_RETURN}}) {
        // Set to true only inside the action, so a press that opens no dialog fails the test
        // instead of silently skipping the checks.
        bool sawDialog = false;
        // Armed before the opening key, because that key does not return while the dialog is up;
        // the action must therefore close the dialog itself.
        WhileModal([&] {
            sawDialog = true;
            EXPECT_TRUE(IsWindowVisible(AboutWindow()));
            EXPECT_EQ(GetFocus(), AboutWindow());
            EXPECT_EQ(Focused(formAbout->Form()), "OK") << "OK has the focus in the dialog";
            Key(AboutWindow(), VK_TAB);
            EXPECT_EQ(Focused(formAbout->Form()), "OK") << "the dialog's only push button keeps it";
            Key(AboutWindow(), route.closes);
        });
        Key(MainWindow(), route.opens);  // returns when the dialog has closed
        EXPECT_TRUE(sawDialog);
        EXPECT_FALSE(IsWindowVisible(AboutWindow()));
        EXPECT_EQ(GetFocus(), MainWindow());
        EXPECT_EQ(Focused(formMain->Form()), "About") << "the focus is back on the About tile";
    }
    Key(MainWindow(), VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(MainWindow())) << "Esc does not close the main window";
}

TEST_F(KeyboardTest, ClosingTheDialogByMouseAlsoLeavesTheFocusOnTheAboutTile)
{
    formMain->Form().Show();
    WhileModal([&] { Click(AboutWindow(), 368, 175); });
    Click(MainWindow(), 570, 60);
    EXPECT_EQ(Focused(formMain->Form()), "About");
    Key(MainWindow(), VK_TAB);
    EXPECT_EQ(Focused(formMain->Form()), "Switch: Hide (work)") << "Tab goes on from the About tile";
}

TEST_F(KeyboardCuesOff, FocusRectangleIsHiddenUntilTheKeyboardIsUsed)
{
    formMain->Form().Show();
    const RECT browserTile{128, 0, 256, 128};
    const std::vector<COLORREF> plain = PrintedPixels(MainWindow(), browserTile);
    Key(MainWindow(), VK_TAB);  // to the browser tile
    EXPECT_TRUE(formMain->Form().Controls().FocusCueShown());
    const std::vector<COLORREF> focused = PrintedPixels(MainWindow(), browserTile);
    EXPECT_NE(plain, focused) << "the focus rectangle is drawn on the focused tile";
    // The focus goes on to Website, so a match with the first picture shows that the rectangle
    // belongs to the focused tile alone.
    Key(MainWindow(), VK_TAB);
    EXPECT_EQ(PrintedPixels(MainWindow(), browserTile), plain) << "and leaves with the focus";
}

TEST_F(KeyboardCuesOff, FocusCueStartsHiddenAndTheDialogFollowsTheMainWindow)
{
    formMain->Form().Show();
    const RECT workTile{0, 0, 129, 129};
    const std::vector<COLORREF> before = PrintedPixels(MainWindow(), workTile);
    EXPECT_FALSE(formMain->Form().Controls().FocusCueShown());
    // Clicks come in a pair so that a switch flipped by the first is back in position when the
    // pictures are compared.
    Click(MainWindow(), 60, 30);
    Click(MainWindow(), 60, 30);
    EXPECT_EQ(PrintedPixels(MainWindow(), workTile), before) << "mouse clicks show no focus rectangle";

    // Starts opposite to the expected value, so the check fails if the action never ran; the
    // second opening likewise starts from false.
    bool cueInDialog = true;
    WhileModal([&] {
        cueInDialog = formAbout->Form().Controls().FocusCueShown();
        Key(AboutWindow(), VK_ESCAPE);
    });
    Click(MainWindow(), 570, 60);
    EXPECT_FALSE(cueInDialog) << "opened with the mouse";
    WhileModal([&] {
        cueInDialog = formAbout->Form().Controls().FocusCueShown();
        Key(AboutWindow(), VK_ESCAPE);
    });
    // The first key this test sends to the main window, and enough for the dialog to open with its
    // cue shown.
    Key(MainWindow(), VK_RETURN);  // on the About tile, which the click left focused
    EXPECT_TRUE(cueInDialog) << "opened from the keyboard";
}
