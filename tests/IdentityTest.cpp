// The edition table, the product identity and the development edition cycle.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "identity/EditionCycle.h"
#include "identity/EditionTable.h"
#include "identity/ProductIdentity.h"
#include "log/RunLog.h"
#include "platform/FileError.h"
#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"

#include <cstdio>
#include <filesystem>

using ::testing::ElementsAre;

namespace {

// The editions the program is to know, written out here so that the table is checked against them.
const std::vector<std::pair<int32_t, std::string>> kExpectedEditions = {{0, "Vantrel"},        {51001000, "Quenlar Pro"},
                                                                        {51001001, "Quenlar"}, {51001002, "Orlith"},
                                                                        {51001003, "Mivora"},  {51001004, "Tesselin"}};

}  // namespace

// The comparison covers order and count as well as each name, so an added, dropped or moved row
// fails it.
TEST(EditionTable, ListsTheSixEditions)
{
    std::vector<std::pair<int32_t, std::string>> actual;
    for (const identity::EditionRow& row : EditionTable()) actual.emplace_back(row.editionId, row.displayName);
    EXPECT_EQ(actual, kExpectedEditions);
    // An identifier outside the table gives a null pointer, not the row for 0. 51001005 is one
    // past the last listed identifier, and -51001000 is a listed one negated.
    for (int32_t unlisted : {51001005, 50999999, -51001000, 1, INT32_MIN})
        EXPECT_EQ(identity::FindEditionName(unlisted), nullptr) << unlisted;
}

using LoadProductIdentityTest = ProgramFixture;

TEST_F(LoadProductIdentityTest, ListedIdentifierFillsIdentityWithoutDialog)
{
    // The addresses as the build was configured (tests/CMakeLists.txt), not as the code composes them.
    for (const auto& [editionId, displayName] : kExpectedEditions) {
        // Empties ProductIdentity, so that no value left by the previous edition can satisfy the
        // checks below. It also puts EditionId back to 0, so it has to run before the assignment.
        ResetProcessState();
        EditionId = editionId;
        LoadProductIdentity(notices);
        EXPECT_EQ(ProductIdentity.DisplayName, displayName);
        EXPECT_EQ(ProductIdentity.EditionKind, "Normal");
        EXPECT_EQ(ProductIdentity.WebsiteUrl, EXPECTED_WEBSITE_URL);
        EXPECT_EQ(ProductIdentity.OrderPageUrl, EXPECTED_ORDER_PAGE_URL);
        EXPECT_EQ(ProductIdentity.SupportEmail, EXPECTED_SUPPORT_EMAIL);
        EXPECT_EQ(ProductIdentity.VersionText, "");
    }
    // ResetProcessState leaves events alone, so a dialog or a request to end in any of the rounds
    // would still show here.
    EXPECT_TRUE(events.empty());
}

TEST_F(LoadProductIdentityTest, UnlistedIdentifierShowsErrorLogsAfterItAndAsksToEnd)
{
    OpenLog("record.log");
    EditionId = 51001005;
    // Takes the place of the fixture's handler and reads the log while the dialog is still up. At
    // that moment the file may hold the start line alone; writing the "No find" line too early
    // fails here.
    notices.showError = [this](const std::string& text) {
        events.push_back("error: " + text);
        EXPECT_THAT(LogMessages(), ElementsAre("Product Name Id load data start")) << "logged before the dialog closed";
    };
    LoadProductIdentity(notices);
    EXPECT_THAT(events, ElementsAre("error: Data file lost.  Please reinstall this Software.\n\rError code: app01", "terminate"));
    EXPECT_THAT(LogMessages(),
                ElementsAre("Product Name Id load data start", "No find software number.", "Product Name Id load data end"));
    // The failed lookup leaves the name empty, yet the edition kind and the website address are
    // filled in all the same.
    EXPECT_EQ(ProductIdentity.DisplayName, "");
    EXPECT_EQ(ProductIdentity.EditionKind, "Normal");
    EXPECT_EQ(ProductIdentity.WebsiteUrl, EXPECTED_WEBSITE_URL);
}

class EditionCycleTest : public ProgramFixture {
protected:
    // The control text has to bring its own CR LF on each line, because the tests compare the
    // whole file byte for byte.
    void WriteDebugIni(const std::string& control) { WriteFileBytes(File("Debug.ini"), "[Control]\r\n" + control); }
    void Cycle() { RunEditionCycle(File("Debug.ini"), File("Data.ini")); }
    int32_t StoredId() { return settings::ReadEditionId(File("Data.ini"), "Software", "Id", 0); }
};

TEST_F(EditionCycleTest, StepsThroughTheRangeThenStays)
{
    WriteDebugIni("StartDebug=1\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n");
    std::vector<int32_t> written;
    // Each pass stands for one program start. A start stores SoftIdFrom and raises it by one, so
    // five starts use up 51001000 to 51001004. SoftIdFrom is then 51001005, above SoftIdTo, and
    // starts six and seven leave the stored 51001004 in place.
    for (int start = 0; start < 7; ++start) {
        Cycle();
        written.push_back(StoredId());
    }
    EXPECT_THAT(written, ElementsAre(51001000, 51001001, 51001002, 51001003, 51001004, 51001004, 51001004));
    EXPECT_EQ(ReadFileBytes(File("Debug.ini")), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001005\r\nSoftIdTo=51001004\r\n");
}

TEST_F(EditionCycleTest, HexadecimalStartIsUsedAndRewrittenInDecimal)
{
    WriteDebugIni("StartDebug=1\r\nSoftIdFrom=0x30A36A8\r\nSoftIdTo=51001004\r\n");  // 0x30A36A8 = 51001000
    Cycle();
    EXPECT_EQ(StoredId(), 51001000);
    EXPECT_EQ(ReadFileBytes(File("Debug.ini")), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001001\r\nSoftIdTo=51001004\r\n");
}

TEST_F(EditionCycleTest, EqualBoundsWriteExactlyOnce)
{
    // Each row: the bound, what its stored text reads back as (only eight digits come back whole),
    // and the SoftIdFrom the first start leaves.
    const struct {
        const char* bound;
        int32_t readBack;
        const char* advanced;
    } rows[] = {
        {"51001002", 51001002, "51001003"},
        {"2147483647", 21474836, "2147483648"},  // the top of the range: one above it must not wrap round
    };
    for (const auto& row : rows) {
        const std::string bound = row.bound;
        WriteDebugIni("StartDebug=1\r\nSoftIdFrom=" + bound + "\r\nSoftIdTo=" + bound + "\r\n");
        // Without this, the second row could read back the identifier that the first row stored.
        std::filesystem::remove(File("Data.ini").Utf8());
        Cycle();
        EXPECT_EQ(StoredId(), row.readBack) << bound;
        const std::string debugAfterFirst = ReadFileBytes(File("Debug.ini"));
        const std::string dataAfterFirst = ReadFileBytes(File("Data.ini"));
        // The advanced bound is compared as text because 2147483648 does not fit an int32_t; a
        // 32-bit sum would have wrapped to a negative number.
        EXPECT_EQ(debugAfterFirst,
                  "[Control]\r\nStartDebug=1\r\nSoftIdFrom=" + std::string(row.advanced) + "\r\nSoftIdTo=" + bound + "\r\n");
        // Two more starts must leave both files byte for byte as the first one did, since
        // SoftIdFrom now lies above SoftIdTo.
        Cycle();
        Cycle();
        EXPECT_EQ(ReadFileBytes(File("Debug.ini")), debugAfterFirst) << bound;
        EXPECT_EQ(ReadFileBytes(File("Data.ini")), dataAfterFirst) << bound;
    }
}

TEST_F(EditionCycleTest, WritesNothingWhenOffOrOutOfRange)
{
    // In order: switched off, a switch that is no number, no switch, a start of 0, no upper bound,
    // bounds the wrong way round, and negative bounds.
    const char* const controls[] = {
        "StartDebug=0\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n",
        "StartDebug=yes\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n",
        "SoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n",
        "StartDebug=1\r\nSoftIdFrom=0\r\nSoftIdTo=51001004\r\n",
        "StartDebug=1\r\nSoftIdFrom=51001000\r\n",
        "StartDebug=1\r\nSoftIdFrom=51001004\r\nSoftIdTo=51001000\r\n",
        "StartDebug=1\r\nSoftIdFrom=-5\r\nSoftIdTo=-9\r\n",
    };
    for (const char* control : controls) {
        WriteDebugIni(control);
        // The bare LF line ends are deliberate: TIniFile32 saves with CR LF, so even rewriting the
        // same value through it would change the bytes compared below.
        WriteFileBytes(File("Data.ini"), "[Software]\nId=xaqqaqqq7\n");
        Cycle();
        EXPECT_EQ(ReadFileBytes(File("Debug.ini")), std::string("[Control]\r\n") + control) << control;
        EXPECT_EQ(ReadFileBytes(File("Data.ini")), "[Software]\nId=xaqqaqqq7\n") << control;
    }
    // A missing Debug.ini means no cycle, and the start must not create the file either.
    std::remove(File("Debug.ini").Utf8().c_str());
    Cycle();
    EXPECT_FALSE(PathExists(File("Debug.ini")));
}

TEST_F(EditionCycleTest, CreatesMissingDataIniAndAdvancesBeforeWriting)
{
    WriteDebugIni("StartDebug=2\r\nSoftIdFrom=51001003\r\nSoftIdTo=51001004\r\n");
    MakeFolder(File("Data.ini"));  // Data.ini cannot be written
    EXPECT_THROW(Cycle(), platform::FileError);
    // The counter moved on although storing failed, so 51001003 is passed over: the next
    // successful start stores 51001004.
    EXPECT_EQ(ReadFileBytes(File("Debug.ini")), "[Control]\r\nStartDebug=2\r\nSoftIdFrom=51001004\r\nSoftIdTo=51001004\r\n");
    // This also removes an empty folder, so the next start finds no Data.ini at all and has to
    // create it.
    std::filesystem::remove(File("Data.ini").Utf8());
    Cycle();
    EXPECT_EQ(StoredId(), 51001004);
}
