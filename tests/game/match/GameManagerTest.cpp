// The match controller's level: set-up, the battle start, the end poll, the result delay, the reload.
#include "engine/core/Log.h"
#include "game/board/Player.h"
#include "game/tutorial/TutoHand.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {
namespace {

using State = GameManager::State;

bool Shown(const kestrel::Ref<kestrel::GameObject>& o) { return o && o->activeInHierarchy(); }

TEST_F(GameSceneTest, SceneLoadRunsTheWholeSetUpInItsFirstFrame)
{
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(5);
    GameManager& gm = manager();
    EXPECT_EQ(gm.state, State::StartWait);
    EXPECT_EQ(gm.LevelText->text, "Lv. 5");
    EXPECT_EQ(gm.FastForwardText->text, "x2");          // the balance's default speed
    EXPECT_EQ(gm.FastForwardTextGameMenu->text, "x2");
    EXPECT_EQ(gm.PlayerCoinText->text, "500");
    EXPECT_TRUE(Shown(gm.StartMenu));
    EXPECT_FALSE(Shown(gm.GameMenu));
    EXPECT_FALSE(Shown(gm.WinMenu));
    EXPECT_FALSE(Shown(gm.LoseMenu));
    EXPECT_FALSE(Shown(gm.DarkBlocker));
    EXPECT_FALSE(Shown(gm.PopupExtraCoins));
    EXPECT_EQ(gm.friends.size(), 3u);   // both stored default armies are placed
    EXPECT_EQ(gm.enemies.size(), 3u);
    EXPECT_FALSE(gm.enemyReady);        // the enemy AI buys and merges over the next seconds
    EXPECT_EQ(gm.default_attacker_id, 201);
    EXPECT_EQ(gm.default_shooter_id, 251);
    EXPECT_EQ(gm.playerTemplates.size(), ShippedCatalogue().playerTemplates.size());
}

// The buy buttons show the catalogue's icons of the two kinds ("unit:attacker", "unit:shooter"),
// not the look of the unit each one sells.
TEST_F(GameSceneTest, BuyButtonsShowTheDesignersIcons)
{
    ASSERT_TRUE(ShippedCatalogue().attacker_icon && ShippedCatalogue().shooter_icon);
    LoadGameScene(5);
    GameManager& gm = manager();
    for (const auto* image : {gm.AttackerButtonCoinImage.Get(), gm.AttackerButtonVideoImage.Get()}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->picture, "unit:attacker") << image->gameObject()->name;
    }
    for (const auto* image : {gm.ShooterButtonCoinImage.Get(), gm.ShooterButtonVideoImage.Get()}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->picture, "unit:shooter") << image->gameObject()->name;
    }
}

TEST_F(GameSceneTest, EmptyFriendRosterLosesAtTheFirstCheck)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetString("PlayerPositions", "");   // no army to place
    store().SetInt("IsLastRoundWin", 0);        // the opponent keeps its army and is ready at once
    LoadGameScene(5);
    manager().OnStartGame();
    EXPECT_EQ(manager().tutoHand->text->text, "Waiting for opponent..");
    EXPECT_FALSE(Shown(manager().StartButton));
    StepFrames(1);   // the first check runs inside the battle-start step
    EXPECT_EQ(manager().state, State::Lose);
    EXPECT_FALSE(Shown(manager().tutoHand->gameObject()));
    // The battle screen stays up during the result delay.
    EXPECT_TRUE(Shown(manager().GameMenu));
    EXPECT_FALSE(Shown(manager().LoseMenu));
}

TEST_F(GameSceneTest, LivingEnemyKeepsThePollGoingAndAWipedOutEnemyWins)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetString("PlayerPositions", "");
    store().SetString("EnemyPositions", "");
    store().SetInt("IsLastRoundWin", 0);
    LoadGameScene(5);
    GameManager& gm = manager();
    auto makeUnit = [&](const char* name) {
        auto* p = engine.CreateGameObject(name)->AddComponent<Player>();
        p->state = Player::State::ALIVE;
        return kestrel::Ref<Player>(p);
    };
    gm.friends.push_back(makeUnit("friend"));
    kestrel::Ref<Player> enemy = makeUnit("enemy");
    gm.enemies.push_back(enemy);
    gm.OnStartGame();
    StepFrames(30);
    EXPECT_EQ(gm.state, State::Playing);
    enemy->state = Player::State::DEAD;
    StepFrames(7);   // the next poll, 0.1 s of real time later at any speed
    EXPECT_EQ(gm.state, State::Win);
}

class ResultDelayTest : public GameSceneTest, public ::testing::WithParamInterface<int> {};

// The result screen comes 3 s of real time after the end, whatever the battle speed.
TEST_P(ResultDelayTest, ResultScreenComesThreeRealSecondsAfterTheEnd)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("FastForwardSpeed", GetParam());
    store().SetString("PlayerPositions", "");
    store().SetInt("IsLastRoundWin", 0);
    LoadGameScene(5);
    manager().OnStartGame();
    StepFrames(1);
    ASSERT_EQ(manager().state, State::Lose);
    EXPECT_EQ(engine.time().timeScale, float(GetParam()));
    StepFrames(179);
    EXPECT_FALSE(Shown(manager().LoseMenu));
    StepFrames(1);
    EXPECT_TRUE(Shown(manager().LoseMenu));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
}
INSTANTIATE_TEST_SUITE_P(Speeds, ResultDelayTest, ::testing::Values(1, 2, 3));

TEST_F(GameSceneTest, FastForwardCyclesOneTwoThreeAndLeavesOtherSpeedsAlone)
{
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(5);
    GameManager& gm = manager();
    const int expected[] = {3, 1, 2, 3};   // the absent speed reads as the default 2
    for (int speed : expected) {
        gm.OnFastForwardButton();
        EXPECT_EQ(store().GetInt("FastForwardSpeed"), speed);
        EXPECT_EQ(engine.time().timeScale, float(speed));   // applies at once, during preparation too
        EXPECT_EQ(gm.FastForwardText->text, "x" + std::to_string(speed));
    }
    store().SetInt("FastForwardSpeed", 7);
    gm.OnFastForwardButton();
    EXPECT_EQ(store().GetInt("FastForwardSpeed"), 7);
    EXPECT_EQ(engine.time().timeScale, 7.0f);
}

TEST_F(GameSceneTest, ReloadMakesAFreshControllerAndKeepsTheBalanceObject)
{
    LoadGameScene(1);
    kestrel::Ref<GameManager> first(&manager());
    GameBalance* balance = &this->balance();
    kestrel::Ref<kestrel::GameObject> oldStartMenu = first->StartMenu;
    first->ReloadScene();
    StepFrames(1);
    EXPECT_FALSE(first);   // the old controller is gone; Instance names the new one
    EXPECT_NE(engine.Instance<GameManager>(), nullptr);
    EXPECT_EQ(manager().state, State::StartWait);
    EXPECT_FALSE(oldStartMenu);
    EXPECT_EQ(engine.Instance<GameBalance>(), balance);
    EXPECT_EQ(engine.ObjectCount() > 0, true);
    int balances = 0;
    engine.ForEachObject([&](kestrel::GameObject* o) { balances += o->GetComponent<GameBalance>() ? 1 : 0; });
    EXPECT_EQ(balances, 1);   // the reloaded scene's balance object removed itself
}

TEST_F(GameSceneTest, DebugResetDeletesEveryKeyAndReloadsIntoLevelOne)
{
    store().SetInt("CurrentLevel", 9);
    store().SetInt("sessionCount", 4);
    LoadGameScene(9);
    manager().OnDebugResetButton();
    EXPECT_TRUE(store().Entries().empty());
    StepFrames(1);
    EXPECT_EQ(manager().LevelText->text, "Lv. 1");
}

TEST_F(GameSceneTest, TimeStampTruncatesTheSeconds)
{
    engine.clock().SetMs(1900);
    EXPECT_EQ(GameManager::GetCurrentTimestamp(), 1);
    engine.clock().SetMs(1700000000999);
    EXPECT_EQ(GameManager::GetCurrentTimestamp(), 1700000000);
}

TEST_F(GameSceneTest, BattleStartStoresBothArmiesAndSetsTheSpeed)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("FastForwardSpeed", 3);
    store().SetInt("IsLastRoundWin", 0);   // the opponent is ready at once
    LoadGameScene(5);
    manager().OnStartGame();
    StepFrames(1);
    EXPECT_EQ(engine.time().timeScale, 3.0f);
    EXPECT_TRUE(store().HasKey("PlayerPositions"));
    EXPECT_TRUE(store().HasKey("EnemyPositions"));
}

}  // namespace
}  // namespace TovikKestrel::testing
