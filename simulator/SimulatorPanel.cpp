#include "simulator/SimulatorPanel.h"

#include <algorithm>
#include <string>

#include "game/scenes/SceneColors.h"
#include "game/scenes/UiFactory.h"
#include "simulator/GameSimulator.h"
#include "simulator/GameSimulatorMessageCanvas.h"
#include "simulator/SimulatorSettings.h"

namespace TovikKestrel {

using kestrel::Color;
using kestrel::GameObject;
using kestrel::Ref;

namespace {

constexpr Color PANEL{0.06f, 0.08f, 0.14f, 0.96f};
constexpr Color FIELD{0.93f, 0.94f, 0.97f, 1};
constexpr Color INK{0.08f, 0.09f, 0.12f, 1};
using SceneColors::BLUE;
using SceneColors::GREEN;
using SceneColors::GREY;
using SceneColors::RED;
constexpr int SETTINGS_CANVAS_ORDER = 5;   // over the match's screens, under the unlock overlay
constexpr int MESSAGE_CANVAS_ORDER = 6;
constexpr float ROW_TOP = 80;
constexpr float ROW_HEIGHT = 56;
constexpr float BUTTON_HEIGHT = 110;
constexpr float BUTTON_GAP = 20;
constexpr float MENU_BOTTOM_MARGIN = 38;

// A text box: a light field that takes the pointer, and a label on it that shows the field's text.
kestrel::InputField* Field(UiFactory& ui, GameObject* parent, const std::string& name, kestrel::Rect rect,
                           float fontSize, Color background, Color ink)
{
    kestrel::Image* box = ui.Image(parent, name, rect, background, background.a > 0 ? Hits::Take : Hits::Pass);
    auto* field = box->gameObject()->AddComponent<kestrel::InputField>();
    kestrel::Text* shown = ui.Text(box->gameObject(), name + ".Text", {12, 0, rect.width - 24, rect.height}, "",
                                   fontSize, ink);
    shown->alignment = kestrel::Text::Align::Left;
    Ref<kestrel::Text> shownRef(shown);
    field->onValueChanged.push_back([shownRef](const std::string& text) {
        if (kestrel::Text* t = shownRef.Get())
            t->text = text;
    });
    return field;
}

kestrel::Button* PanelButton(UiFactory& ui, GameObject* parent, const std::string& name, kestrel::Rect rect,
                             Color color, const std::string& actionName, const std::string& label)
{
    // The simulator attaches its handlers when its scene starts; the bound action only names them.
    return ui.Button(parent, name, rect, color, actionName, {}, label, 44);
}

void BuildSettings(UiFactory& ui, GameSimulator* sim)
{
    GameObject* canvas = ui.Canvas("GameSimulatorCanvas", SETTINGS_CANVAS_ORDER);
    // Its show button is among the designer tools of the settings panel.

    // The menu grows with the table: its rows, then two rows of buttons and a margin.
    const auto panelRows = std::count_if(SettingRows().begin(), SettingRows().end(),
                                         [](const SettingRow& row) { return row.panel.label != nullptr; });
    const float buttons = ROW_TOP + float(panelRows) * ROW_HEIGHT + BUTTON_GAP;
    const float menuHeight = buttons + 2 * BUTTON_HEIGHT + BUTTON_GAP + MENU_BOTTOM_MARGIN;
    GameObject* menu = ui.Image(canvas, "GameSimulatorSettingMenu", {30, 150, 1020, menuHeight}, PANEL, Hits::Take,
                                "rounded")->gameObject();
    sim->GameSimulatorSettingMenu = menu;
    sim->TextInfo = ui.Text(menu, "SimTextInfo", {20, 10, 960, 60}, "", 34);

    // A caption and a field for each panel row of the settings table, top to bottom in its order.
    float y = ROW_TOP;
    for (const SettingRow& row : SettingRows()) {
        if (!row.panel.label)
            continue;
        const std::string label = row.panel.label;
        const std::string name = "Input" + label;
        kestrel::Text* caption = ui.Text(menu, name + "Label", {20, y, 520, ROW_HEIGHT - 6}, label, 32);
        caption->alignment = kestrel::Text::Align::Left;
        kestrel::InputField* field = Field(ui, menu, name, {560, y, 420, ROW_HEIGHT - 6}, 32, FIELD, INK);
        field->numeric = row.kind != SettingKind::Text;
        sim->inputs.push_back({&row, field});
        y += ROW_HEIGHT;
    }

    const float secondRow = buttons + BUTTON_HEIGHT + BUTTON_GAP;
    kestrel::Button* start =
        PanelButton(ui, menu, "SimStartButton", {20, buttons, 300, BUTTON_HEIGHT}, GREEN, "OnStartButton", "");
    sim->StartButton = start;
    sim->StartButtonText =
        ui.Text(start->gameObject(), "SimStartButtonText", {0, 0, 300, BUTTON_HEIGHT}, "Start", 44);
    sim->SaveButton =
        PanelButton(ui, menu, "SimSaveButton", {340, buttons, 300, BUTTON_HEIGHT}, BLUE, "OnSaveButton", "Save");
    sim->CloseButton =
        PanelButton(ui, menu, "SimCloseButton", {660, buttons, 320, BUTTON_HEIGHT}, GREY, "OnCloseButton", "Close");
    sim->ResetRunButton = PanelButton(ui, menu, "SimResetRunButton", {20, secondRow, 470, BUTTON_HEIGHT}, RED,
                                      "OnResetRunButton", "Reset run");
    sim->ResetDataButton = PanelButton(ui, menu, "SimResetDataButton", {510, secondRow, 470, BUTTON_HEIGHT}, RED,
                                       "OnResetDataButton", "Reset data");
    menu->SetActive(false);   // the simulator shows it when its scene starts, as stored
}

// Four lines of results on the banner strip, clear of the shop and the start button. The first
// panel of the run survives loads; the copies later scenes build remove themselves.
void BuildMessages(UiFactory& ui)
{
    GameObject* canvas = ui.Canvas("GameSimulatorMessageCanvas", MESSAGE_CANVAS_ORDER);
    auto* messages = canvas->AddComponent<GameSimulatorMessageCanvas>();
    kestrel::InputField* field = Field(ui, canvas, "InputMessage", {20, 1796, 1040, 100}, 22, {0, 0, 0, 0},
                                       {1, 1, 1, 0.9f});
    field->interactable = false;
    messages->InputMessage = field;
}

}  // namespace

GameSimulator* SimulatorPanel::Build(kestrel::Engine& engine)
{
    UiFactory ui(engine);
    auto* sim = engine.CreateGameObject("GameSimulator")->AddComponent<GameSimulator>();
    BuildSettings(ui, sim);
    BuildMessages(ui);
    return sim;
}

}  // namespace TovikKestrel
