#pragma once
// Reads the primary pointer each frame before the battle: picks a friend unit up from its cell,
// carries it over the board while the hovered cell shows whether a drop would move, merge or fail,
// and on release moves it to an empty cell, merges it with an equal unit, or returns it.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace TovikKestrel {

class Grid;
class Player;

class DragPlayerHandler : public kestrel::Behaviour<DragPlayerHandler> {
public:
    static constexpr int DRAGPLANE_LAYER = 1024;   // mask of layer 10: the cells and the drag surface
    static constexpr int ALLOW_ALL_PLAYER = 0;

    using OnPlayerMove = std::function<void(Player* player, Grid* fromGrid, Grid* toGrid)>;
    using OnPlayerMerge = std::function<void(Player* player, Grid* fromGrid, Grid* toGrid)>;

    static DragPlayerHandler* instance();

    kestrel::Ref<Player> draggingPlayer;
    kestrel::Ref<Grid> fromGrid;
    kestrel::Ref<Grid> toGrid;
    bool isRunning = true;
    int allowedPlayerId = ALLOW_ALL_PLAYER;

    // Multicast events; listeners are called over a snapshot, in the order they were added.
    int AddPlayerMoveListener(OnPlayerMove listener);
    int AddPlayerMergeListener(OnPlayerMerge listener);
    void RemoveListener(int token);

    void Awake() override;
    void Update() override;
    bool IsTouchUI() const;

private:
    struct Hit {
        kestrel::GameObject* object = nullptr;
        kestrel::Vector3 point;
    };
    bool CastDragRay(Hit& hit) const;
    void Press();
    void Hold();
    void Release();

    std::vector<std::pair<int, OnPlayerMove>> moveListeners;
    std::vector<std::pair<int, OnPlayerMerge>> mergeListeners;
    int nextToken = 1;
};

}  // namespace TovikKestrel
