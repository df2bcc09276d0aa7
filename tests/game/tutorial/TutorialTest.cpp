// The tutorial as a player meets it: what each first level shows and allows at each checkpoint, the
// steps driven through the real pointer (buy button, drag over the cells), the blocker that
// swallows presses, the hand's glide, and the checkpoint and its completion event.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/board/DragPlayerHandler.h"
#include "game/tutorial/DarkBlocker.h"
#include "game/tutorial/TutoHand.h"
#include "tests/support/BoardFixture.h"
#include "ui/ButtonPulse.h"

namespace TovikKestrel::testing {
namespace {

using Status = Grid::Status;
using kestrel::Vector2;
using kestrel::Vector3;

bool Shown(const kestrel::Ref<kestrel::GameObject>& o) { return o && o->activeInHierarchy(); }

bool Pulsing(const kestrel::Ref<kestrel::GameObject>& button)
{
    auto* pulse = button->transform().parent()->gameObject()->GetComponent<ButtonPulse>();
    return pulse && pulse->Pulsing();
}

class TutorialTest : public BoardTest {
protected:
    void LoadTutorialLevel(int level, int checkpoint, bool detailTuto = true)
    {
        store().SetInt("tutoCheckPoint", checkpoint);
        store().SetInt("UseDetailTuto", detailTuto ? 1 : 0);
        store().SetInt("IsLastRoundWin", 0);   // past the tutorial the enemy AI keeps its army
        store().SetFloat("PlayerCoins", 500);    // both units affordable, unless a checkpoint army says otherwise
        LoadGameScene(level);
    }
    TutoHand& Hand() { return *manager().tutoHand; }
    DragPlayerHandler& Drag() { return *DragPlayerHandler::instance(); }
    Vector2 CentreOf(const kestrel::Ref<kestrel::GameObject>& o)
    {
        return o->GetComponent<kestrel::UiRect>()->ScreenRect().Center();
    }
    // A tap through the pointer, as a finger would give it.
    void Tap(Vector2 at)
    {
        Press(at);
        Release(at);
    }
    // A drag through the pointer from one friend cell to another, a few frames on the way.
    void DragCells(int from, int to)
    {
        const Vector2 a = ScreenOf(from), b = ScreenOf(to);
        Press(a);
        for (int i = 1; i <= 4; ++i)
            MoveTo(a + (b - a) * (float(i) / 4));
        Release(b);
    }
    std::vector<int> Highlighted()
    {
        std::vector<int> cells;
        for (int i = 0; i < manager().board->CellCount(); ++i)
            if (Cell(i).status != Status::NORMAL)
                cells.push_back(i);
        return cells;
    }
};

TEST_F(TutorialTest, EachFirstLevelAndCheckpointShowsItsStep)
{
    struct Case {
        int level, checkpoint;
        bool detailTuto;
        const char* text;        // "" for no hand
        const char* animation;
        const char* handOn;      // the button the hand rests on, or "" for a path or no hand
        bool start, shooterCoin, attackerCoin, blocker;
        bool dragRunning;
        int allowedId;
    };
    const Case cases[] = {
        {1, 0, true, "Tap start to fight", "StartButton", "StartButton", true, false, false, false, false, 0},
        {1, 1, true, "Buy a new character", "BuyButton", "ShooterButtonCoin", false, true, false, true, false, 0},
        {1, 2, true, "", "", "", true, true, true, false, true, 0},
        {2, 2, true, "Buy a new character", "BuyButton", "AttackerButtonCoin", false, false, true, true, false, 0},
        {2, 3, true, "Buy a new character", "BuyButton", "AttackerButtonCoin", false, false, true, true, false, 0},
        {3, 3, true, "", "", "", true, true, true, false, true, 0},
        {1, 0, false, "Drag to merge", "Idle", "", true, true, true, false, true, 0},
        {2, 0, false, "", "", "", true, true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " checkpoint " << c.checkpoint
                                          << (c.detailTuto ? " detailed" : " simple"));
        LoadTutorialLevel(c.level, c.checkpoint, c.detailTuto);
        GameManager& gm = manager();
        const bool handShown = *c.text != '\0';
        EXPECT_EQ(Hand().isShow, handShown);
        EXPECT_EQ(Shown(gm.tutoHand->gameObject()), handShown);
        if (handShown) {
            EXPECT_EQ(Hand().text->text, c.text);
            EXPECT_EQ(Hand().currentAnimation, c.animation);
        }
        if (*c.handOn) {
            kestrel::GameObject* button = engine.Find(c.handOn);
            const Vector3 centre = TutoHand::ScreenPointOf(button);
            EXPECT_EQ(Hand().fromScreenPoint, centre);
            EXPECT_EQ(Hand().toScreenPoint, centre);
            EXPECT_EQ(Hand().ScreenPoint(), centre);
            StepFrames(30);   // resting on the button: it stays put
            EXPECT_EQ(Hand().ScreenPoint(), centre);
            EXPECT_EQ(Pulsing(gm.ShooterButtonCoin), std::string(c.handOn) == "ShooterButtonCoin");
            EXPECT_EQ(Pulsing(gm.AttackerButtonCoin), std::string(c.handOn) == "AttackerButtonCoin");
        } else {
            EXPECT_FALSE(Pulsing(gm.ShooterButtonCoin) || Pulsing(gm.AttackerButtonCoin));
        }
        EXPECT_EQ(Shown(gm.StartButton), c.start);
        EXPECT_EQ(Shown(gm.ShooterButtonCoin), c.shooterCoin);
        EXPECT_EQ(Shown(gm.AttackerButtonCoin), c.attackerCoin);
        EXPECT_EQ(Shown(gm.DarkBlocker), c.blocker);
        EXPECT_EQ(Drag().isRunning, c.dragRunning);
        EXPECT_EQ(Drag().allowedPlayerId, c.allowedId);
        EXPECT_TRUE(Highlighted().empty());
    }
}

TEST_F(TutorialTest, FirstLessonBuysTheShooterThenWaitsForTheAttackerOnCellTwelve)
{
    LoadTutorialLevel(1, 1);
    GameManager& gm = manager();
    StepFrames(1);
    // Covered controls swallow the press: no speed change, no click.
    const int speed = GameManager::FastForwardSpeed();
    const size_t soundsBefore = audio.plays.size();
    Tap(CentreOf(gm.FastForwardText->transform().parent()->gameObject()));
    Tap(CentreOf(gm.AttackerButtonCoin));
    EXPECT_EQ(GameManager::FastForwardSpeed(), speed);
    EXPECT_EQ(audio.plays.size(), soundsBefore);
    EXPECT_EQ(gm.friends.size(), 1u);

    Tap(CentreOf(gm.ShooterButtonCoin));
    ASSERT_NE(UnitOn(1), nullptr);   // the shop's own action ran first
    EXPECT_EQ(UnitOn(1)->playerId, gm.default_shooter_id);
    EXPECT_FALSE(Shown(gm.DarkBlocker));
    EXPECT_FALSE(Pulsing(gm.ShooterButtonCoin));
    EXPECT_TRUE(Drag().isRunning);
    EXPECT_EQ(Drag().allowedPlayerId, gm.default_attacker_id);
    EXPECT_EQ(Hand().text->text, "Move the character");
    EXPECT_EQ(Hand().currentAnimation, "Idle");
    EXPECT_TRUE(Hand().isShow);
    EXPECT_NEAR(Hand().fromScreenPoint.x, ScreenOf(2).x, 1e-3f);
    EXPECT_NEAR(Hand().toScreenPoint.y, ScreenOf(12).y, 1e-3f);
    EXPECT_EQ(Highlighted(), (std::vector<int>{2, 12}));

    DragCells(1, 6);   // the shooter is not the unit this lesson moves
    EXPECT_EQ(UnitOn(1)->playerId, gm.default_shooter_id);
    DragCells(2, 7);   // another cell: the step waits, the hand still points at 12
    EXPECT_EQ(UnitOn(7)->playerId, gm.default_attacker_id);
    EXPECT_FALSE(Shown(gm.StartButton));
    EXPECT_TRUE(Hand().isShow);
    EXPECT_NEAR(Hand().toScreenPoint.x, ScreenOf(12).x, 1e-3f);

    DragCells(7, 12);
    EXPECT_EQ(UnitOn(12)->playerId, gm.default_attacker_id);
    EXPECT_TRUE(Shown(gm.StartButton));
    EXPECT_FALSE(Hand().isShow);
    EXPECT_FALSE(Drag().isRunning);
    DragCells(12, 2);   // the board is locked again
    EXPECT_EQ(UnitOn(12)->playerId, gm.default_attacker_id);
}

TEST_F(TutorialTest, SecondLessonMergesTheNewAttackerAndHidesTheShop)
{
    LoadTutorialLevel(2, 2);
    GameManager& gm = manager();
    StepFrames(1);
    Tap(CentreOf(gm.AttackerButtonCoin));
    ASSERT_NE(UnitOn(2), nullptr);
    EXPECT_EQ(UnitOn(2)->playerId, gm.default_attacker_id);
    EXPECT_FALSE(Shown(gm.DarkBlocker) || Shown(gm.AttackerButtonCoin) || Shown(gm.ShooterButtonCoin));
    EXPECT_EQ(Hand().text->text, "Merge the characters");
    EXPECT_EQ(Highlighted(), (std::vector<int>{2, 12}));
    EXPECT_EQ(Drag().allowedPlayerId, gm.default_attacker_id);

    DragCells(1, 6);   // the shooter stays: only attackers may be picked up
    EXPECT_EQ(UnitOn(1)->playerId, gm.default_shooter_id);
    DragCells(2, 12);
    StepUntil([&] { return !gm.NewCharAnimationMenu->activeSelf() && Shown(gm.StartMenu); });
    EXPECT_EQ(UnitOn(12)->playerId, gm.default_attacker_id + 1);
    EXPECT_TRUE(Shown(gm.StartButton));
    EXPECT_FALSE(Hand().isShow);
    EXPECT_FALSE(Drag().isRunning);
    EXPECT_FALSE(Shown(gm.AttackerButtonCoin) || Shown(gm.ShooterButtonCoin));
}

// A step the player cannot finish never takes the start button away for good.
TEST_F(TutorialTest, LessonThatCannotBeFinishedLeavesTheLevelPlayable)
{
    // Level 2 reached at checkpoint 0 (a first battle won): the restored army has no coins for the
    // attacker, so the buying step does not start, and the unaffordable button stays hidden.
    LoadTutorialLevel(2, 0);
    EXPECT_EQ(GameManager::PlayerCoins(), 0);
    EXPECT_FALSE(Hand().isShow);
    EXPECT_TRUE(Shown(manager().StartButton));
    EXPECT_FALSE(Shown(manager().DarkBlocker) || Shown(manager().AttackerButtonCoin));

    // Level 2 past the tutorial with no other basic attacker: after the buy there is nothing to merge.
    store().SetString("PlayerPositions", "{\"playerId\":251,\"row\":0,\"col\":1}");
    LoadTutorialLevel(2, 3);
    StepFrames(1);
    Tap(CentreOf(manager().AttackerButtonCoin));
    EXPECT_EQ(manager().friends.size(), 2u);
    EXPECT_TRUE(Shown(manager().StartButton));
    EXPECT_FALSE(Hand().isShow);
    EXPECT_FALSE(Shown(manager().DarkBlocker));
    EXPECT_FALSE(Pulsing(manager().AttackerButtonCoin));
}

TEST_F(TutorialTest, SimpleHintGoesFromCellTwoToThreeAndEndsOnTheFirstMergeAnywhere)
{
    LoadTutorialLevel(1, 0, false);
    // The hint is set up with the level, before the first frame: its path still lies on the board.
    EXPECT_NEAR(Hand().fromScreenPoint.x, ScreenOf(2).x, 1e-2f);
    EXPECT_NEAR(Hand().fromScreenPoint.y, ScreenOf(2).y, 1e-2f);
    EXPECT_NEAR(Hand().toScreenPoint.x, ScreenOf(3).x, 1e-2f);
    EXPECT_NEAR(Hand().toScreenPoint.y, ScreenOf(3).y, 1e-2f);
    ClearBoard();
    Spawn(201, 7);
    Spawn(201, 8);
    Spawn(201, 0);
    StepFrames(1);
    DragCells(7, 4);   // a move: the hint stays
    EXPECT_TRUE(Hand().isShow);
    DragCells(8, 0);   // a merge away from cells 2 and 3
    EXPECT_EQ(UnitOn(0)->playerId, 202);
    EXPECT_FALSE(Hand().isShow);
    EXPECT_EQ(Hand().currentAnimation, "Idle");
}

TEST_F(TutorialTest, ListenerRemovedWhileTheEventIsRaisedIsSafeAndTakesEffectNextTime)
{
    LoadEmptyBoard();
    Spawn(201, 2);
    StepFrames(1);
    int first = 0, second = 0;
    int firstToken = 0, secondToken = 0;
    firstToken = Drag().AddPlayerMoveListener([&](Player*, Grid*, Grid*) {
        ++first;
        Drag().RemoveListener(firstToken);   // itself
        Drag().RemoveListener(secondToken);  // and the one after it, in the same raise
    });
    secondToken = Drag().AddPlayerMoveListener([&](Player*, Grid*, Grid*) { ++second; });
    DragCells(2, 7);
    DragCells(7, 8);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);   // called over the raise's snapshot, then gone
}

TEST_F(TutorialTest, HandGlidesToTheEndInMoveTimeLandsExactlyAndStartsOver)
{
    LoadEmptyBoard();
    TutoHand& hand = Hand();
    hand.MoveTime = 1.2f;
    hand._speed = 100;   // 120 screen units in 1.2 s; a quarter second is 25 units
    hand.init("Move the character", Vector3{100, 500, 0}, Vector3{100, 620, 0});
    EXPECT_EQ(hand._speed, 100);   // screen points leave the speed as it is
    hand.Show();
    std::vector<float> ys;
    for (int i = 0; i < 7; ++i) {
        engine.Step(0.25);
        ys.push_back(hand.ScreenPoint().y);
    }
    EXPECT_EQ(ys, (std::vector<float>{525, 550, 575, 600, 620, 500, 525}));
    const auto* rect = hand.HandAnimationHolder->GetComponent<kestrel::UiRect>();
    EXPECT_FLOAT_EQ(rect->position.y + rect->size.y * TutoHand::TIP_Y, 525);   // the fingertip is the point

    // World points: the speed makes one trip last MoveTime.
    Grid& from = Cell(2);
    Grid& to = Cell(12);
    hand.init("Move the character", from.gameObject(), to.gameObject());
    const float distance = Vector3::Distance(hand.fromScreenPoint, hand.toScreenPoint);
    EXPECT_NEAR(hand._speed * hand.MoveTime, distance, 1e-3f);
    EXPECT_NEAR(hand.fromScreenPoint.x, ScreenOf(2).x, 1e-3f);
    EXPECT_EQ(hand.ScreenPoint(), hand.fromScreenPoint);
}

// On a level where no step has placed the hand, the waiting notice shows it on the start button
// from its first frame, not in the screen's corner until it has run a frame.
TEST_F(TutorialTest, WaitingNoticeWithoutAStepShowsTheHandOnTheStartButtonAtOnce)
{
    const struct {
        int level, checkpoint;
    } cases[] = {{1, 2}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " checkpoint " << c.checkpoint);
        LoadTutorialLevel(c.level, c.checkpoint);
        const Vector3 start = TutoHand::ScreenPointOf(manager().StartButton.Get());
        manager().OnStartGame();
        EXPECT_EQ(Hand().ScreenPoint(), start);
        const auto* rect = Hand().HandAnimationHolder->GetComponent<kestrel::UiRect>();
        EXPECT_FLOAT_EQ(rect->position.x + rect->size.x * TutoHand::TIP_X, start.x);
        EXPECT_FLOAT_EQ(rect->position.y + rect->size.y * TutoHand::TIP_Y, start.y);
    }
}

TEST_F(TutorialTest, TextBackdropStaysOnTheScreen)
{
    LoadEmptyBoard();
    TutoHand& hand = Hand();
    const Vector3 points[] = {{5, 5, 0}, {1075, 5, 0}, {5, 1915, 0}, {1075, 1915, 0}, {540, 960, 0}};
    for (const Vector3& p : points) {
        hand.init("Waiting for opponent..", p, p);
        const kestrel::Rect r = hand.textBackground->gameObject()->GetComponent<kestrel::UiRect>()->ScreenRect();
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, kestrel::REFERENCE_WIDTH);
        EXPECT_LE(r.y + r.height, kestrel::REFERENCE_HEIGHT);
        EXPECT_FALSE(r.Contains({p.x, p.y}));   // it never hides the point the hand shows
    }
}

TEST_F(TutorialTest, CheckpointFollowsOutcomesAndReportsTheEnd)
{
    struct Case {
        int checkpoint;
        bool win;
        int after;
        bool completes;
    };
    const Case cases[] = {
        {0, true, 0, false},   // a win on level 1 at checkpoint 0 leaves it at 0
        {0, false, 1, false},
        {1, true, 2, false},
        {1, false, 1, false},
        {2, true, 3, true},
        {3, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "checkpoint " << c.checkpoint << (c.win ? " win" : " loss"));
        LoadTutorialLevel(1, c.checkpoint);
        kestrel::Log::StartCapture();
        if (c.win)
            manager().OnWinNextButton();
        else
            manager().OnLoseNextButton();
        const std::string log = kestrel::Log::TakeCaptured();
        EXPECT_EQ(GameManager::TutoCheckPoint(), c.after);
        EXPECT_EQ(log.find("LogSimpleEvent ns_tuto_complete") != std::string::npos, c.completes) << log;
        StepFrames(1);   // the reload
    }
}

}  // namespace
}  // namespace TovikKestrel::testing
