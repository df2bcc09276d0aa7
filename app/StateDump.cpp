/*
 * Collects the state of the running game into one JSON object. StateDump opens the engine's scope,
 * fills the top-level fields and leaves the units, the tutorial and the ads to helpers. Much of
 * the data hangs on the GameManager, which may be absent, so each use of it is guarded. What is
 * absent appears as null, an empty list, zero or a fixed word, and every top-level key is written
 * in any scene, so a reader need not test for keys at that level.
 */
#include "app/StateDump.h"

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "game/board/Board.h"
#include "game/board/DragPlayerHandler.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/tutorial/TutoHand.h"
#include "ui/ButtonPulse.h"
#include "ui/PlayedSounds.h"
#include "sdk/ads/LocalAdNetwork.h"
#include "services/AdsManager.h"
#include "services/AdsManagerImpl_GoogleAds_Basic.h"
#include "sdk/review/ReviewService.h"
#include "services/InAppReviewManager.h"
#include "services/TovikCrossPromotion.h"

namespace kestrel::app {
namespace {

using TovikKestrel::GameManager;
using TovikKestrel::Player;
using TovikKestrel::Side;

// Starts from an explicit array, since a default json value is null: an empty list then prints as
// [] and keeps its type.
nlohmann::json Positions(const std::vector<TovikKestrel::PlayerPos>& list)
{
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : list)
        out.push_back({{"playerId", p.playerId}, {"row", p.row}, {"col", p.col}});
    return out;
}

// Lists the units of one roster in roster order. References whose unit is gone are skipped, so an
// index in the output can be lower than the index in the roster; the id and the cell identify a
// unit. Without a board the cell is -1.
nlohmann::json Units(const std::vector<Ref<Player>>& roster, const TovikKestrel::Board* board, TovikKestrel::Side side,
                     const Camera* camera)
{
    nlohmann::json out = nlohmann::json::array();
    for (const auto& ref : roster) {
        Player* p = ref.Get();
        if (!p)
            continue;
        Vector3 pos = p->transform().position();
        out.push_back({{"id", p->playerId},
                       {"cell", board ? board->getGridIndexByPlayer(p, side) : -1},
                       {"type", p->type == Player::Type::SHOOTER ? "SHOOTER" : "ATTACKER"},
                       {"level", p->level},
                       {"health", p->health},
                       {"currentHealth", p->CurrentHealth()},
                       {"attack", p->attack},
                       {"state", p->state == Player::State::ALIVE ? "ALIVE" : "DEAD"},
                       {"position", {pos.x, pos.y, pos.z}}});
        // Where the unit stands on the 1080 x 1920 screen, for pointer commands; null off camera.
        Vector3 screen = camera ? camera->WorldToScreenPointTopLeft(pos) : Vector3{0, 0, -1};
        // Without a camera z is -1, so that case and a point behind the camera take the same
        // branch to null. Both branches name the json type because a conditional expression needs
        // one common type.
        out.back()["screen"] = screen.z > 0 ? nlohmann::json{screen.x, screen.y} : nlohmann::json(nullptr);
    }
    return out;
}

// Two plain numbers make a JSON array, [x, y]; the depth is dropped.
nlohmann::json Point(Vector3 p) { return nlohmann::json{p.x, p.y}; }

// The tutorial as a player meets it: the stored checkpoint, the hand, the drag switches, the
// pulsing buy buttons and the friend cells not in their normal look.
nlohmann::json Tutorial(Engine& engine, GameManager* gm)
{
    nlohmann::json t;
    // Read without the GameManager, so the checkpoint is also present where there is no match.
    t["checkpoint"] = GameManager::TutoCheckPoint();
    const TovikKestrel::TutoHand* hand = gm ? gm->tutoHand.Get() : nullptr;
    if (hand) {
        // Has to be assigned before "textRect" below, which is added to this object; assigning it
        // afterwards would discard that entry. A hand without a text component gives an empty
        // text.
        t["hand"] = {{"shown", hand->isShow},
                     {"animation", hand->currentAnimation},
                     {"text", hand->text ? hand->text->text : std::string()},
                     {"from", Point(hand->fromScreenPoint)},
                     {"to", Point(hand->toScreenPoint)},
                     {"at", Point(hand->ScreenPoint())}};
        // The text's backdrop on the 1080 x 1920 screen, [x, y, width, height] from the top-left.
        const auto* backdrop = hand->textBackground ? hand->textBackground->gameObject()->GetComponent<UiRect>() : nullptr;
        if (backdrop) {
            const Rect r = backdrop->ScreenRect();
            t["hand"]["textRect"] = {r.x, r.y, r.width, r.height};
        } else {
            // Keeps the key when there is no backdrop, so its absence shows as null.
            t["hand"]["textRect"] = nullptr;
        }
    } else {
        t["hand"] = nullptr;
    }
    const auto* drag = engine.Instance<TovikKestrel::DragPlayerHandler>();
    t["drag"] = drag ? nlohmann::json{{"running", drag->isRunning}, {"allowedPlayerId", drag->allowedPlayerId}}
                     : nlohmann::json(nullptr);
    nlohmann::json pulsing = nlohmann::json::array();
    if (gm)
        for (const auto* button : {&gm->ShooterButtonCoin, &gm->AttackerButtonCoin, &gm->ShooterButtonVideo,
                                   &gm->AttackerButtonVideo}) {
            const GameObject* o = button->Get();
            const Transform* parent = o ? o->transform().parent() : nullptr;
            // The pulse sits on the button's parent, but the name listed is that of the button
            // object itself. A button that is missing, has no parent or has no pulse component
            // there is left out.
            const auto* pulse = parent ? parent->gameObject()->GetComponent<TovikKestrel::ButtonPulse>() : nullptr;
            if (pulse && pulse->Pulsing())
                pulsing.push_back(o->name);
        }
    t["pulsing"] = pulsing;
    // An object keyed by cell number, because only the cells out of their normal look are listed:
    // cell 7 alone gives {"7": "MOVE_OK"}. Keys are texts and sort as such, so "10" comes before
    // "2".
    nlohmann::json highlights = nlohmann::json::object();
    if (const TovikKestrel::Board* board = gm ? gm->board.Get() : nullptr)
        for (int cell = 0; cell < board->CellCount(); ++cell)
            if (const TovikKestrel::Grid* grid = board->GridAt(cell, Side::Friend);
                grid && grid->status != TovikKestrel::Grid::Status::NORMAL)
                highlights[std::to_string(cell)] =
                    grid->status == TovikKestrel::Grid::Status::MOVE_OK ? "MOVE_OK" : "MOVE_FAIL";
    t["highlights"] = highlights;
    return t;
}

// The ads facade and what the ad network has on screen.
nlohmann::json Ads(Engine& engine)
{
    using namespace TovikSDK;
    AdsManager* ads = AdsManager::Existing();
    IAdsManagerImpl* impl = ads ? ads->adManagerImpl.get() : nullptr;
    const auto* network = engine.Service<sdk::LocalAdNetwork>();
    const sdk::FullScreenAd* showing = network ? network->Showing() : nullptr;
    nlohmann::json d;
    // A dynamic_cast of a null pointer gives null, so a missing manager needs no test of its own.
    // Null here can therefore mean no implementation or one of a type not named in this chain.
    d["impl"] = dynamic_cast<AdsManagerImpl_GoogleAds_Basic*>(impl) ? nlohmann::json("google_basic")
              : dynamic_cast<AdsManagerImpl_Dummy*>(impl)           ? nlohmann::json("dummy")
                                                                    : nlohmann::json(nullptr);
    d["initialized"] = AdsManager::isInitialized();
    d["rewardedReady"] = ads ? ads->IsRewardedAdReady() : false;
    d["interstitialReady"] = impl ? impl->IsInterstitialReady() : false;
    // Without a manager this falls back to the name of the Uninitialized status, not to null as
    // "impl" does.
    d["appOpenStatus"] = AppOpenAdStatusName(ads ? ads->GetAppOpenAdStatus() : AppOpenAdStatus::Uninitialized);
    d["bannerShown"] = network && network->VisibleBanner();
    d["showing"] = showing ? nlohmann::json(sdk::AdFormatName(showing->Format())) : nlohmann::json(nullptr);
    return d;
}

}  // namespace

nlohmann::json StateDump(Engine& engine)
{
    // Opened before the calls that take no engine argument, such as GameManager::TutoCheckPoint,
    // and held until the return, so it covers the helpers too.
    Engine::Scope scope(engine);
    nlohmann::json d;
    const Time& t = engine.time();
    d["frame"] = t.frameCount;
    d["realTime"] = t.unscaledTime;
    d["gameTime"] = t.time;
    d["timeScale"] = t.timeScale;
    d["scene"] = engine.scenes().ActiveSceneName();

    nlohmann::json prefs = nlohmann::json::object();
    // The visitor writes each value with its stored type, so the integer 1 and the text "1" stay
    // distinct in the output. The key is captured under a new name because a structured binding
    // cannot be captured directly before C++20.
    for (const auto& [key, value] : engine.prefs().Entries())
        std::visit([&prefs, &name = key](const auto& v) { prefs[name] = v; }, value);
    d["prefs"] = prefs;

    GameManager* gm = engine.Instance<GameManager>();
    // Null means that there is no GameManager, which a script can tell apart from every state
    // name.
    d["state"] = gm ? nlohmann::json(GameManager::StateName(gm->state)) : nlohmann::json(nullptr);
    d["playerReady"] = gm ? nlohmann::json(gm->playerReady) : nlohmann::json(nullptr);
    d["enemyReady"] = gm ? nlohmann::json(gm->enemyReady) : nlohmann::json(nullptr);
    d["positions"] = {{"friends", gm ? Positions(gm->PlayerPositions) : nlohmann::json::array()},
                      {"enemies", gm ? Positions(gm->EnemyPositions) : nlohmann::json::array()}};
    TovikKestrel::Board* board = gm ? gm->board.Get() : nullptr;
    d["board"] = board ? nlohmann::json{{"cols", board->cols}, {"rows", board->rows}, {"capacity", board->Capacity()}}
                       : nlohmann::json(nullptr);
    // May be null; the units are then still listed, with a null "screen".
    const Camera* camera = Camera::Main(engine);
    d["friends"] = gm ? Units(gm->friends, board, Side::Friend, camera) : nlohmann::json::array();
    d["enemies"] = gm ? Units(gm->enemies, board, Side::Enemy, camera) : nlohmann::json::array();

    // Interface objects on every interface layer: the "UI" layer and any layer of their own, such
    // as the unlock show's overlay, whose canvas stays on while the "UI" layer is off.
    nlohmann::json active = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::object();
    nlohmann::json inputs = nlohmann::json::object();
    engine.ForEachObject([&](GameObject* o) {
        // An object off the UI layer still counts when it has a UiRect. An object on the UI layer
        // counts even without one.
        if (!o->activeInHierarchy() || (o->layer != UI_LAYER && !o->GetComponent<UiRect>()))
            return;
        // Each object adds its name here, duplicates included, while the two maps below keep the
        // first object of a name. Two active objects named "Label" give two entries in "active"
        // but one in "texts", so the counts need not match.
        active.push_back(o->name);
        if (auto* text = o->GetComponent<Text>(); text && !texts.contains(o->name))
            texts[o->name] = text->text;
        if (auto* field = o->GetComponent<InputField>(); field && !inputs.contains(o->name))
            inputs[o->name] = field->text;
    });
    nlohmann::json fills = nlohmann::json::object();
    // A pass of its own because it has no layer or UiRect test: an active image anywhere in the
    // scene is considered.
    engine.ForEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy())
            return;
        // Images without a fill method are left out, so each entry is a real fill, such as a
        // progress bar. The first image of a name wins here too.
        if (auto* image = o->GetComponent<Image>(); image && image->fillMethod != Image::FillMethod::None &&
                                                     !fills.contains(o->name))
            fills[o->name] = image->fillAmount();
    });
    d["fills"] = fills;
    d["ads"] = Ads(engine);
    d["active"] = active;
    d["texts"] = texts;
    d["inputs"] = inputs;
    d["tutorial"] = Tutorial(engine, gm);

    nlohmann::json sounds = nlohmann::json::array();
    if (auto* played = engine.Service<TovikKestrel::PlayedSounds>())
        for (const auto& entry : played->Take())
            sounds.push_back({{"field", entry.field}, {"clip", entry.clip}});
    d["sounds"] = sounds;

    // Where each shown button lies on the 1080 x 1920 screen, [x, y, width, height] from the top-left,
    // so a script can check what covers what. Shown: on a canvas the main camera draws.
    nlohmann::json rects = nlohmann::json::object();
    if (const auto* events = engine.System<EventSystem>())
        events->ForEachDrawn([&](GameObject* o) {
            auto* button = o->GetComponent<Button>();
            auto* rect = o->GetComponent<UiRect>();
            // Disabled buttons are left out. Of several drawn buttons with one name, only the
            // first visited gets an entry, so a script that needs a certain one depends on unique
            // names.
            if (!button || !button->enabled() || !rect || rects.contains(o->name))
                return;
            const Rect r = rect->ScreenRect();
            // The last two numbers are sizes, not the opposite corner: [100, 200, 300, 80] reaches
            // to x 400 and y 280, and its middle is 250, 240.
            rects[o->name] = {r.x, r.y, r.width, r.height};
        });
    d["rects"] = rects;
    const auto* review = engine.Service<sdk::ReviewService>();
    // Only the request count needs the review service and is 0 without it; the other two values
    // are read from the manager's static functions either way.
    d["review"] = {{"requests", review ? review->FlowsRequested() : 0},
                   {"lastRequestTime", TovikSDK::InAppReviewManager::LastReviewRequestTime()},
                   {"appStartedNumber", TovikSDK::InAppReviewManager::appStartedNumber()}};
    d["openedUrls"] = Platform::OpenedUrls();
    // The panel of the scene, hidden or not; null fields until it has chosen.
    const auto* promotion = engine.FindObjectOfType<TovikSDK::TovikCrossPromotion>(/*includeInactive=*/true);
    // Each step of this chain may be missing, and a null is passed on to the next, so the fields
    // below test only the last pointer they need.
    const auto* promotionPlayer = promotion ? promotion->tovikVideoPlayer.Get() : nullptr;
    const VideoPlayer* promotionVideo = promotionPlayer ? promotionPlayer->vp.Get() : nullptr;
    // Without a panel the state reads "hidden" and the frame count 0, while the identifier and the
    // file are null. An empty file name also becomes null, so a text in "file" always names
    // something.
    d["crossPromotion"] = {
        {"state", promotion ? promotion->StateName() : "hidden"},
        {"identifier", promotion && promotion->tovikCrossPromotion ? nlohmann::json(promotion->tovikCrossPromotion->identifier)
                                                                   : nlohmann::json(nullptr)},
        {"file", promotion && !promotion->FileName().empty() ? nlohmann::json(promotion->FileName()) : nlohmann::json(nullptr)},
        {"frames", promotionVideo ? promotionVideo->decodedFrames() : 0}};
    return d;
}

}  // namespace kestrel::app
