// The start-up sequence's run-log messages and notices in order, over one start and several.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "app/StartUp.h"
#include "identity/ProductIdentity.h"
#include "platform/AppFolder.h"
#include "settings/EditionIdCode.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// The messages from the header to the end of the system-information block, block lines elided to
// their labels, so that one list states a whole start.
std::vector<std::string> Outline(const std::vector<std::string>& messages)
{
    std::vector<std::string> outline;
    for (const std::string& message : messages) {
        const size_t colon = message.find(": ");
        // Only the label up to the first colon and blank is kept, since versions, memory sizes and
        // paths differ between machines: "Version: 0.1 [Normal]" becomes "Version:". The name line
        // stays whole because the tests compare it, and so does a message without that mark.
        outline.push_back(colon == std::string::npos || message.rfind("Software Name", 0) == 0 ? message
                                                                                               : message.substr(0, colon + 1));
    }
    return outline;
}

const std::vector<std::string> kBlockAfterName = {"Version:", "Website:", "Software Path:", "--------"};

std::vector<std::string> TypicalStart(const std::string& softwareName, bool unlisted)
{
    std::vector<std::string> lines = {"----------------Start Run Software.----------------", "Load Software Number",
                                      "Product Name Id load data start"};
    // The lookup reports a miss between the load's start and end lines, which makes that start 15
    // messages long, not 14.
    if (unlisted) lines.push_back("No find software number.");
    lines.insert(lines.end(), {"Product Name Id load data end", "--------", "OS Version:", "Total Physical Memory:",
                               "Average Physical Memory:", "", "Software Name: " + softwareName});
    lines.insert(lines.end(), kBlockAfterName.begin(), kBlockAfterName.end());
    return lines;
}

// Four more digits follow the encoded identifier, and the start must still read back id alone.
std::string StoredId(int32_t id) { return "[Software]\r\nId=" + settings::EncodeDigits(id) + "4711\r\n"; }

}  // namespace

class StartUpTest : public ProgramFixture {
protected:
    void Start()
    {
        // State in memory is reset but the files stay, so repeated calls act as successive runs of
        // the program in one folder.
        ResetProcessState();
        app::RunStartUpSequence(notices);
    }
};

TEST_F(StartUpTest, TypicalStart)
{
    WriteFileBytes(File("Data.ini"), StoredId(51001000));
    Start();
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(ProductIdentity.DisplayName, "Quenlar Pro");
    EXPECT_EQ(ProductIdentity.VersionText, "0.1");
    EXPECT_THAT(Outline(LogMessages()), ElementsAreArray(TypicalStart("Quenlar Pro", false)));
    // Index 10 is the line after the name: four loading lines, then the dashes, the OS line, two
    // memory lines, a blank one and the name take 0 to 9.
    EXPECT_EQ(LogMessages()[10], "Version: 0.1 [Normal]");
    // Looking for settings in an absent file must not create it.
    EXPECT_FALSE(PathExists(File("Debug.ini")));
    EXPECT_FALSE(PathExists(File("Version.ini")));
}

TEST_F(StartUpTest, VersionIniAndDefaultEdition)
{
    WriteFileBytes(File("Version.ini"), "[Software]\r\nVersion=2.5\r\n");
    Start();  // no Data.ini: the default edition, no dialog
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(ProductIdentity.DisplayName, "Vantrel");
    EXPECT_EQ(LogMessages()[10], "Version: 2.5 [Normal]");
}

TEST_F(StartUpTest, UnlistedIdentifierShowsErrorAndAsksToEndButFinishesTheStart)
{
    WriteFileBytes(File("Data.ini"), StoredId(51001005));
    Start();
    // The request to end comes after the error and does not cut the sequence short: the log still
    // gets its whole block, with an empty name.
    EXPECT_THAT(events, ElementsAre("error: " + std::string(identity::kEditionNotFoundText), "terminate"));
    EXPECT_THAT(Outline(LogMessages()), ElementsAreArray(TypicalStart("", true)));
}

TEST_F(StartUpTest, SecondStartAppendsANewRun)
{
    Start();
    Start();
    const std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 2 * TypicalStart("Vantrel", false).size());
    // A start without a miss writes 14 messages, so the second header is at index 14 of 28.
    EXPECT_EQ(messages[TypicalStart("Vantrel", false).size()], "----------------Start Run Software.----------------");
}

TEST_F(StartUpTest, EditionCycleOverSixStarts)
{
    WriteFileBytes(File("Debug.ini"), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n");
    std::vector<std::string> names;
    // A start takes SoftIdFrom as its edition and leaves the next identifier for the start after
    // it. Identifiers 51001000 to 51001004 serve five starts, and the sixth shows that the last
    // edition stays once the range is used up.
    for (int start = 0; start < 6; ++start) {
        Start();
        names.push_back(ProductIdentity.DisplayName);
    }
    EXPECT_THAT(names, ElementsAre("Quenlar Pro", "Quenlar", "Orlith", "Mivora", "Tesselin", "Tesselin"));
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(StartUpTest, CycleOntoAnUnlistedIdentifierEndsThatRunOnly)
{
    WriteFileBytes(File("Debug.ini"), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001004\r\nSoftIdTo=51001005\r\n");
    Start();
    EXPECT_EQ(ProductIdentity.DisplayName, "Tesselin");
    Start();
    EXPECT_EQ(ProductIdentity.DisplayName, "");
    EXPECT_THAT(events, ElementsAre("error: " + std::string(identity::kEditionNotFoundText), "terminate"));
}

TEST_F(StartUpTest, UnwritableFilesAreShownAndTheStartGoesOn)
{
    WriteFileBytes(File("Debug.ini"), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001001\r\nSoftIdTo=51001004\r\n");
    MakeFolder(File("Data.ini"));    // the cycle cannot write it
    MakeFolder(File("record.log"));  // nor can the log be written
    Start();
    ASSERT_EQ(events.size(), 2u);
    // The log's failure comes before the cycle's, and substr(7) drops "error: ". Every later log
    // line fails too, but the failure is shown once, hence two events in all.
    EXPECT_TRUE(IsOpenOrCreateError(events[0].substr(7), File("record.log"))) << events[0];
    EXPECT_THAT(events[1], StartsWith("error: Cannot create file \"" + File("Data.ini").Utf8() + "\". "));
    EXPECT_EQ(ProductIdentity.DisplayName, "Vantrel");  // the start went on with the default
    EXPECT_EQ(ProductIdentity.EditionKind, "Normal");
}

// Folders that the ANSI code page cannot spell: every file keeps its true name.
TEST_F(StartUpTest, StartsInFoldersOfAnyScript)
{
    for (const char* tail : {" \xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k",
                             " \xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC"
                             "\xD0\xBC\xD1\x8B \xE5\xB7\xA5\xE5\x85\xB7",
                             " a\xF0\x9F\x98\x80z"}) {
        TempFolder folder(tail);
        // Data.ini starts with one edition and the cycle names another, so Mivora can appear only
        // if the cycle's write reached this same folder. Equal ends make a range of one
        // identifier.
        WriteFileBytes(folder.File("Data.ini"), StoredId(51001002));
        WriteFileBytes(folder.File("Debug.ini"), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001003\r\nSoftIdTo=51001003\r\n");
        ResetProcessState();
        // AppFolder is set between the reset and the run, which Start() does back to back.
        AppFolder = folder.Path();
        app::RunStartUpSequence(notices);
        EXPECT_THAT(events, IsEmpty()) << tail;
        EXPECT_EQ(ProductIdentity.DisplayName, "Mivora") << tail;  // the cycle wrote Data.ini, the start read it
        EXPECT_THAT(ReadFileBytes(folder.File("record.log")), ::testing::HasSubstr("Software Name: Mivora")) << tail;
        EXPECT_FALSE(PathExists(folder.File("Data.in~"))) << tail;
    }
}
