// The unit shop: which of the four buttons show for the coins against each cost, coin purchases
// with their costs, and the rewarded purchases with their delays, on a full half and twice a level.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/FakeAds.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

// A button that is not set counts as hidden. Looks at the object's own flag, not at whether its
// parents are active.
bool Shown(const kestrel::Ref<kestrel::GameObject>& o) { return o && o->activeSelf(); }

// Adds to the board fixture a quiet level to shop in, and a reading of the friend half that can be
// compared as one value.
class ShopTest : public BoardTest {
protected:
    // An empty board at level 5 whose opponent is ready at once and buys nothing meanwhile.
    void LoadShop(int level = 5)
    {
        // Stored before the load, so that the level already finds it when it starts.
        store().SetInt("IsLastRoundWin", 0);
        LoadEmptyBoard(level);
    }
    // Puts a shooter on each friend cell that is still free and leaves units already there alone.
    // Spawning goes past the shop, so neither coins nor costs change.
    void FillFriendHalf()
    {
        for (int cell : manager().board->gridIds)
            if (!UnitOn(cell))
                Spawn(251, cell);
    }
    std::vector<std::pair<int, int>> FriendUnits()   // (id, cell) in cell order
    {
        // Walking the cells upwards gives the order by cell, so two results can be compared
        // directly whatever order the units were bought in.
        std::vector<std::pair<int, int>> units;
        for (int i = 0; i < manager().board->CellCount(); ++i)
            if (Player* p = UnitOn(i))
                units.emplace_back(p->playerId, i);
        return units;
    }
};

// The coin button shows from the exact cost upwards. Below the cost the video button takes its
// place, but only with an ads facade, a loaded ad and the level's offer together; if one is
// missing, neither button shows. With 100 coins the shooter, at 100, gets its coin button and the
// attacker, at 500, its video button.
TEST_F(ShopTest, ButtonsFollowTheCoinsAgainstEachCost)
{
    struct Case {
        const char* name;
        float coins;
        // The three conditions for a video button; adReady has no effect where there is no facade
        // to carry it.
        bool facade, adReady, allowFree;
        // The expected visibility of the four buttons.
        bool shooterCoin, shooterVideo, attackerCoin, attackerVideo;
    };
    // Costs: shooter 100, attacker 500.
    const Case cases[] = {
        {"equal to the shooter cost", 100, true, true, true, true, false, false, true},
        {"equal to the attacker cost", 500, true, true, true, true, false, true, false},
        {"above both", 501, true, true, true, true, false, true, false},
        {"below both with an ad and the offer", 99.5f, true, true, true, false, true, false, true},
        {"below both without a loaded ad", 99.5f, true, false, true, false, false, false, false},
        {"below both without the level's offer", 99.5f, true, true, false, false, false, false, false},
        {"below both without an ads facade", 99.5f, false, true, true, false, false, false, false},
        {"between the costs without an ad", 300, true, false, true, true, false, false, false},
    };
    LoadShop();
    store().SetFloat("NextShooterRequireCoins", 100);
    store().SetFloat("NextAttackerRequireCoins", 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FakeAds> ads;
        // Without the facade no AdsManager object is created, which is the state the "without an
        // ads facade" case needs.
        if (c.facade) {
            ads = InstallFakeAds(engine);
            ads->rewardedReady = c.adReady;
        }
        store().SetFloat("PlayerCoins", c.coins);
        manager()._isAllowBuyFreeCharacter = c.allowFree;
        // Changing the store or the offer does not move the buttons by itself; this call reads
        // both and sets them.
        manager().UpdateBuyButtons();
        EXPECT_EQ(Shown(manager().ShooterButtonCoin), c.shooterCoin);
        EXPECT_EQ(Shown(manager().ShooterButtonVideo), c.shooterVideo);
        EXPECT_EQ(Shown(manager().AttackerButtonCoin), c.attackerCoin);
        EXPECT_EQ(Shown(manager().AttackerButtonVideo), c.attackerVideo);
        // Removed at once, or the next case would still find this case's facade.
        if (c.facade)
            engine.DestroyImmediate(engine.Find("AdsManager"));
    }
}

// The fraction is dropped from the shown cost: 120.5 reads "120K", where rounding a half up would
// give 121, and 1234.4 reads "1234K".
TEST_F(ShopTest, CostTextsUseTheCompactFormat)
{
    store().SetInt("PlayerUnit", 3);   // every amount in thousands
    LoadShop();
    store().SetFloat("NextShooterRequireCoins", 120.5f);
    store().SetFloat("NextAttackerRequireCoins", 1234.4f);
    manager().UpdateBuyButtons();
    EXPECT_EQ(manager().ShooterCoinText->text, "120K");
    EXPECT_EQ(manager().AttackerCoinText->text, "1234K");
}

// Each purchase takes the current cost and then raises the cost of that type alone by a fifth.
// From 2000 coins the first attacker costs 500, leaving 1500 and a next cost of 600; the first
// shooter costs 100, leaving 1400 and a next cost of 120. Both types draw on one sequence of
// cells, which starts in the middle of the front row and moves outwards: 2, 1, 3, 0, 4.
TEST_F(ShopTest, CoinPurchasesPayTheCostRaiseItAndFillCellsInHandOutOrder)
{
    struct Step {
        bool attacker;
        int cell;
        float coinsAfter, attackerCostAfter, shooterCostAfter;
    };
    const Step steps[] = {
        {true, 2, 1500, 600, 100},
        {false, 1, 1400, 600, 120},
        {true, 3, 800, 720, 120},
        {false, 0, 680, 720, 144},
        {false, 4, 536, 720, 172.8f},
    };
    LoadShop();
    store().SetFloat("PlayerCoins", 2000);
    std::vector<std::pair<int, int>> expected;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.attacker ? "attacker" : "shooter") << " onto cell " << s.cell);
        // Counted before the press, so the check below proves exactly one new sound per purchase.
        const size_t sounds = audio.plays.size();
        s.attacker ? manager().OnAttackerButtonCoin() : manager().OnShooterButtonCoin();
        expected.emplace_back(s.attacker ? 201 : 251, s.cell);
        // FriendUnits reports by cell, while purchases arrive as 2, 1, 3, 0, 4, so the expectation
        // is sorted the same way.
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.second < b.second; });
        EXPECT_EQ(FriendUnits(), expected);
        // Compared with tolerance, because costs such as 172.8 have no exact float.
        EXPECT_FLOAT_EQ(GameManager::PlayerCoins(), s.coinsAfter);
        EXPECT_FLOAT_EQ(GameManager::NextAttackerRequireCoins(), s.attackerCostAfter);
        EXPECT_FLOAT_EQ(GameManager::NextShooterRequireCoins(), s.shooterCostAfter);
        // The test calls no refresh, so the purchase itself must have brought the texts up to
        // date.
        EXPECT_EQ(manager().PlayerCoinText->text, manager().FormatFloat(GameManager::PlayerCoins()));
        EXPECT_EQ(manager().ShooterCoinText->text, manager().FormatFloat(GameManager::NextShooterRequireCoins()));
        ASSERT_EQ(audio.plays.size(), sounds + 1);
        EXPECT_EQ(audio.plays.back().clip, "new_unit");
    }
    // Stored at once: the next level starts from this army.
    EXPECT_EQ(store().GetString("PlayerPositions"),
              "{\"playerId\":251,\"row\":0,\"col\":0}|{\"playerId\":251,\"row\":0,\"col\":1}|"
              "{\"playerId\":201,\"row\":0,\"col\":2}|{\"playerId\":201,\"row\":0,\"col\":3}|"
              "{\"playerId\":251,\"row\":0,\"col\":4}|");
}

// Paying 500 of 500 coins leaves 0 against a next cost of 600, so the purchase has to hide its own
// coin button. The video buttons of both types then depend on the offer alone, since 0 coins are
// below either cost.
TEST_F(ShopTest, BuyingTheLastAffordableAttackerSwapsItsButtonForTheOffer)
{
    for (bool offer : {false, true}) {
        SCOPED_TRACE(offer ? "with the offer" : "without the offer");
        auto ads = InstallFakeAds(engine);
        LoadShop();
        store().SetFloat("PlayerCoins", 500);
        store().SetFloat("NextAttackerRequireCoins", 500);
        // Set after the load, so that the round's value is the one in force when the buttons are
        // refreshed.
        manager()._isAllowBuyFreeCharacter = offer;
        manager().UpdateBuyButtons();
        ASSERT_TRUE(Shown(manager().AttackerButtonCoin));
        manager().OnAttackerButtonCoin();
        EXPECT_EQ(GameManager::PlayerCoins(), 0.0f);
        EXPECT_EQ(GameManager::NextAttackerRequireCoins(), 600.0f);
        EXPECT_FALSE(Shown(manager().AttackerButtonCoin));
        EXPECT_EQ(Shown(manager().AttackerButtonVideo), offer);
        EXPECT_EQ(Shown(manager().ShooterButtonVideo), offer);
        // The second round installs a facade of its own, so this one has to go first.
        engine.DestroyImmediate(engine.Find("AdsManager"));
    }
}

// With 5000 coins against costs of 500 and 100, only the lack of a free cell can stop the
// purchases. A refused press changes no cost and plays no sound, and the video buttons must refuse
// before an ad is shown, not after it.
TEST_F(ShopTest, FullHalfTakesNoPurchase)
{
    auto ads = InstallFakeAds(engine);
    LoadShop();
    FillFriendHalf();
    store().SetFloat("PlayerCoins", 5000);
    const auto before = FriendUnits();
    manager().OnAttackerButtonCoin();
    manager().OnShooterButtonCoin();
    manager().OnAttackerButtonVideo();
    manager().OnShooterButtonVideo();
    EXPECT_EQ(FriendUnits(), before);
    EXPECT_EQ(GameManager::PlayerCoins(), 5000.0f);
    EXPECT_EQ(GameManager::NextAttackerRequireCoins(), 500.0f);
    EXPECT_EQ(GameManager::NextShooterRequireCoins(), 100.0f);
    EXPECT_TRUE(ads->rewardedShown.empty());
    EXPECT_TRUE(audio.plays.empty());
}

// The handlers check for the ad themselves and do not rely on the button being hidden. No listener
// may be left behind, as a later reward would then reach it.
TEST_F(ShopTest, VideoPurchaseNeedsALoadedAd)
{
    LoadShop();
    manager().OnAttackerButtonVideo();   // no ads facade at all
    auto ads = InstallFakeAds(engine);
    ads->rewardedReady = false;
    manager().OnAttackerButtonVideo();
    manager().OnShooterButtonVideo();
    EXPECT_TRUE(ads->rewardedShown.empty());
    EXPECT_FALSE(ads->listener);
}

// Two rewarded attackers in one level: each grant lands one frame after the reward and costs
// nothing; it ends the level's offer, but the video button stays until the next refresh, so the
// player can press it again. A coin purchase refreshes the buttons and the offer is gone.
TEST_F(ShopTest, RewardedAttackerLandsOnTheNextFrameAndCanBeHadTwice)
{
    auto ads = InstallFakeAds(engine);
    LoadShop();
    // Below both costs, so the attacker is on offer by video and not for coins.
    store().SetFloat("PlayerCoins", 50);
    manager()._isAllowBuyFreeCharacter = true;
    manager().UpdateBuyButtons();
    ASSERT_TRUE(Shown(manager().AttackerButtonVideo));

    manager().OnAttackerButtonVideo();
    ads->listener = nullptr;   // closed without a reward: nothing comes
    // Longer than the one frame a grant takes, so a unit that came without a reward would show up
    // here.
    StepFrames(2);
    EXPECT_TRUE(FriendUnits().empty());
    EXPECT_TRUE(Shown(manager().AttackerButtonVideo));

    // The same hand-out order as for coin purchases: the middle cell, then the one to its left.
    for (int cell : {2, 1}) {
        SCOPED_TRACE(::testing::Message() << "grant onto cell " << cell);
        ASSERT_TRUE(Shown(manager().AttackerButtonVideo));
        manager().OnAttackerButtonVideo();
        EXPECT_EQ(ads->rewardedShown.back(), "buy_attacker");
        const size_t before = FriendUnits().size();
        ads->GrantReward();
        // Still the old count within the frame of the reward; the unit comes with the step that
        // follows.
        EXPECT_EQ(FriendUnits().size(), before);
        StepFrames(1);
        ASSERT_EQ(FriendUnits().size(), before + 1);
        EXPECT_EQ(UnitOn(cell)->playerId, 201);
        EXPECT_FALSE(manager()._isAllowBuyFreeCharacter);
        EXPECT_TRUE(Shown(manager().AttackerButtonVideo)) << "kept until the next refresh";
        EXPECT_EQ(audio.plays.back().clip, "new_unit");
    }
    // The ad closed without a reward plus the two that granted a unit.
    EXPECT_EQ(ads->rewardedShown.size(), 3u);
    EXPECT_EQ(GameManager::PlayerCoins(), 50.0f);
    // A rewarded unit does not raise the cost of the next one.
    EXPECT_EQ(GameManager::NextAttackerRequireCoins(), 500.0f);
    EXPECT_EQ(store().GetString("PlayerPositions"),
              "{\"playerId\":201,\"row\":0,\"col\":1}|{\"playerId\":201,\"row\":0,\"col\":2}|");

    // Exactly the shooter's cost, so the purchase goes through and leaves 0 coins. That is below
    // both costs again, yet no video button returns because the offer has been used up.
    store().SetFloat("PlayerCoins", 100);
    manager().OnShooterButtonCoin();
    EXPECT_FALSE(Shown(manager().AttackerButtonVideo)) << "the refresh ends the offer";
    EXPECT_FALSE(Shown(manager().ShooterButtonVideo));
}

// The parameter is the stored fast-forward speed.
class RewardedShooterTest : public ShopTest, public ::testing::WithParamInterface<int> {};

// The shooter's grant waits speed x 0.1 s of game time; preparation runs at time scale 1.
TEST_P(RewardedShooterTest, GrantWaitsTheSpeedTimesATenthOfASecond)
{
    const int speed = GetParam();
    store().SetInt("FastForwardSpeed", speed);
    auto ads = InstallFakeAds(engine);
    LoadShop();
    store().SetFloat("PlayerCoins", 0);
    manager().OnShooterButtonVideo();
    EXPECT_EQ(ads->rewardedShown, std::vector<std::string>{"buy_shooter"});
    ads->GrantReward();
    // At speed 3 the grant takes 18 frames: after 17 the cell is still empty, after the 18th the
    // unit stands there.
    const int frames = 6 * speed;   // 0.1 s is six frames at 60 a second
    StepFrames(frames - 1);
    EXPECT_EQ(UnitOn(2), nullptr);
    StepFrames(1);
    ASSERT_NE(UnitOn(2), nullptr);
    EXPECT_EQ(UnitOn(2)->playerId, 251);
    EXPECT_EQ(GameManager::NextShooterRequireCoins(), 100.0f);
}
INSTANTIATE_TEST_SUITE_P(Speeds, RewardedShooterTest, ::testing::Values(1, 2, 3));

// The free cell is looked for when the reward lands, not when the button is pressed. If the half
// has filled up by then no unit comes, and the level's offer is not used up either.
TEST_F(ShopTest, RewardLandingOnAFullHalfIsLost)
{
    auto ads = InstallFakeAds(engine);
    LoadShop();
    for (bool attacker : {true, false}) {
        SCOPED_TRACE(attacker ? "attacker" : "shooter");
        // Empties the half again, since the press is accepted only while a cell is free.
        ClearBoard();
        manager()._isAllowBuyFreeCharacter = true;
        attacker ? manager().OnAttackerButtonVideo() : manager().OnShooterButtonVideo();
        ASSERT_TRUE(ads->listener);
        FillFriendHalf();   // the half fills while the ad plays
        const auto before = FriendUnits();
        ads->GrantReward();
        // Well past the longest delay tested above, 18 frames for a shooter at speed 3, so a late
        // grant would be noticed.
        StepFrames(30);
        EXPECT_EQ(FriendUnits(), before);
        EXPECT_TRUE(manager()._isAllowBuyFreeCharacter);   // nothing was granted
    }
}

}  // namespace
}  // namespace TovikKestrel::testing
