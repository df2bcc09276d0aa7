// The layout of every screen of the match: the controls a player sees never overlap one another,
// unless one lies inside the other, and the frame-rate label sits on none. A control covered by a
// full-screen backdrop drawn after it (a popup's dim, a result screen's) is not seen.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "game/match/PopupNewCharacter.h"
#include "tests/game/FakeAds.h"
#include "tests/support/BoardFixture.h"
#include "ui/SoundButton.h"

namespace TovikKestrel::testing {
namespace {

// Opens every screen in the case table and compares the screen rectangles of the controls a player
// can see there. A case gives a level and a function that brings its screen up; Open() prepares
// the store and an empty board first and then runs that function. SeenControls then walks the
// drawn objects and returns the controls still visible. Both tests judge that list with Inside and
// Overlap, one comparing controls with each other, the other comparing them with the frame-rate
// label.
struct Control {
    std::string name;
    kestrel::Rect rect;
};

// Shared edges count as inside, so a rectangle is inside itself and a backdrop exactly as large as
// a control still covers it.
bool Inside(const kestrel::Rect& a, const kestrel::Rect& b)
{
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

// The comparisons are strict, so neighbours that only touch don't overlap: with x 0, width 50
// beside x 50, width 50, the test 50 < 50 fails.
bool Overlap(const kestrel::Rect& a, const kestrel::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Buttons and text fields in drawing order, forgetting those that a panel or backdrop drawn later
// covers whole (a control over another control is what the test is about, so controls hide nothing).
std::vector<Control> SeenControls(kestrel::Engine& engine)
{
    std::vector<Control> seen;
    // The result depends on the drawing order. A backdrop only removes controls collected before
    // it, so a popup's own buttons, drawn after its dim, stay in the list.
    engine.System<kestrel::EventSystem>()->ForEachDrawn([&](kestrel::GameObject* o) {
        auto* rect = o->GetComponent<kestrel::UiRect>();
        if (!rect)
            return;
        const kestrel::Rect r = rect->ScreenRect();
        const bool control = o->GetComponent<kestrel::Button>() || o->GetComponent<kestrel::InputField>();
        auto* image = o->GetComponent<kestrel::Image>();
        // Only an enabled image that takes hits hides anything; a purely decorative one removes
        // nothing. The control must lie wholly inside it, so one that sticks out at an edge is
        // still counted as seen.
        if (!control && image && image->takesHits && image->enabled())
            std::erase_if(seen, [&](const Control& c) { return Inside(c.rect, r); });
        if (control)
            seen.push_back({o->name, r});
    });
    return seen;
}

// Declared ahead because the case's function takes the fixture, while the fixture names the case
// as its parameter type.
class ScreenLayoutTest;
struct ScreenCase {
    const char* name;
    int level;
    std::function<void(ScreenLayoutTest&)> open;   // brings the screen up
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages; without it
// the struct would be shown as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// The using lines make inherited members public here, because the lambdas of the case table stand
// outside the class and call them on the fixture.
class ScreenLayoutTest : public BoardTest, public ::testing::WithParamInterface<ScreenCase> {
public:
    using BoardTest::LoadEmptyBoard;
    using BoardTest::Spawn;
    using GameSceneTest::manager;
    using GameSceneTest::StepFrames;
    using GameSceneTest::store;
    void PressNamed(const std::string& name)
    {
        // A missing button fails the test, but the assertion only leaves this helper; the calling
        // lambda carries on.
        kestrel::GameObject* o = engine.Find(name);
        ASSERT_NE(o, nullptr) << name;
        // Invokes the handler directly, without a simulated touch, so a button is pressed even
        // where something covers it.
        o->GetComponent<kestrel::Button>()->onClick.Invoke();
        StepFrames(2);
    }
    // A full board on both halves, the shop's buttons all shown.
    void FillBoard()
    {
        const int cells = manager().board->CellCount();
        for (int i = 0; i < cells; ++i) {
            // The two halves mirror each other: cell 0 gets 201 for the friends and 251 for the
            // enemy, cell 1 the reverse.
            Spawn(i % 2 ? 251 : 201, i, Side::Friend);
            Spawn(i % 2 ? 201 : 251, i, Side::Enemy);
        }
        StepFrames(2);
    }
    void Battle()
    {
        manager().OnStartGame();
        // Returns as soon as the state leaves StartWait, so the layout is taken at the beginning
        // of the fight.
        StepUntil([&] { return manager().state != GameManager::State::StartWait; });
    }
    // Until the result screen is up (three seconds after the end).
    void Result()
    {
        Battle();
        // Either menu ends the wait. Which one comes up depends on the units the case has placed
        // before.
        StepUntil([&] { return manager().WinMenu->activeSelf() || manager().LoseMenu->activeSelf(); });
        StepFrames(2);
    }
    void Open()
    {
        // The ads and the store values come before the board is loaded, so the scene starts with
        // them. Both popup chances are 0 to keep a random popup out of the other screens; the two
        // popup cases raise one of them again.
        ads = InstallFakeAds(engine);
        store().SetFloat("PlayerCoins", 100000);
        store().SetFloat("TryNewCharacterPopupChance", 0);
        store().SetFloat("ExtraCoinPopupChance", 0);
        LoadEmptyBoard(GetParam().level);
        GetParam().open(*this);
    }
    // Held by the fixture so that the fake lives as long as the test.
    std::shared_ptr<FakeAds> ads;
};

TEST_P(ScreenLayoutTest, SeenControlsDoNotOverlapUnlessNested)
{
    Open();
    const std::vector<Control> seen = SeenControls(engine);
    // Without this an empty screen would pass, since the loops below would have nothing to
    // compare.
    ASSERT_FALSE(seen.empty());
    // Starting j at i + 1 visits each pair once. Overlap is symmetric, but Inside is not, hence
    // the two calls to it below.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const Control &a = seen[i], &b = seen[j];
            if (Overlap(a.rect, b.rect))
                EXPECT_TRUE(Inside(a.rect, b.rect) || Inside(b.rect, a.rect))
                    << a.name << " [" << a.rect.x << ", " << a.rect.y << ", " << a.rect.width << ", " << a.rect.height
                    << "] overlaps " << b.name << " [" << b.rect.x << ", " << b.rect.y << ", " << b.rect.width << ", "
                    << b.rect.height << "]";
        }
}

// The development build's frame-rate label is drawn over the top bar; it must not sit on a control,
// though a control round the whole screen (the unlock show's tap-anywhere) may hold it.
TEST_P(ScreenLayoutTest, FrameRateLabelOverlapsNoSeenControl)
{
    Open();
    kestrel::GameObject* label = engine.Find("FpsText");
    // The skip stands before the null check, so a build without the label is skipped and not
    // failed.
    if (!kestrel::Platform::IsDevelopmentBuild())
        GTEST_SKIP() << "no frame-rate label outside development builds";
    ASSERT_NE(label, nullptr);
    const kestrel::Rect r = label->GetComponent<kestrel::UiRect>()->ScreenRect();
    // Nesting is allowed one way only: the label may lie inside a control, but a small control
    // inside the label's rectangle fails.
    for (const Control& c : SeenControls(engine))
        EXPECT_TRUE(!Overlap(r, c.rect) || Inside(r, c.rect))
            << "FpsText overlaps " << c.name << " [" << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", "
            << c.rect.height << "]";
}

// Both tests run once for each case. The case name becomes part of the test name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLayoutTest,
    ::testing::Values(
        ScreenCase{"PreparationSmallBoard", 5, [](ScreenLayoutTest& t) { t.FillBoard(); }},
        ScreenCase{"PreparationLargeBoard", 31, [](ScreenLayoutTest& t) { t.FillBoard(); }},
        ScreenCase{"Battle", 12,
                   [](ScreenLayoutTest& t) {
                       // The units must stand on the board before the battle starts.
                       t.FillBoard();
                       t.Battle();
                   }},
        ScreenCase{"WinWithEveryButton", 12,
                   [](ScreenLayoutTest& t) {
                       // Chances of 1 and 0 take the luck out of the result screen. The two
                       // expectations at the end prove that both buttons are really up, otherwise
                       // the layout would be checked on a barer screen.
                       t.store().SetFloat("LevelVideoBonusChance", 1);
                       t.store().SetFloat("LevelBonusChance", 0);
                       t.Spawn(205, 2);   // no enemy: won at the first check
                       t.Result();
                       EXPECT_TRUE(t.manager().WinClaim3xButton->activeInHierarchy());
                       EXPECT_TRUE(t.manager().WinNoThanksButton->activeInHierarchy());
                   }},
        ScreenCase{"WinWithBonus", 12,
                   [](ScreenLayoutTest& t) {
                       // The opposite choice to the case above: the bonus is certain, and the
                       // expectation confirms that its coin text is showing.
                       t.store().SetFloat("LevelBonusChance", 1);
                       t.Spawn(205, 2);
                       t.Result();
                       EXPECT_TRUE(t.manager().WinMenuBounsCoinText->gameObject()->activeInHierarchy());
                   }},
        ScreenCase{"Lose", 12, [](ScreenLayoutTest& t) { t.Result(); }},   // no friend: lost at once
        ScreenCase{"PopupTryHero", 8,
                   [](ScreenLayoutTest& t) {
                       // Open() has already loaded this level with the chance at 0, so the board
                       // is loaded a second time for the new value to take effect.
                       t.store().SetFloat("TryNewCharacterPopupChance", 1);
                       t.LoadEmptyBoard(8);
                       EXPECT_TRUE(t.manager().PopupFreeCharacter->activeSelf());
                   }},
        ScreenCase{"PopupExtraCoins", 8,
                   [](ScreenLayoutTest& t) {
                       // Needs the second load for the same reason as the hero popup.
                       t.store().SetFloat("ExtraCoinPopupChance", 1);
                       t.LoadEmptyBoard(8);
                       EXPECT_TRUE(t.manager().PopupExtraCoins->activeSelf());
                   }},
        ScreenCase{"PopupNewHero", 5,
                   [](ScreenLayoutTest& t) {
                       // Filled and activated by hand, so the case doesn't depend on the
                       // conditions under which the game shows it.
                       PopupNewCharacter* popup = t.manager().popupNewCharacter.Get();
                       popup->Init(203, "unit:203", 10, 20, "Man-at-Arms");
                       popup->gameObject()->SetActive(true);
                       t.StepFrames(2);
                   }},
        ScreenCase{"UnlockShow", 5,
                   [](ScreenLayoutTest& t) {
                       Player* hero = t.Spawn(203, 7);
                       t.StepFrames(1);
                       t.manager().setPlayerUnlocked(hero);
                       // Gives the show 30 frames to run before its controls are measured.
                       t.StepFrames(30);
                       EXPECT_TRUE(t.manager().NewCharAnimationMenu->activeSelf());
                   }},
        ScreenCase{"Collection", 5, [](ScreenLayoutTest& t) { t.PressNamed("CollectionButton"); }},
        ScreenCase{"Settings", 5, [](ScreenLayoutTest& t) { t.PressNamed("SettingButton"); }},
        ScreenCase{"ResetQuestion", 5,
                   [](ScreenLayoutTest& t) {
                       // The question is opened from the settings, so the controls of both are
                       // candidates for the check.
                       t.PressNamed("SettingButton");
                       t.PressNamed("DebugResetButton");
                   }},
        ScreenCase{"SimulatorPanel", 5,
                   [](ScreenLayoutTest& t) {
                       t.PressNamed("SettingButton");
                       t.PressNamed("SimShowButton");
                   }}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TovikKestrel::testing
