/*
 * Builds a rating dialog on a canvas of its own and reports one answer through the caller's
 * callback. The five stars and "Not now" share one closure, which spends the callback, destroys
 * the canvas and then replies with the number.
 */
#include "game/scenes/ReviewDialog.h"

#include <memory>
#include <string>

#include "game/scenes/SceneColors.h"
#include "game/scenes/UiFactory.h"

namespace TovikKestrel {

using namespace SceneColors;

// chosen must hold a function: an empty one counts as already answered, so taps would do nothing.
void ReviewDialog::Show(kestrel::Engine& engine, std::function<void(int stars)> chosen)
{
    UiFactory ui(engine);
    kestrel::GameObject* canvas = ui.Canvas(NAME, 30);   // above the game's screens and popups
    engine.DontDestroyOnLoad(canvas);
    ui.Image(canvas, "ReviewDialog.dim", {0, 0, 1080, 1920}, PANEL_DIM, Hits::Take);
    kestrel::GameObject* dialog =
        ui.Image(canvas, "ReviewDialog.panel", {90, 620, 900, 640}, {0.96f, 0.96f, 0.98f, 1}, Hits::Take, "rounded")
            ->gameObject();
    ui.Text(dialog, "ReviewDialog.title", {0, 50, 900, 100}, "Enjoying Kestrel?", 68, {0.12f, 0.14f, 0.2f, 1})->bold = true;
    ui.Text(dialog, "ReviewDialog.prompt", {60, 150, 780, 80}, "Tap a star to rate it in the store.", 44,
            {0.3f, 0.32f, 0.38f, 1});
    // The first choice closes the dialog; a second tap in the same frame finds the handle spent.
    auto answer = std::make_shared<std::function<void(int)>>(std::move(chosen));
    kestrel::Ref<kestrel::GameObject> self(canvas);
    auto choose = [answer, self, &engine](int stars) {
        if (!*answer)
            return;
        // Moving from a std::function leaves its value unspecified, so it is also set to null for
        // the test above to work.
        auto reply = std::move(*answer);
        *answer = nullptr;
        if (kestrel::GameObject* o = self.Get())
            engine.Destroy(o);
        reply(stars);
    };
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "ReviewStar" + std::to_string(i);
        // Stars are 140 wide at steps of 160: the first starts at 60 and the fifth ends at 840,
        // leaving 60 on both sides of the 900 wide panel.
        kestrel::Button* star = ui.Button(dialog, name, {60 + float(i - 1) * 160, 270, 140, 140}, {0.9f, 0.91f, 0.94f, 1},
                                          "OnStar", [choose, i] { choose(i); });
        ui.Image(star->gameObject(), name + ".icon", {15, 15, 110, 110}, GOLD, Hits::Pass, "star");
    }
    ui.Button(dialog, "ReviewNotNow", {250, 480, 400, 120}, GREY, "OnNotNow", [choose] { choose(0); }, "Not now", 52);
}

}  // namespace TovikKestrel
