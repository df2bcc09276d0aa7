// The stored progress: defaults, flags, the army texts and the tutorial checkpoint armies.
#include "engine/core/Log.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {
namespace {

TEST(PlayerPosText, WritesEachRecordFollowedByTheSeparator)
{
    // An empty list gives empty text, without a lone separator.
    EXPECT_EQ(PlayerPos::ToJson({}), "");
    // The separator ends each record, the last one included, and does not just stand between them.
    // A negative id is written like any other.
    EXPECT_EQ(PlayerPos::ToJson({{201, 0, 2}, {-1, 3, 5}}),
              "{\"playerId\":201,\"row\":0,\"col\":2}|{\"playerId\":-1,\"row\":3,\"col\":5}|");
}

TEST(PlayerPosText, SkipsEmptyPiecesAndReadsKeysInAnyOrder)
{
    EXPECT_TRUE(PlayerPos::FromJson("").empty());
    // The doubled separator leaves an empty piece, which is passed over. The second record has no
    // col, which then reads as 0.
    auto list = PlayerPos::FromJson("{\"playerId\":5,\"row\":1,\"col\":0}||{\"row\":2,\"playerId\":7}");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (PlayerPos{5, 1, 0}));
    EXPECT_EQ(list[1], (PlayerPos{7, 2, 0}));
    // Separators at either end add no records, and a key the record does not know is ignored.
    auto withExtra = PlayerPos::FromJson("|{\"col\":4,\"other\":9,\"playerId\":3,\"row\":1}|");
    ASSERT_EQ(withExtra.size(), 1u);
    EXPECT_EQ(withExtra[0], (PlayerPos{3, 1, 4}));
}

TEST(PlayerPosText, SkipsAPieceThatIsNotAnObjectAndKeepsTheRest)
{
    // Capture has to be running before the read, since the message about the bad piece is logged
    // during it.
    kestrel::Log::StartCapture();
    // Two different failures: "oops" is not JSON at all, while [1,2] is valid JSON but not an
    // object. Both are dropped and the last record is still read.
    auto list = PlayerPos::FromJson("{\"playerId\":1,\"row\":0,\"col\":0}|oops|[1,2]|{\"playerId\":2,\"row\":0,\"col\":1}|");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].playerId, 2);
    EXPECT_NE(kestrel::Log::TakeCaptured().find("oops"), std::string::npos);
}

// Each piece reads as the JSON object it is, whether it is the text the game writes or not.
TEST(PlayerPosText, ReadsEachPieceAsTheJsonObjectItIs)
{
    struct Case {
        const char* piece;
        std::optional<PlayerPos> place;
    };
    // Numbers beyond the int range stop at its ends, so 2147483648 becomes 2147483647. A fraction
    // such as 2.5 reads as 0, just like a missing key. Text that breaks JSON itself, such as the
    // leading zero in 01, a trailing x or a missing brace, gives no place at all.
    const Case cases[] = {
        {R"({"playerId":12011,"row":3,"col":4})", PlayerPos{12011, 3, 4}},
        {R"({"playerId":-7,"row":-0,"col":0})", PlayerPos{-7, 0, 0}},
        {R"({"playerId":999999999,"row":-999999999,"col":1})", PlayerPos{999999999, -999999999, 1}},
        {R"({"playerId":2147483648,"row":-2147483649,"col":99999999999})", PlayerPos{2147483647, -2147483648, 2147483647}},
        {R"({"playerId":1234567890,"row":1,"col":2})", PlayerPos{1234567890, 1, 2}},
        {R"({ "playerId": 5, "row": 1, "col": 2 })", PlayerPos{5, 1, 2}},
        {R"({"row":1,"col":2,"playerId":5})", PlayerPos{5, 1, 2}},
        {R"({"playerId":5,"row":1})", PlayerPos{5, 1, 0}},
        {R"({"playerId":5,"row":1,"col":2.5})", PlayerPos{5, 1, 0}},
        {R"({"playerId":01,"row":1,"col":2})", std::nullopt},
        {R"({"playerId":5,"row":1,"col":2}x)", std::nullopt},
        {R"({"playerId":5,"row":1,"col":2)", std::nullopt},
        {R"({"playerId":-,"row":1,"col":2})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        // Unlike FromJson, ReadPieces keeps a piece it cannot read: the entry has its text but no
        // place. That is why one entry is expected in every case.
        const auto pieces = PlayerPos::ReadPieces(std::string(c.piece) + "|");
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].text, c.piece);
        EXPECT_EQ(pieces[0].place, c.place);
    }
}

TEST_F(GameSceneTest, FreshInstallReadsTheDefaults)
{
    // Nothing has been stored and no level loaded, so these values are the getters' own fallbacks.
    EXPECT_EQ(GameManager::CurrentLevel(), 1);
    EXPECT_EQ(GameManager::TrialNumber(), 1);
    EXPECT_EQ(GameManager::EnemyTrialNumber(), 1);
    EXPECT_EQ(GameManager::PlayerCoins(), 500.0f);
    EXPECT_EQ(GameManager::EnemyCoins(), 500.0f);
    EXPECT_EQ(GameManager::PlayerUnit(), 0);
    EXPECT_EQ(GameManager::UnlockedPlayers(), "1,101,201,251,301,351,11011,12011");
    EXPECT_EQ(GameManager::TutoCheckPoint(), 0);
    EXPECT_TRUE(GameManager::IsLastRoundWin());
    EXPECT_EQ(GameManager::LastWinTime(), 0);
    EXPECT_EQ(GameManager::NextShooterRequireCoins(), 100.0f);   // no balance object yet
    EXPECT_EQ(GameManager::NextAttackerRequireCoins(), 500.0f);
}

// Before a balance object exists, the prices and the play speed fall back to the balance table's
// local defaults: what a balance object reads from an empty store.
TEST_F(GameSceneTest, WithoutABalanceObjectPricesAndSpeedAreTheBalanceDefaults)
{
    // A precondition: with a balance object present, the getters below would not be showing their
    // fallback.
    ASSERT_EQ(GameBalance::Instance(), nullptr);
    const GameBalance local;   // the fixture's switch selects the local source; the store is empty
    EXPECT_EQ(GameManager::NextShooterRequireCoins(), float(local.DefaultShooterCoin()));
    EXPECT_EQ(GameManager::NextShooterRequireCoins_Enemy(), float(local.DefaultShooterCoin()));
    EXPECT_EQ(GameManager::NextAttackerRequireCoins(), float(local.DefaultAttackerCoin()));
    EXPECT_EQ(GameManager::NextAttackerRequireCoins_Enemy(), float(local.DefaultAttackerCoin()));
    EXPECT_EQ(GameManager::FastForwardSpeed(), local.DefaultFastForwardSpeed());
}

TEST_F(GameSceneTest, FlagsAndSpeedReadAsStored)
{
    // Only 1 counts as true for this flag; 2 reads as false even though it is not zero.
    store().SetInt("IsLastRoundWin", 2);
    EXPECT_FALSE(GameManager::IsLastRoundWin());
    GameManager::SetIsLastRoundWin(true);
    EXPECT_EQ(store().GetInt("IsLastRoundWin"), 1);
    LoadGameScene(5);
    // A stored 0 is not taken as a speed and reads as 2, while 3 below comes back as stored.
    store().SetInt("FastForwardSpeed", 0);
    EXPECT_EQ(GameManager::FastForwardSpeed(), 2);
    store().SetInt("FastForwardSpeed", 3);
    EXPECT_EQ(GameManager::FastForwardSpeed(), 3);
}

TEST_F(GameSceneTest, AbsentArmiesReadAsTheDefaultArmy)
{
    // At checkpoint 3 the tutorial is over, so the load puts no checkpoint army in place and the
    // army keys stay absent.
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(5);
    for (Side side : BOTH_SIDES) {
        // Each side is read into its own list, and both must come out as the same three units.
        manager().LoadPlayerPositions(side);
        const auto& list = side == Side::Enemy ? manager().EnemyPositions : manager().PlayerPositions;
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0], (PlayerPos{251, 0, 2}));
        EXPECT_EQ(list[1], (PlayerPos{251, 0, 3}));
        EXPECT_EQ(list[2], (PlayerPos{201, 0, 1}));
    }
}

// The two "unchanged" marks go together: with negative coins the test never looks at army, so it
// may be null there.
struct CheckpointCase {
    int level;
    int checkpoint;
    float coins;              // -1: unchanged
    const char* army;         // nullptr: unchanged
};

class CheckpointArmyTest : public GameSceneTest, public ::testing::WithParamInterface<CheckpointCase> {};

TEST_P(CheckpointArmyTest, RestoresTheCheckpointArmyOnTutorialLevels)
{
    const CheckpointCase c = GetParam();
    // The values stored here match none that a checkpoint restores, so untouched and rewritten
    // keys can be told apart. They must be in place before the load, which does the restoring.
    store().SetInt("tutoCheckPoint", c.checkpoint);
    store().SetFloat("PlayerCoins", 1234);
    store().SetFloat("NextAttackerRequireCoins", 9999);
    store().SetString("PlayerPositions", "kept");
    LoadGameScene(c.level);
    if (c.coins < 0) {
        EXPECT_EQ(store().GetFloat("PlayerCoins"), 1234.0f);
        EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins"), 9999.0f);
        EXPECT_EQ(store().GetString("PlayerPositions"), "kept");
    } else {
        EXPECT_EQ(store().GetFloat("PlayerCoins"), c.coins);
        // Restoring a checkpoint also resets both prices, so the 9999 stored above must be gone.
        EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins"), 500.0f);
        EXPECT_EQ(store().GetFloat("NextShooterRequireCoins"), 100.0f);
        // The restored text has no separator after its last record, unlike what PlayerPos::ToJson
        // writes.
        EXPECT_EQ(store().GetString("PlayerPositions"), c.army);
        // The coin label must already show the restored amount once the load is done, not the 1234
        // stored before it.
        EXPECT_EQ(manager().PlayerCoinText->text, std::to_string(int(c.coins)));
    }
}

// The first three rows restore an army. The last two each break one condition: level 4 is in range
// but its checkpoint is 3, and checkpoint 2 would do but level 5 is too high.
INSTANTIATE_TEST_SUITE_P(
    Tutorial, CheckpointArmyTest,
    ::testing::Values(CheckpointCase{1, 0, 0, "{\"playerId\":201,\"row\":0,\"col\":2}"},
                      CheckpointCase{2, 1, 100, "{\"playerId\":201,\"row\":0,\"col\":2}"},
                      CheckpointCase{4, 2, 500, "{\"playerId\":201,\"row\":2,\"col\":2}|{\"playerId\":251,\"row\":0,\"col\":1}"},
                      CheckpointCase{4, 3, -1, nullptr},    // the tutorial is over
                      CheckpointCase{5, 2, -1, nullptr}));  // only levels 1 to 4

TEST_F(GameSceneTest, CheckpointArmyIsSkippedWithoutTheDetailedTutorial)
{
    // Level 1 on a fresh store would otherwise restore checkpoint 0 and set the coins to 0, so the
    // 1234 that remain show that the switch stops it.
    store().SetInt("UseDetailTuto", 0);
    store().SetFloat("PlayerCoins", 1234);
    LoadGameScene(1);
    EXPECT_EQ(store().GetFloat("PlayerCoins"), 1234.0f);
}

}  // namespace
}  // namespace TovikKestrel::testing
