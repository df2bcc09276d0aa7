// Stored lists full of garbage: each kind of bad piece is written once, then counted, however many
// pieces there are and however often the list is read.
#include <string>

#include "engine/core/Log.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class StoredListWarningTest : public BoardTest {};

TEST_F(StoredListWarningTest, GarbageListsWarnOncePerKindAndCountTheRestAtTheNextLoad)
{
    std::string unlocked;  // the garbage first: the reading stops at the id it looks for
    std::string army;
    for (int i = 0; i < 2000; ++i) {
        unlocked += "x" + std::to_string(i) + ",";
        army += "junk" + std::to_string(i) + "|";
    }
    unlocked += "202";  // not one of the first-start ids, which count as unlocked without a look
    store().SetString("UnlockedPlayers", unlocked);
    store().SetString("PlayerPositions", army);
    kestrel::Log::StartCapture();
    LoadEmptyBoard();
    Spawn(202, 3);
    for (int i = 0; i < 3; ++i)
        manager().UpdatePlayerPositions();  // reads the whole list once per unit on the board
    StepFrames(3);

    std::string log = kestrel::Log::TakeCaptured();
    EXPECT_EQ(Count(log, "skipping an unlocked-list piece"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "army piece it cannot place"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "'x0'"), 1u);

    kestrel::Log::FlushRepeated();
    log = kestrel::Log::TakeCaptured();
    EXPECT_EQ(Count(log, "\n"), 2u) << log;
    EXPECT_NE(log.find("'x1999' (the last of "), std::string::npos) << log;
    EXPECT_NE(log.find("junk1999 (the last of 1999 more like this)"), std::string::npos) << log;
}

TEST_F(StoredListWarningTest, AnUnlockedListIsReadPieceByPieceAsTheStoredTextSays)
{
    LoadEmptyBoard();
    // 202 and 203 are no first-start ids: only the stored list can unlock them. A piece is a whole
    // integer, blanks before it and a sign allowed; empty pieces, trailing text and numbers beyond
    // an int are skipped without losing the rest of the list.
    struct Case { const char* list; bool has202, has203; } cases[] = {
        {"202,203", true, true},   {"202,,203", true, true},     {",202,", true, false},
        {"202,", true, false},     {" 202,+203", true, true},    {"202x,203 ", false, false},
        {"", false, false},        {",", false, false},          {"99999999999,203", false, true},
        {"-202,0203", false, true}, {"202\n,203", false, true},
    };
    for (const Case& c : cases) {
        store().SetString("UnlockedPlayers", c.list);
        EXPECT_EQ(manager().isPlayerUnlocked(202), c.has202) << '"' << c.list << '"';
        EXPECT_EQ(manager().isPlayerUnlocked(203), c.has203) << '"' << c.list << '"';
        EXPECT_TRUE(manager().isPlayerUnlocked(201)) << '"' << c.list << '"';   // first-start ids always
    }
}

}  // namespace
}  // namespace TovikKestrel::testing
