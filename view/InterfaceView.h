#pragma once
// Draws the interface at the reference resolution: every active canvas the main camera's culling
// mask lets through, its images and texts in hierarchy order, each scaled with its objects' local
// scales (a pressed button shrinks about its centre).
#include <climits>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"

namespace TovikKestrel {
struct GameDataAsset;
}

namespace TovikKestrel::view {

class InterfaceView {
public:
    explicit InterfaceView(kestrel::Engine& engine) : engine(engine) {}
    // The canvases whose sorting order lies in [fromOrder, toOrder].
    void Draw(kestrel::Painter& painter, int fromOrder = INT_MIN, int toOrder = INT_MAX);

    // The rectangle an element is drawn in: its screen rectangle under the scales of the element
    // and its ancestors, each about its own centre.
    static kestrel::Rect DrawnRect(kestrel::GameObject* element);

private:
    void DrawElement(kestrel::Painter& painter, kestrel::GameObject* element);
    kestrel::Engine& engine;
    const GameDataAsset* catalogue = nullptr;
};

}  // namespace TovikKestrel::view
