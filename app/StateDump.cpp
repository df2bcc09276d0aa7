#include "app/StateDump.h"

#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/board/Board.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace kestrel::app {
namespace {

using TovikKestrel::GameManager;
using TovikKestrel::Player;

nlohmann::json Positions(const std::vector<TovikKestrel::PlayerPos>& list)
{
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : list)
        out.push_back({{"playerId", p.playerId}, {"row", p.row}, {"col", p.col}});
    return out;
}

nlohmann::json Units(const std::vector<Ref<Player>>& roster, const TovikKestrel::Board* board, bool isEnemy,
                     const Camera* camera)
{
    nlohmann::json out = nlohmann::json::array();
    for (const auto& ref : roster) {
        Player* p = ref.Get();
        if (!p)
            continue;
        Vector3 pos = p->transform().position();
        out.push_back({{"id", p->playerId},
                       {"cell", board ? board->getGridIndexByPlayer(p, isEnemy) : -1},
                       {"type", p->type == Player::Type::SHOOTER ? "SHOOTER" : "ATTACKER"},
                       {"level", p->level},
                       {"health", p->health},
                       {"currentHealth", p->currentHealth},
                       {"attack", p->attack},
                       {"state", p->state == Player::State::ALIVE ? "ALIVE" : "DEAD"},
                       {"position", {pos.x, pos.y, pos.z}}});
        // Where the unit stands on the 1080 x 1920 screen, for pointer commands; null off camera.
        Vector3 screen = camera ? camera->WorldToScreenPointTopLeft(pos) : Vector3{0, 0, -1};
        out.back()["screen"] = screen.z > 0 ? nlohmann::json{screen.x, screen.y} : nlohmann::json(nullptr);
    }
    return out;
}

}  // namespace

nlohmann::json StateDump(Engine& engine)
{
    Engine::Scope scope(engine);
    nlohmann::json d;
    const Time& t = engine.time();
    d["frame"] = t.frameCount;
    d["realTime"] = t.unscaledTime;
    d["gameTime"] = t.time;
    d["timeScale"] = t.timeScale;
    d["scene"] = engine.scenes().ActiveSceneName();

    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : engine.prefs().Entries())
        std::visit([&](const auto& v) { prefs[key] = v; }, value);
    d["prefs"] = prefs;

    GameManager* gm = engine.Instance<GameManager>();
    d["state"] = gm ? nlohmann::json(GameManager::StateName(gm->state)) : nlohmann::json(nullptr);
    d["playerReady"] = gm ? nlohmann::json(gm->playerReady) : nlohmann::json(nullptr);
    d["enemyReady"] = gm ? nlohmann::json(gm->enemyReady) : nlohmann::json(nullptr);
    d["positions"] = {{"friends", gm ? Positions(gm->PlayerPositions) : nlohmann::json::array()},
                      {"enemies", gm ? Positions(gm->EnemyPositions) : nlohmann::json::array()}};
    TovikKestrel::Board* board = gm ? gm->board.Get() : nullptr;
    d["board"] = board ? nlohmann::json{{"cols", board->cols}, {"rows", board->rows}, {"capacity", board->Capacity()}}
                       : nlohmann::json(nullptr);
    const Camera* camera = Camera::Main(engine);
    d["friends"] = gm ? Units(gm->friends, board, false, camera) : nlohmann::json::array();
    d["enemies"] = gm ? Units(gm->enemies, board, true, camera) : nlohmann::json::array();

    nlohmann::json active = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::object();
    nlohmann::json inputs = nlohmann::json::object();
    engine.ForEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy() || o->layer != UI_LAYER)
            return;
        active.push_back(o->name);
        if (auto* text = o->GetComponent<Text>(); text && !texts.contains(o->name))
            texts[o->name] = text->text;
        if (auto* field = o->GetComponent<InputField>(); field && !inputs.contains(o->name))
            inputs[o->name] = field->text;
    });
    nlohmann::json fills = nlohmann::json::object();
    engine.ForEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy())
            return;
        if (auto* image = o->GetComponent<Image>(); image && image->fillMethod != Image::FillMethod::None &&
                                                     !fills.contains(o->name))
            fills[o->name] = image->fillAmount();
    });
    d["fills"] = fills;
    d["active"] = active;
    d["texts"] = texts;
    d["inputs"] = inputs;
    return d;
}

}  // namespace kestrel::app
