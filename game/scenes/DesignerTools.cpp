/*
 * Builds the designer tools box: a button for the simulator and, in development builds, one that
 * resets all stored data. The reset button only opens a question on a canvas of its own, and the
 * match controller is called from that question's Yes. Handlers reach other objects through Refs
 * and skip those that are gone.
 */
#include "game/scenes/DesignerTools.h"

#include "engine/platform/Platform.h"
#include "game/match/GameManager.h"
#include "game/scenes/SceneColors.h"
#include "game/scenes/UiFactory.h"
#include "ui/SoundButton.h"

namespace TovikKestrel {

using kestrel::GameObject;
using kestrel::Ref;
using namespace SceneColors;

namespace {

constexpr float WIDTH = 700;
constexpr int CONFIRM_CANVAS_ORDER = 9;   // above the popups: nothing else can be pressed meanwhile

// The question before the reset: a dimmed screen with the dialog; No closes it, Yes resets.
GameObject* BuildResetConfirmation(UiFactory& ui, Ref<GameManager> gm)
{
    GameObject* canvas = ui.Canvas("DebugResetConfirmCanvas", CONFIRM_CANVAS_ORDER);
    // The dim image takes hits over the whole screen, so presses beside the dialog stop here. The
    // dialog is its child, and switching this one object shows or hides both.
    GameObject* dim = ui.Image(canvas, "DebugResetConfirm", kestrel::FULL_SCREEN, PANEL_DIM, Hits::Take)->gameObject();
    GameObject* dialog = ui.Image(dim, "DebugResetConfirmDialog", {140, 700, 800, 520}, DIALOG, Hits::Take, "rounded")
                             ->gameObject();
    ui.Text(dialog, "DebugResetConfirmTitle", {40, 40, 720, 90}, "Reset everything?", 60, GOLD)->bold = true;
    ui.Text(dialog, "DebugResetConfirmText", {40, 140, 720, 130},
            "Every stored key is deleted:\nprogress, coins, units, settings.", 40);
    Ref<GameObject> dimRef(dim);
    ui.Button(dialog, "DebugResetConfirmNo", {40, 340, 340, 130}, GREY, "DebugResetConfirmNo",
              [dimRef] {
                  if (GameObject* d = dimRef.Get())
                      d->SetActive(false);
              },
              "Keep", 52);
    ui.Button(dialog, "DebugResetConfirmYes", {420, 340, 340, 130}, RED, "DebugResetConfirmYes",
              [dimRef, gm] {
                  // The question closes first, so it is already hidden when the reset runs.
                  if (GameObject* d = dimRef.Get())
                      d->SetActive(false);
                  if (GameManager* m = gm.Get())
                      m->OnDebugResetButton();
              },
              "Reset", 52);
    // Starts hidden; the reset button switches it on.
    dim->SetActive(false);
    return dim;
}

}  // namespace

kestrel::Button* DesignerTools::Build(UiFactory& ui, GameObject* parent, kestrel::Vector2 at, SettingButton* settings,
                                     GameManager* gm)
{
    const bool development = kestrel::Platform::IsDevelopmentBuild();
    // The box ends just below its last button: the simulator button ends at 80 + 90 = 170 of 196,
    // the reset button at 186 + 90 = 276 of 300.
    const float height = development ? 300 : 196;
    GameObject* tools = ui.Image(parent, "DesignerTools", {at.x, at.y, WIDTH, height}, DIALOG_INSET, Hits::Take, "rounded")
                            ->gameObject();
    kestrel::Text* title = ui.Text(tools, "DesignerToolsTitle", {30, 10, WIDTH - 60, 64}, "Designer tools", 40, LABEL);
    title->alignment = kestrel::Text::Align::Left;

    // The simulator's panel covers the screen; the settings close as it opens.
    Ref<SettingButton> settingsRef(settings);
    // No handler is passed here; the caller gets the button back and can add its own listener
    // beside the one below.
    kestrel::Button* show = ui.Button(tools, "SimShowButton", {30, 80, WIDTH - 60, 90}, GREY, "OnShowButtion", {},
                                      "Simulator", 44);
    show->onClick.AddListener([settingsRef] {
        // The active check keeps a press from calling the settings' handler when they are not
        // open.
        if (SettingButton* s = settingsRef.Get(); s && s->active)
            s->OnSettingButton();
    });

    // Outside development builds neither the reset button nor its question is created.
    if (!development)
        return show;
    Ref<GameObject> confirm(BuildResetConfirmation(ui, Ref<GameManager>(gm)));
    ui.Button(tools, "DebugResetButton", {30, 186, WIDTH - 60, 90}, RED, "OnDebugResetButton",
              [confirm] {
                  if (GameObject* c = confirm.Get())
                      c->SetActive(true);
              },
              "Reset all data", 44);
    return show;
}

}  // namespace TovikKestrel
