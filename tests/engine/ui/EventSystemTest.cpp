// Pointer dispatch to interface elements: what takes a press, where the release goes, when a
// button clicks and in what order its listeners run.
#include <gtest/gtest.h>

#include <map>

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Seq = std::vector<std::string>;
using Kind = Input::EventKind;

// Logs the downs and ups it receives.
class PointerProbe : public Behaviour<PointerProbe>, public PointerDownHandler, public PointerUpHandler {
public:
    // Probes may share one trace, so the order between elements shows as well. The test owns the
    // list and must keep it alive while events are delivered.
    explicit PointerProbe(Seq* trace) : trace(trace) {}
    Seq* trace;
    void OnPointerDown(const PointerEvent&) override { trace->push_back(name() + ".down"); }
    void OnPointerUp(const PointerEvent&) override { trace->push_back(name() + ".up"); }
};

// Sets up an event system and one canvas the size of the reference screen. Tests hang elements
// under the canvas and feed the engine's input queue, so events are dispatched by stepping frames
// rather than by calling handlers directly.
class UiEventSystemTest : public EngineTest {
protected:
    UiEventSystemTest()
    {
        events = &engine.AddSystem<EventSystem>(engine);
        canvas = engine.CreateGameObject("canvas");
        // The main camera's culling mask is matched against this layer, so it decides whether the
        // canvas is drawn and hit once such a camera exists.
        canvas->layer = UI_LAYER;
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>()->size = {REFERENCE_WIDTH, REFERENCE_HEIGHT};
    }

    // The rectangle is relative to the parent, or to the canvas when parent is null. Creation
    // order matters: a later sibling lies on top of an earlier one.
    GameObject* Element(const std::string& name, GameObject* parent, Rect r)
    {
        GameObject* o = engine.CreateGameObject(name, parent ? parent : canvas);
        auto* rect = o->AddComponent<UiRect>();
        rect->position = {r.x, r.y};
        rect->size = {r.width, r.height};
        return o;
    }
    // A button with a background image; its bound action counts clicks under its name.
    Button* MakeButton(const std::string& name, Rect r, GameObject* parent = nullptr)
    {
        GameObject* o = Element(name, parent, r);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        // name is captured by value because the action runs after this call has returned. A count
        // starts at zero on the first use of its key.
        b->onClick.Bind("On" + name, [this, name] { ++clicks[name]; });
        return b;
    }
    // Each event in a frame of its own.
    void Play(const std::vector<std::pair<Kind, Vector2>>& script)
    {
        // Stepping after each event lets a press be dispatched, and its state kept, before the
        // next event arrives. When Play returns the last event has been handled too.
        for (const auto& [kind, at] : script) {
            engine.input().Queue(kind, at);
            StepFrames(1);
        }
    }
    void Click(Vector2 at) { Play({{Kind::Down, at}, {Kind::Up, at}}); }

    // A covers x 100 to 300 and y 100 to 200, B the same rows from x 400 to 600. ON_A and ON_B are
    // their centres; NOWHERE is outside both.
    static constexpr Rect A_RECT{100, 100, 200, 100};
    static constexpr Rect B_RECT{400, 100, 200, 100};
    static constexpr Vector2 ON_A{200, 150};
    static constexpr Vector2 ON_B{500, 150};
    static constexpr Vector2 NOWHERE{800, 900};

    EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
    std::map<std::string, int> clicks;
};

struct GestureCase {
    const char* name;
    std::vector<std::pair<Kind, Vector2>> script;
    int clicksA, clicksB;
};

class UiClickGestureTest : public UiEventSystemTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(UiClickGestureTest, ClickNeedsPressAndReleaseOverTheSameButton)
{
    MakeButton("A", A_RECT);
    MakeButton("B", B_RECT);
    Play(GetParam().script);
    EXPECT_EQ(clicks["A"], GetParam().clicksA);
    EXPECT_EQ(clicks["B"], GetParam().clicksB);
}

// A release at (290, 190) is still inside A, whose rectangle ends at (300, 200), so it clicks
// although the pointer moved. Dragging off and back clicks as well: the place of the release
// counts, not the path. The case names become part of the test names, so they must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gestures, UiClickGestureTest,
    ::testing::Values(
        GestureCase{"PressOnly", {{Kind::Down, {200, 150}}}, 0, 0},
        GestureCase{"ReleaseOverTheSameButton", {{Kind::Down, {200, 150}}, {Kind::Up, {290, 190}}}, 1, 0},
        GestureCase{"ReleaseOverAnotherButton", {{Kind::Down, {200, 150}}, {Kind::Up, {500, 150}}}, 0, 0},
        GestureCase{"ReleaseOverNothing", {{Kind::Down, {200, 150}}, {Kind::Up, {800, 900}}}, 0, 0},
        GestureCase{"PressOverNothingReleaseOverButton", {{Kind::Down, {800, 900}}, {Kind::Up, {200, 150}}}, 0, 0},
        GestureCase{"DragOffAndBack",
                    {{Kind::Down, {200, 150}}, {Kind::Move, {800, 900}}, {Kind::Move, {210, 150}}, {Kind::Up, {210, 150}}},
                    1, 0},
        GestureCase{"TwoClicks",
                    {{Kind::Down, {200, 150}}, {Kind::Up, {200, 150}}, {Kind::Down, {500, 150}}, {Kind::Up, {500, 150}}},
                    1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

enum class BetweenPressAndRelease { Nothing, Deactivated, NotInteractable, Disabled };

class UiPressedButtonTest : public UiEventSystemTest, public ::testing::WithParamInterface<BetweenPressAndRelease> {};

TEST_P(UiPressedButtonTest, ClicksOnlyWhenStillActiveAndInteractableAtRelease)
{
    Button* a = MakeButton("A", A_RECT);
    Play({{Kind::Down, ON_A}});
    // The press must have been dispatched before the change below, or the case would test a button
    // that was not pressed.
    EXPECT_TRUE(a->pressed);
    switch (GetParam()) {
    case BetweenPressAndRelease::Nothing: break;
    case BetweenPressAndRelease::Deactivated: a->gameObject()->SetActive(false); break;
    case BetweenPressAndRelease::NotInteractable: a->interactable = false; break;
    case BetweenPressAndRelease::Disabled: a->SetEnabled(false); break;
    }
    Play({{Kind::Up, ON_A}});
    EXPECT_EQ(clicks["A"], GetParam() == BetweenPressAndRelease::Nothing ? 1 : 0);
    // The pressed state ends with the release whether or not a click came of it, so a button
    // changed in mid-press is not left marked as held.
    EXPECT_FALSE(a->pressed);
}

INSTANTIATE_TEST_SUITE_P(Changes, UiPressedButtonTest,
                         ::testing::Values(BetweenPressAndRelease::Nothing, BetweenPressAndRelease::Deactivated,
                                           BetweenPressAndRelease::NotInteractable, BetweenPressAndRelease::Disabled));

// A blocker that lets the pointer through inside one rectangle.
class HoleFilter : public Behaviour<HoleFilter>, public RaycastFilter {
public:
    explicit HoleFilter(Rect hole) : hole(hole) {}
    Rect hole;
    // False takes the element out of the hit test at that point, and the press goes on to what
    // lies beneath. The point is compared in reference pixels, which match A_RECT and B_RECT since
    // the canvas fills the screen.
    bool IsRaycastLocationValid(Vector2 p) const override { return !hole.Contains(p); }
};

// What lies over (or under) button A where it is pressed.
enum class Cover { LabelChild, PictureChildWithoutHits, IconChildTakingHits, LabelSiblingOnTop, BlockerOnTop,
                   BlockerBeneath, HiddenPanelOnTop, BlockerWithHoleOverA, BlockerWithHoleOverB };

struct CoverCase {
    const char* name;
    Cover cover;
    bool buttonClicks;
};

class UiCoverTest : public UiEventSystemTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(UiCoverTest, PressGoesToTheTopmostElementThatTakesHits)
{
    const Rect over{0, 0, 200, 100};   // A's whole rectangle, relative to A
    // Made before A because later siblings lie on top; the same blocker created after A takes the
    // press, as in BlockerOnTop.
    if (GetParam().cover == Cover::BlockerBeneath)
        Element("blocker", nullptr, {0, 0, 1080, 1920})->AddComponent<Image>();
    Button* a = MakeButton("A", A_RECT);
    switch (GetParam().cover) {
    case Cover::LabelChild: Element("label", a->gameObject(), over)->AddComponent<Text>()->text = "Play"; break;
    case Cover::PictureChildWithoutHits:
        Element("picture", a->gameObject(), over)->AddComponent<Image>()->takesHits = false;
        break;
    // The icon takes the hit but has no press handler, so the press climbs to its parent, the
    // button. A blocker beside A has no such parent and swallows it.
    case Cover::IconChildTakingHits: Element("icon", a->gameObject(), over)->AddComponent<Image>(); break;
    case Cover::LabelSiblingOnTop: Element("caption", nullptr, A_RECT)->AddComponent<Text>(); break;
    case Cover::BlockerOnTop: Element("blocker", nullptr, {0, 0, 1080, 1920})->AddComponent<Image>(); break;
    case Cover::BlockerBeneath: break;
    case Cover::BlockerWithHoleOverA:
    case Cover::BlockerWithHoleOverB: {
        GameObject* blocker = Element("blocker", nullptr, {0, 0, 1080, 1920});
        blocker->AddComponent<Image>();
        // The filter joins the image on the same object. With the hole over A the press at (200,
        // 150) passes through; with the hole over B, x 400 to 600, the blocker still takes it.
        blocker->AddComponent<HoleFilter>(GetParam().cover == Cover::BlockerWithHoleOverA ? A_RECT : B_RECT);
        break;
    }
    case Cover::HiddenPanelOnTop: {
        GameObject* panel = Element("panel", nullptr, {0, 0, 1080, 1920});
        panel->AddComponent<Image>();
        // Sits exactly over A inside the panel, so it would win the press if deactivating the
        // parent did not take its children out as well.
        MakeButton("PanelButton", {100, 100, 200, 100}, panel);
        panel->SetActive(false);
        break;
    }
    }
    Play({{Kind::Down, ON_A}});
    EXPECT_EQ(a->pressed, GetParam().buttonClicks);
    Play({{Kind::Up, ON_A}});
    EXPECT_EQ(clicks["A"], GetParam().buttonClicks ? 1 : 0);
    EXPECT_EQ(clicks["PanelButton"], 0);
}

INSTANTIATE_TEST_SUITE_P(Covers, UiCoverTest,
                         ::testing::Values(CoverCase{"LabelOnTheButton", Cover::LabelChild, true},
                                           CoverCase{"PictureWithoutHits", Cover::PictureChildWithoutHits, true},
                                           CoverCase{"IconTakingHitsPassesUpToTheButton", Cover::IconChildTakingHits, true},
                                           CoverCase{"LabelDrawnAfterTheButton", Cover::LabelSiblingOnTop, true},
                                           CoverCase{"BlockerOnTop", Cover::BlockerOnTop, false},
                                           CoverCase{"BlockerBeneath", Cover::BlockerBeneath, true},
                                           CoverCase{"InactivePanelOnTop", Cover::HiddenPanelOnTop, true},
                                           CoverCase{"BlockerWithAHoleOverTheButton", Cover::BlockerWithHoleOverA, true},
                                           CoverCase{"BlockerWithAHoleElsewhere", Cover::BlockerWithHoleOverB, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEventSystemTest, ReleaseGoesToTheElementThatTookThePressWhereverThePointerIs)
{
    Seq trace;
    GameObject* p = Element("P", nullptr, A_RECT);
    p->AddComponent<Image>();
    p->AddComponent<PointerProbe>(&trace);
    GameObject* q = Element("Q", nullptr, B_RECT);
    q->AddComponent<Image>();
    q->AddComponent<PointerProbe>(&trace);
    // Lies over all of Q, but a Text takes no hits, so the press still reaches Q.
    Element("Qlabel", q, {0, 0, 200, 100})->AddComponent<Text>();

    // The first release is over Q and the second over nothing, yet each goes to the element that
    // was pressed: Q gets no up from P's gesture.
    Play({{Kind::Down, ON_A}, {Kind::Up, ON_B}});
    Play({{Kind::Down, ON_B}, {Kind::Up, NOWHERE}});
    EXPECT_EQ(trace, (Seq{"P.down", "P.up", "Q.down", "Q.up"}));
}

TEST_F(UiEventSystemTest, PointerIsOverTheInterfaceOnlyWhereAnActiveElementTakesHits)
{
    // Of the points below, y 1200 is in this panel's rows 1000 to 1400, 100 is on the caption,
    // which is text, and 1700 is on the inactive image. 600 meets just the canvas, which fills the
    // screen but has no image to take hits.
    Element("panel", nullptr, {0, 1000, 1080, 400})->AddComponent<Image>();
    Element("caption", nullptr, {0, 0, 1080, 200})->AddComponent<Text>();
    GameObject* hidden = Element("hidden", nullptr, {0, 1500, 1080, 400});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    EXPECT_TRUE(events->IsPointOverUI({540, 1200}));
    EXPECT_FALSE(events->IsPointOverUI({540, 100}));
    EXPECT_FALSE(events->IsPointOverUI({540, 1700}));
    EXPECT_FALSE(events->IsPointOverUI({540, 600}));
}

TEST_F(UiEventSystemTest, BoundActionRunsFirstThenListenersInOrderOverASnapshot)
{
    Seq calls;
    bool lateAdded = false;
    Button* a = MakeButton("A", A_RECT);
    a->onClick.AddListener([&] {
        calls.push_back("first");
        // The first listener runs in three of the four rounds; the flag keeps it from adding
        // another late one each time.
        if (!lateAdded) {
            lateAdded = true;
            a->onClick.AddListener([&] { calls.push_back("late"); });
        }
    });
    a->onClick.AddListener([&] { calls.push_back("second"); });
    int round = 0;
    a->onClick.Bind("OnPlay", [&] {   // bound after the listeners were added, still first
        ++round;
        calls.push_back("bound");
        // The listeners are cleared while the third call is under way. It works from a snapshot,
        // so first, second and late still run; the fourth round has just the bound action, which
        // RemoveAllListeners leaves in place.
        if (round == 3)
            a->onClick.RemoveAllListeners();
    });

    for (int i = 0; i < 4; ++i) {
        Click(ON_A);
        calls.push_back("|");
    }
    EXPECT_EQ(calls, (Seq{"bound", "first", "second", "|",                 // "late" added during the call
                          "bound", "first", "second", "late", "|",         // applies from the next one
                          "bound", "first", "second", "late", "|",         // removed during the call
                          "bound", "|"}));
}

// The main camera's culling mask decides which canvases are drawn and hit [ours]: the interface
// layer taken off hides its screens from both, while a canvas on another layer stays.
TEST_F(UiEventSystemTest, CanvasOnALayerTheMainCameraLeavesOutIsNeitherDrawnNorHit)
{
    MakeButton("A", A_RECT);
    GameObject* overlay = engine.CreateGameObject("overlay");
    overlay->layer = 12;
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    overlay->AddComponent<UiRect>()->size = {REFERENCE_WIDTH, REFERENCE_HEIGHT};
    MakeButton("B", B_RECT, overlay);
    auto* camera = engine.CreateGameObject("camera")->AddComponent<Camera>();
    camera->isMain = true;
    auto drawn = [&] {
        std::vector<std::string> names;
        // Names are collected in drawing order: a parent before its child, and the overlay, with
        // sorting order 5, after the first canvas.
        events->ForEachDrawn([&](GameObject* o) { names.push_back(o->name); });
        return names;
    };
    EXPECT_EQ(drawn(), (std::vector<std::string>{"canvas", "A", "overlay", "B"}));
    // Clears the one bit and keeps the others set, so layer 12 still passes.
    camera->cullingMask = ~(1 << UI_LAYER);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"overlay", "B"}));
    Click(ON_A);
    Click(ON_B);
    EXPECT_EQ(clicks["A"], 0);
    EXPECT_EQ(clicks["B"], 1);
    // All bits are set, so the interface layer is back. A count of 1 after the next click also
    // shows that the earlier one at A was dropped, not held over.
    camera->cullingMask = -1;
    Click(ON_A);
    EXPECT_EQ(clicks["A"], 1);
}

}  // namespace
}  // namespace kestrel::coretest
