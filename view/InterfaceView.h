#pragma once
// Draws the interface at the reference resolution: every active canvas the main camera's culling
// mask lets through, its images and texts in hierarchy order, each scaled with its objects' local
// scales (a pressed button shrinks about its centre).
#include <climits>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"

namespace TovikKestrel {
struct GameDataAsset;
}

namespace TovikKestrel::view {

class InterfaceView {
public:
    explicit InterfaceView(kestrel::Engine& engine) : engine(engine) {}
    // The canvases whose sorting order lies in [fromOrder, toOrder]. afterBackdrop runs once, right
    // after the first full-screen backdrop is drawn (a result screen's dim, a popup's): what it draws
    // lies over the world and under the panels.
    void Draw(kestrel::Painter& painter, int fromOrder = INT_MIN, int toOrder = INT_MAX,
              const std::function<void()>& afterBackdrop = {});

    // The rectangle an element is drawn in: its screen rectangle under the scales of the element
    // and its ancestors, each about its own centre.
    static kestrel::Rect DrawnRect(kestrel::GameObject* element);

private:
    void DrawElement(kestrel::Painter& painter, kestrel::GameObject* element);
    kestrel::Color BannerColor(kestrel::Color otherwise) const;   // of the game's banner strip, if any
    kestrel::Engine& engine;
    const GameDataAsset* catalogue = nullptr;
    std::function<void()> backdropHook;   // for the frame being drawn; cleared once it ran
};

}  // namespace TovikKestrel::view
