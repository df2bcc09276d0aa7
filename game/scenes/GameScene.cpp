// The game scene: balance object, match controller and every screen of the match.
#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/StateDrivenCamera.h"
#include "engine/render/VirtualCamera.h"
#include "game/board/Board.h"
#include "game/board/DragPlayerHandler.h"
#include "game/match/PlayerScrollItem.h"
#include "game/match/PopupNewCharacter.h"
#include "game/opponent/EnemyAI.h"
#include "ui/GameSounds.h"
#include "ui/SoundButton.h"
#include "ui/SoundManager.h"
#include "game/scenes/BoardBuilder.h"
#include "game/scenes/CrossPromotionPanel.h"
#include "game/scenes/DesignerTools.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneColors.h"
#include "game/scenes/UiFactory.h"
#include "services/StatManagerConstants.h"
#include "game/scenes/TutorialOverlay.h"
#include "ui/BannerPlaceHolder.h"
#include "ui/BuildTimeText.h"
#include "ui/ButtonPulse.h"
#include "ui/DelayDisplay.h"
#include "ui/FpsText.h"
#include "ui/VersionText.h"

namespace TovikKestrel {

std::string GameScenes::GameSceneName() { return TovikSDK::TovikAppInfo::StartSceneName; }

using kestrel::Color;
using kestrel::GameObject;
using kestrel::Rect;

namespace {

using namespace SceneColors;
constexpr int OVERLAY_LAYER = 12;   // drawn and hit whatever the main camera does with the "UI" layer
constexpr Color FAINT_TEXT{0.72f, 0.76f, 0.84f, 1};   // facts for the curious: version, build, frame rate

// Binds a button to a controller action by name; the call is skipped once the controller is gone.
std::function<void()> Action(kestrel::Ref<GameManager> gm, void (GameManager::*method)())
{
    return [gm, method] {
        if (GameManager* m = gm.Get())
            (m->*method)();
    };
}

// A holder of one button with a pulse that is off until switched on.
GameObject* PulseHolder(UiFactory& ui, GameObject* parent, const std::string& name, Rect rect)
{
    GameObject* holder = ui.Panel(parent, name, rect);
    holder->AddComponent<ButtonPulse>()->SetEnabled(false);
    return holder;
}

// Fades a button's label in after a while, so the first tap goes to the offer above it.
void FadeInLabel(kestrel::Button* button, float delay, float duration)
{
    for (kestrel::Transform* child : button->gameObject()->transform().children())
        if (child->gameObject()->GetComponent<kestrel::Text>()) {
            auto* fade = child->gameObject()->AddComponent<DelayDisplay>();
            fade->delay = delay;
            fade->duration = duration;
        }
}

// The screen's frame: the top bar's two rows and the shop's row above the banner strip. The boards
// are framed to stand between them (BoardBuilder).
constexpr float TOP_ROW = 36, TOP_ROW_2 = 166, TOP_HEIGHT = 110;
constexpr float SHOP_TOP = 1490, SHOP_HEIGHT = 240;
constexpr float SIDE = 36;

// A price: a coin and the amount beside it, on a button.
kestrel::Text* PriceTag(UiFactory& ui, GameObject* button, const std::string& name, float width)
{
    ui.Image(button, name + ".coin", {26, 164, 52, 52}, GOLD, Hits::Pass, "coin");
    kestrel::Text* text = ui.Text(button, name, {84, 148, width - 100, 84}, "0", 56, GOLD);
    text->alignment = kestrel::Text::Align::Left;
    return text;
}

// One kind's pair of buy buttons in one place: the coin button and the rewarded one over it.
void BuildShopButtons(UiFactory& ui, GameObject* menu, GameManager* gm, bool shooter, float x)
{
    const std::string kind = shooter ? "Shooter" : "Attacker";
    const std::string picture = shooter ? "unit:shooter" : "unit:attacker";
    const Rect rect{x, SHOP_TOP, 300, SHOP_HEIGHT};
    // The coin button sits in a holder of its own, the one the tutorial makes pulse.
    GameObject* holder = PulseHolder(ui, menu, kind + "ButtonCoinHolder", rect);
    kestrel::Button* coin = ui.Button(holder, kind + "ButtonCoin", {0, 0, rect.width, rect.height}, BLUE, "On" + kind + "ButtonCoin",
                                      Action(gm, shooter ? &GameManager::OnShooterButtonCoin : &GameManager::OnAttackerButtonCoin));
    kestrel::Image* coinImage = ui.Image(coin->gameObject(), kind + "ButtonCoinImage", {80, 12, 140, 136},
                                         {1, 1, 1, 1}, Hits::Pass, picture);
    kestrel::Text* price = PriceTag(ui, coin->gameObject(), kind + "CoinText", rect.width);
    kestrel::Button* video = ui.Button(menu, kind + "ButtonVideo", rect, PURPLE, "On" + kind + "ButtonVideo",
                                       Action(gm, shooter ? &GameManager::OnShooterButtonVideo : &GameManager::OnAttackerButtonVideo));
    kestrel::Image* videoImage = ui.Image(video->gameObject(), kind + "ButtonVideoImage", {80, 12, 140, 136},
                                          {1, 1, 1, 1}, Hits::Pass, picture);
    ui.Image(video->gameObject(), kind + "ButtonVideo.icon", {30, 162, 64, 56}, {1, 1, 1, 1}, Hits::Pass, "video");
    kestrel::Text* free = ui.Text(video->gameObject(), kind + "ButtonVideoLabel", {100, 148, 180, 84}, "FREE", 56);
    free->alignment = kestrel::Text::Align::Left;
    video->gameObject()->SetActive(false);
    if (shooter) {
        gm->ShooterButtonCoin = coin->gameObject(), gm->ShooterButtonCoinImage = coinImage, gm->ShooterCoinText = price;
        gm->ShooterButtonVideo = video->gameObject(), gm->ShooterButtonVideoImage = videoImage;
    } else {
        gm->AttackerButtonCoin = coin->gameObject(), gm->AttackerButtonCoinImage = coinImage, gm->AttackerCoinText = price;
        gm->AttackerButtonVideo = video->gameObject(), gm->AttackerButtonVideoImage = videoImage;
    }
}

// The speed button: a speed symbol beside the speed's text.
kestrel::Text* SpeedButton(UiFactory& ui, GameObject* menu, const std::string& name, const std::string& textName,
                           GameManager* gm)
{
    kestrel::Button* ff = ui.Button(menu, name, {SIDE, TOP_ROW_2, 190, TOP_HEIGHT}, GREY, "OnFastForwardButton",
                                    Action(gm, &GameManager::OnFastForwardButton));
    ui.Image(ff->gameObject(), name + ".icon", {16, 24, 64, 52}, {1, 1, 1, 1}, Hits::Pass, "speed");
    kestrel::Text* text = ui.Text(ff->gameObject(), textName, {84, 0, 96, TOP_HEIGHT - 8}, "x2", 56);
    text->alignment = kestrel::Text::Align::Left;
    return text;
}

void BuildPreparationScreen(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* menu = ui.Panel(canvas, "StartMenu", kestrel::FULL_SCREEN);
    gm->StartMenu = menu;
    gm->FastForwardText = SpeedButton(ui, menu, "FastForwardButton", "FastForwardText", gm);

    // The shop and the start button sit in the lower third, for one-thumb play.
    BuildShopButtons(ui, menu, gm, /*shooter=*/false, 48);
    BuildShopButtons(ui, menu, gm, /*shooter=*/true, 732);
    kestrel::Button* start = ui.Button(menu, "StartButton", {390, SHOP_TOP + 16, 300, 208}, GREEN, "OnStartGame",
                                       Action(gm, &GameManager::OnStartGame), "FIGHT", 72);
    gm->StartButton = start->gameObject();

    // The other games' tile, under the top bar beside the collection button: clear of the board,
    // the buttons and the shop.
    CrossPromotionPanel::Build(ui, menu, {610, 165, 290, 210});
}

// The level and the coins the player holds, over every screen of the match, result screens included.
void BuildTopBar(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* bar = ui.Panel(canvas, "TopBar", {0, 0, 1080, TOP_ROW_2 + TOP_HEIGHT});
    ui.Image(bar, "LevelBar", {390, TOP_ROW + 6, 300, TOP_HEIGHT - 12}, PANEL_DIM, Hits::Pass, "rounded");
    gm->LevelText = ui.Text(bar, "LevelText", {390, TOP_ROW + 6, 300, TOP_HEIGHT - 12}, "Lv. 1", 64);
    gm->LevelText->bold = true;
    ui.Image(bar, "CoinBar", {724, TOP_ROW, 320, TOP_HEIGHT}, PANEL_DIM, Hits::Pass, "rounded");
    ui.Image(bar, "CoinIcon", {736, TOP_ROW + 14, 82, 82}, GOLD, Hits::Pass, "coin");
    gm->PlayerCoinText = ui.Text(bar, "PlayerCoinText", {830, TOP_ROW, 204, TOP_HEIGHT}, "0", 60, GOLD);
    gm->PlayerCoinText->alignment = kestrel::Text::Align::Left;
}

void BuildBattleScreen(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* menu = ui.Panel(canvas, "GameMenu", kestrel::FULL_SCREEN);
    gm->GameMenu = menu;
    gm->FastForwardTextGameMenu = SpeedButton(ui, menu, "FastForwardButtonGameMenu", "FastForwardTextGameMenu", gm);
    menu->SetActive(false);
}

// A wide button with a video symbol before its label: the rewarded offers.
kestrel::Button* VideoButton(UiFactory& ui, GameObject* parent, const std::string& name, Rect rect,
                             const std::string& actionName, std::function<void()> action, const std::string& label)
{
    kestrel::Button* b = ui.Button(parent, name, rect, PURPLE, actionName, std::move(action));
    ui.Image(b->gameObject(), name + ".icon", {rect.width * 0.1f, rect.height * 0.3f, 84, 62}, {1, 1, 1, 1}, Hits::Pass, "video");
    ui.Text(b->gameObject(), name + "Label", {rect.width * 0.1f + 110, 0, rect.width * 0.82f - 110, rect.height - 10}, label, 64);
    return b;
}

// A result screen: the dimmed battlefield, and on it an opaque panel with a ribbon carrying the
// title and the coins of the level under a big coin; the buttons stand in a column under the panel,
// closing up when one is hidden. The confetti of a win is drawn over the dim and under the panel.
struct ResultScreen {
    GameObject* screen;
    GameObject* panel;
    GameObject* buttons;
};

ResultScreen BuildResultScreen(UiFactory& ui, GameObject* canvas, const std::string& name, const std::string& title,
                               const std::string& titleName, Color ribbon, float height)
{
    GameObject* screen = ui.Image(canvas, name, kestrel::FULL_SCREEN, PANEL_DIM, Hits::Take)->gameObject();
    GameObject* panel = ui.Image(screen, name + ".panel", {130, 440, 820, height}, DIALOG, Hits::Pass, "rounded")
                            ->gameObject();
    ui.Image(panel, name + ".ribbon", {-60, -76, 940, 180}, ribbon, Hits::Pass, "ribbon");
    ui.Text(panel, titleName, {0, -66, 820, 150}, title, 100)->bold = true;
    ui.Image(panel, name + ".coin", {345, 130, 130, 130}, GOLD, Hits::Pass, "coin");
    GameObject* buttons = ui.Panel(screen, name + ".buttons", {240, 440 + height + 80, 600, 520});
    auto* column = buttons->AddComponent<kestrel::GridLayout>();
    column->columns = 1;
    column->cellSize = {600, 150};
    column->spacing = {0, 24};
    screen->SetActive(false);
    return {screen, panel, buttons};
}

void BuildResultScreens(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    const ResultScreen win = BuildResultScreen(ui, canvas, "WinMenu", "VICTORY!", "WinTitle", GOLD, 440);
    gm->WinMenu = win.screen;
    gm->WinCoinText = ui.Text(win.panel, "WinCoinText", {0, 268, 820, 130}, "+0", 104, GOLD);
    // The bonus line on a pill of its own: the picture first, so the text is drawn over it.
    // It sits on the panel's lower edge, so the panel does not grow around an empty line.
    GameObject* bonus = ui.Image(win.panel, "WinMenuBounsCoinText", {180, 395, 460, 90}, BONUS_PILL, Hits::Pass, "rounded")
                            ->gameObject();
    gm->WinMenuBounsCoinText = bonus->AddComponent<kestrel::Text>();
    gm->WinMenuBounsCoinText->fontSize = 56;
    gm->WinMenuBounsCoinText->color = GOLD;
    gm->WinClaim3xButton = VideoButton(ui, win.buttons, "WinClaim3xButton", {0, 0, 600, 150}, "OnWinVideoButton",
                                       Action(gm, &GameManager::OnWinVideoButton), "CLAIM x3")
                               ->gameObject();
    gm->WinContinueButton = ui.Button(win.buttons, "WinContinueButton", {0, 0, 600, 150}, GREEN, "OnWinNextButton",
                                      Action(gm, &GameManager::OnWinNextButton), "CONTINUE", 64)
                                ->gameObject();
    kestrel::Button* noThanks = ui.Button(win.buttons, "WinNoThanksButton", {0, 0, 600, 150}, GREY,
                                          "OnWinNextButton", Action(gm, &GameManager::OnWinNextButton), "No thanks", 52);
    FadeInLabel(noThanks, 1.5f, 0.5f);
    gm->WinNoThanksButton = noThanks->gameObject();

    const ResultScreen lose = BuildResultScreen(ui, canvas, "LoseMenu", "DEFEAT", "LoseTitle", RED, 440);

    gm->LoseMenu = lose.screen;
    gm->LoseCoinText = ui.Text(lose.panel, "LoseCoinText", {0, 268, 820, 130}, "+0", 104, GOLD);
    ui.Button(lose.buttons, "LoseNextButton", {0, 0, 600, 150}, GREEN, "OnLoseNextButton",
              Action(gm, &GameManager::OnLoseNextButton), "TRY AGAIN", 64);
}

// A character card: portrait (or a lock), name, and attack and health on lines of their own, so
// that their amounts keep at least 28 px at any card size. Used by the collection's card template
// and by the two popups that present one character.
PlayerScrollItem* BuildCard(UiFactory& ui, GameObject* parent, const std::string& name, Rect rect)
{
    GameObject* card = ui.Image(parent, name, rect, CARD, Hits::Pass, "card")->gameObject();
    auto* item = card->AddComponent<PlayerScrollItem>();
    const float w = rect.width, h = rect.height;
    const float font = std::clamp(h * 0.1f, 28.0f, 46.0f), line = font * 1.2f;
    const float nameFont = std::clamp(h * 0.085f, 24.0f, 42.0f), nameLine = nameFont * 1.2f;
    const float pad = h * 0.03f;
    const float healthY = h - pad - line, attackY = healthY - line, nameY = attackY - nameLine;
    item->thumbnailImage = ui.Image(card, name + ".thumbnail", {w * 0.14f, pad * 1.5f, w * 0.72f, nameY - pad * 2},
                                    {1, 1, 1, 1}, Hits::Pass, "unit:portrait");
    const float lock = std::min(w * 0.4f, nameY - pad * 3);
    item->lockImage = ui.Image(card, name + ".lock", {(w - lock) / 2, pad * 2, lock, lock}, LOCK, Hits::Pass, "lock")
                          ->gameObject();
    item->playerNameText = ui.Text(card, name + ".name", {4, nameY, w - 8, nameLine}, "", nameFont);
    const float icon = font * 0.85f, x = w * 0.1f;
    ui.Image(card, name + ".attackIcon", {x, attackY + (line - icon) / 2, icon, icon}, RED, Hits::Pass, "sword");
    item->attackText = ui.Text(card, name + ".attack", {x + icon + 8, attackY, w - x - icon - 12, line}, "", font);
    item->attackText->alignment = kestrel::Text::Align::Left;
    ui.Image(card, name + ".healthIcon", {x, healthY + (line - icon) / 2, icon, icon}, GREEN, Hits::Pass, "heart");
    item->healthText = ui.Text(card, name + ".health", {x + icon + 8, healthY, w - x - icon - 12, line}, "", font);
    item->healthText->alignment = kestrel::Text::Align::Left;
    return item;
}

// A close control at a dialog's top-right corner, standing out of it, clear of the title.
void CloseControl(UiFactory& ui, GameObject* dialog, const std::string& name, float dialogWidth,
                  std::function<void()> onClose, const std::string& actionName = "OnClose")
{
    kestrel::Button* close = ui.Button(dialog, name, {dialogWidth - 86, -34, 110, 110}, RED, actionName, std::move(onClose));
    ui.Image(close->gameObject(), name + ".icon", {25, 22, 60, 60}, {1, 1, 1, 1}, Hits::Pass, "close");
}

// A centred opaque dialog on a dimmed full-screen popup, with a title and a close control named
// after the popup.
GameObject* BuildPopup(UiFactory& ui, GameObject* canvas, const std::string& name, const std::string& title,
                       std::function<void()> onClose, GameObject** dialogOut = nullptr)
{
    GameObject* popup = ui.Image(canvas, name, kestrel::FULL_SCREEN, PANEL_DIM, Hits::Take)->gameObject();
    GameObject* dialog = ui.Image(popup, name + ".dialog", {110, 440, 860, 1040}, DIALOG, Hits::Take, "rounded")->gameObject();
    ui.Text(dialog, name + ".title", {100, 40, 660, 120}, title, 68, GOLD)->bold = true;
    CloseControl(ui, dialog, name + "Close", 860, std::move(onClose));
    if (dialogOut)
        *dialogOut = dialog;
    popup->SetActive(false);
    return popup;
}

void SetLayerRecursively(GameObject* o, int layer)
{
    o->layer = layer;
    for (kestrel::Transform* child : o->transform().children())
        SetLayerRecursively(child->gameObject(), layer);
}

// Returns the collection button.
GameObject* BuildCollection(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    // The collection button in the preparation screen; its icon plays "Collect" when a card lands.
    kestrel::Button* open = ui.Button(gm->StartMenu.Get(), "CollectionButton", {1080 - SIDE - TOP_HEIGHT, TOP_ROW_2,
                                      TOP_HEIGHT, TOP_HEIGHT}, PURPLE, "OnShowCollection",
                                      Action(gm, &GameManager::OnShowCollection), "", 40);
    ui.Image(open->gameObject(), "CollectionButton.icon", {12, 8, 86, 86}, {1, 1, 1, 1}, Hits::Pass, "cards");
    open->gameObject()->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{
        {"Idle", {"Idle", 1.0f, true, {}}}, {"Collect", {"Collect", 0.5f, false, {}}}});

    GameObject* menu = ui.Image(canvas, "CollectionMenu", kestrel::FULL_SCREEN, COLLECTION_BACK, Hits::Take)->gameObject();
    gm->CollectionMenu = menu;
    ui.Text(menu, "CollectionTitle", {190, 50, 700, 120}, "Collection", 84, GOLD)->bold = true;
    kestrel::Button* close = ui.Button(menu, "CollectionMenuClose", {1080 - SIDE - TOP_HEIGHT, 55, TOP_HEIGHT, TOP_HEIGHT},
                                       RED, "OnCollectionMenuClose", Action(gm, &GameManager::OnCollectionMenuClose));
    ui.Image(close->gameObject(), "CollectionMenuClose.icon", {25, 22, 60, 60}, {1, 1, 1, 1}, Hits::Pass, "close");

    // The catalogue lists one kind, then the other: the second kind starts a section of its own.
    int firstKind = 0;
    const GameDataAsset* data = gm->engine().Service<GameDataAsset>();
    if (data && !data->playerTemplates.empty())
        while (firstKind < int(data->playerTemplates.size()) &&
               data->playerTemplates[size_t(firstKind)].type == data->playerTemplates.front().type)
            ++firstKind;
    const bool attackersFirst = !data || data->playerTemplates.empty() ||
                                data->playerTemplates.front().type == UnitType::ATTACKER;
    constexpr int COLUMNS = 5;
    constexpr float CARD_W = 192, CARD_H = 168, GAP = 10, HEADER = 64, GRID_TOP = 250;
    const int firstRows = (firstKind + COLUMNS - 1) / COLUMNS;
    ui.Text(menu, "CollectionSection1", {SIDE + 8, GRID_TOP - HEADER, 600, HEADER}, attackersFirst ? "Attackers" : "Shooters",
            44, LABEL)->alignment = kestrel::Text::Align::Left;
    ui.Text(menu, "CollectionSection2", {SIDE + 8, GRID_TOP + float(firstRows) * (CARD_H + GAP), 600, HEADER},
            attackersFirst ? "Shooters" : "Attackers", 44, LABEL)->alignment = kestrel::Text::Align::Left;
    GameObject* grid = ui.Panel(menu, "ShooterContent", {SIDE + 4, GRID_TOP, 1080 - 2 * SIDE - 8, 1640});
    auto* layout = grid->AddComponent<kestrel::GridLayout>();
    layout->columns = COLUMNS;
    layout->cellSize = {CARD_W, CARD_H};
    layout->spacing = {GAP, GAP};
    layout->sectionBreak = firstKind;
    layout->sectionGap = HEADER;
    gm->ShooterContent = layout;
    PlayerScrollItem* cardTemplate = BuildCard(ui, menu, "PlayerScrollItem", {0, 0, CARD_W, CARD_H});
    cardTemplate->gameObject()->SetActive(false);   // a template: copies are made from it
    gm->playerScrollItemTemplate = cardTemplate;
    menu->SetActive(false);
    return open->gameObject();
}

void BuildPopups(UiFactory& ui, GameObject* canvas, GameManager* gm, GameObject* collectionButton)
{
    GameObject* dialog = nullptr;
    gm->PopupExtraCoins = BuildPopup(ui, canvas, "PopupExtraCoins", "Extra coins!",
                                     Action(gm, &GameManager::OnPopupExtraCoinsClose), &dialog);
    ui.Image(dialog, "PopupExtraCoins.coin", {305, 230, 250, 250}, GOLD, Hits::Pass, "coin");
    gm->ExtraCoinText = ui.Text(dialog, "ExtraCoinText", {80, 520, 700, 140}, "+0", 104, GOLD);
    VideoButton(ui, dialog, "PopupExtraCoinsWatch", {160, 800, 540, 170}, "OnExtraCoinConfirm",
                Action(gm, &GameManager::OnExtraCoinConfirm), "WATCH");

    gm->PopupFreeCharacter = BuildPopup(ui, canvas, "PopupFreeCharacter", "Try a new hero!",
                                        Action(gm, &GameManager::OnPopupFreeCharacterClose), &dialog);
    gm->popupTryNewPlayerScrollItem = BuildCard(ui, dialog, "PopupFreeCharacter.card", {205, 190, 450, 560});
    VideoButton(ui, dialog, "PopupFreeCharacterWatch", {160, 800, 540, 170}, "OnTryNewCharacterConfirmButton",
                Action(gm, &GameManager::OnTryNewCharacterConfirmButton), "TRY FREE");

    GameObject* unlocked = ui.Image(canvas, "PopupNewCharacterUnlocked", kestrel::FULL_SCREEN, {0, 0, 0, 0}, Hits::Take)
                               ->gameObject();
    auto* popup = unlocked->AddComponent<PopupNewCharacter>();
    popup->background = ui.Image(unlocked, "PopupNewCharacterUnlocked.background", kestrel::FULL_SCREEN, PANEL_DIM,
                                 Hits::Pass)->gameObject();
    GameObject* newDialog = ui.Image(unlocked, "PopupNewCharacterUnlocked.dialog", {110, 440, 860, 1040}, DIALOG, Hits::Take,
                                     "rounded")->gameObject();
    ui.Text(newDialog, "PopupNewCharacterUnlocked.title", {0, 40, 860, 120}, "New hero!", 80, GOLD)->bold = true;
    popup->playerScrollItem = BuildCard(ui, newDialog, "PopupNewCharacterUnlocked.card", {205, 190, 450, 560});
    kestrel::Ref<PopupNewCharacter> popupRef(popup);
    ui.Button(newDialog, "PopupNewCharacterUnlockedClose", {230, 810, 400, 160}, GREEN, "OnClose", [popupRef] {
        if (popupRef)
            popupRef->OnClose();
    }, "OK", 64);
    popup->dialogParent = newDialog;
    // The button's icon, while the button is active (as a search by its name would find it).
    if (collectionButton && collectionButton->activeInHierarchy())
        popup->collectionAnimator = collectionButton->GetComponent<kestrel::Animator>();
    gm->PopupNewCharacterUnlocked = unlocked;
    gm->popupNewCharacter = popup;
    unlocked->SetActive(false);
}

// The unlock show's overlay stays visible and tappable while the interface layer is off the camera.
// The character camera frames the whole figure under the title and the name.
void BuildUnlockOverlay(UiFactory& ui, GameManager* gm)
{
    GameObject* overlay = ui.Canvas("OverlayCanvas", 10);
    kestrel::Button* tap = ui.Button(overlay, "NewCharAnimationMenu", kestrel::FULL_SCREEN, {0, 0, 0, 0},
                                     "OnNewCharAnimationMenuOk", Action(gm, &GameManager::OnNewCharAnimationMenuOk));
    ui.Image(tap->gameObject(), "NewCharAnimationMenu.ribbon", {60, 150, 960, 190}, GOLD, Hits::Pass, "ribbon");
    ui.Text(tap->gameObject(), "NewCharAnimationMenu.title", {90, 160, 900, 150}, "NEW HERO UNLOCKED!", 72)->bold = true;
    gm->NewCharNameText = ui.Text(tap->gameObject(), "NewCharAnimationMenu.name", {90, 350, 900, 130}, "", 88, GOLD);
    gm->NewCharNameText->bold = true;
    auto* hint = ui.Text(tap->gameObject(), "NewCharAnimationMenu.hint", {90, 1640, 900, 100}, "Tap to continue", 52)
                     ->gameObject()->AddComponent<DelayDisplay>();
    hint->delay = 1.0f;
    hint->duration = 0.6f;
    gm->NewCharAnimationMenu = tap->gameObject();
    SetLayerRecursively(overlay, OVERLAY_LAYER);
    tap->gameObject()->SetActive(false);
}

void BuildOverlays(UiFactory& ui, GameManager* gm)
{
    // The collection and the popups cover every other screen and button, the simulator's too.
    GameObject* popups = ui.Canvas("PopupCanvas", 8);
    GameObject* collectionButton = BuildCollection(ui, popups, gm);
    BuildPopups(ui, popups, gm, collectionButton);
}

// The settings button in the top bar, and its panel: a modal dialog over every screen of the match
// but the popups, with its title, a close control, the sound switch, the privacy page, the version
// and build labels, and the designer tools. Returns the switch of the panel; the panel is its
// SettingGroup.
struct Settings {
    SettingButton* button;
    GameObject* panel;
};

Settings BuildSettings(UiFactory& ui, GameObject* canvas)
{
    kestrel::Button* settings = ui.Button(canvas, "SettingButton", {SIDE, TOP_ROW, TOP_HEIGHT, TOP_HEIGHT}, GREY,
                                          "OnSettingButton", {});
    ui.Image(settings->gameObject(), "SettingButton.icon", {17, 13, 76, 76}, {1, 1, 1, 1}, Hits::Pass, "gear");
    auto* settingButton = settings->gameObject()->AddComponent<SettingButton>();
    kestrel::Ref<SettingButton> settingRef(settingButton);
    auto toggle = [settingRef] {
        if (settingRef)
            settingRef->OnSettingButton();
    };
    settings->onClick.Bind("OnSettingButton", toggle);

    GameObject* settingCanvas = ui.Canvas("SettingCanvas", 7);
    GameObject* group = ui.Image(settingCanvas, "SettingButton.SettingGroup", kestrel::FULL_SCREEN, PANEL_DIM, Hits::Take)
                            ->gameObject();
    settingButton->SettingGroup = group;
    GameObject* panel = ui.Image(group, "SettingPanel", {140, 540, 800, 640}, DIALOG, Hits::Take, "rounded")->gameObject();
    ui.Text(panel, "SettingTitle", {100, 36, 600, 120}, "Settings", 72, GOLD)->bold = true;
    CloseControl(ui, panel, "SettingCloseButton", 800, toggle, "OnSettingButton");

    // The sound switch: a row with its label and a switch whose two states differ in colour, knob
    // side and speaker.
    kestrel::Button* soundToggle = ui.Button(panel, "SoundButton", {50, 190, 700, 140}, DIALOG_INSET, "OnClick", {});
    auto* soundButton = soundToggle->gameObject()->AddComponent<SoundButton>();
    kestrel::Ref<SoundButton> soundRef(soundButton);
    soundToggle->onClick.Bind("OnClick", [soundRef] {
        if (soundRef)
            soundRef->OnClick();
    });
    GameObject* on = ui.Panel(soundToggle->gameObject(), "SoundButton.SoundEnableImage", {0, 0, 700, 140});
    ui.Image(on, "SoundButton.SoundEnableImage.icon", {30, 30, 80, 80}, {1, 1, 1, 1}, Hits::Pass, "speaker_on");
    ui.Text(on, "SoundButton.SoundEnableImage.label", {130, 0, 330, 130}, "Sound: ON", 52)->alignment =
        kestrel::Text::Align::Left;
    ui.Image(on, "SoundButton.SoundEnableImage.switch", {490, 34, 180, 72}, GREEN, Hits::Pass, "switch_on");
    GameObject* off = ui.Panel(soundToggle->gameObject(), "SoundButton.SoundDisableImage", {0, 0, 700, 140});
    ui.Image(off, "SoundButton.SoundDisableImage.icon", {30, 30, 80, 80}, LABEL, Hits::Pass, "speaker_off");
    ui.Text(off, "SoundButton.SoundDisableImage.label", {130, 0, 330, 130}, "Sound: OFF", 52, LABEL)->alignment =
        kestrel::Text::Align::Left;
    ui.Image(off, "SoundButton.SoundDisableImage.switch", {490, 34, 180, 72}, GREY, Hits::Pass, "switch_off");
    soundButton->SoundEnableImage = on;
    soundButton->SoundDisableImage = off;
    soundButton->SoundDisableImage->SetActive(false);   // the switch shows its state once the panel first opens
    kestrel::Button* info = ui.Button(panel, "InfoButton", {50, 360, 700, 130}, BLUE, "OnInfoButton", {}, "Privacy", 52);
    info->onClick.Bind("OnInfoButton", [settingRef] {
        if (settingRef)
            settingRef->OnInfoButton();
    });
    ui.Text(panel, "VersionText", {50, 510, 700, 44}, "", 34, FAINT_TEXT)->gameObject()->AddComponent<TovikSDK::VersionText>();
    ui.Text(panel, "BuildTimeText", {50, 554, 700, 40}, "", 30, FAINT_TEXT)
        ->gameObject()->AddComponent<TovikSDK::BuildTimeText>();
    return {settingButton, panel};
}

}  // namespace

GameScenes::GameSceneParts GameScenes::BuildGameScene(kestrel::Engine& engine)
{
    // The balance object comes first: the controller's creation reads it.
    GameObject* balanceObject = engine.CreateGameObject("GameBalance");
    auto* balance = balanceObject->AddComponent<GameBalance>();
    balance->gameData = engine.Service<GameDataAsset>();

    GameObject* controller = engine.CreateGameObject("GameManager");
    auto* gm = controller->AddComponent<GameManager>();
    gm->levelHolder = engine.CreateGameObject("levelHolder");
    // Both boards' corner cells stand well inside the screen's sides, the friend back row above the
    // shop and the enemy back row's bars below the top bar.
    gm->board_5x3 = BoardBuilder::Build(engine, "board_5x3", 5, 3, {2, 1, 3, 0, 4, 7, 6, 8, 5, 9, 12, 11, 13, 10, 14},
                                        {59, 23.5f, 0});
    gm->board_6x4 = BoardBuilder::Build(engine, "board_6x4", 6, 4,
                                        {2, 3, 1, 4, 0, 5, 8, 9, 7, 10, 6, 11, 14, 15, 13, 16, 12, 17, 20, 21, 19, 22, 18, 23},
                                        {57, 29, -0.5f});
    kestrel::GameObject* light = engine.CreateGameObject("DirectionalLight");
    light->transform().SetRotation(kestrel::Quaternion::Euler(50, -30, 0));
    light->AddComponent<kestrel::Light>();
    gm->DirectionalLight = light;

    // The camera rig comes before the camera, so its shots are chosen before the brain follows them.
    kestrel::GameObject* rig = engine.CreateGameObject("VcamAnimator");
    auto* rigStates = rig->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{
        {"BoardPortrait", {"BoardPortrait", 1.0f, true, {}}}, {"Character", {"Character", 1.0f, true, {}}}});
    gm->VcamAnimator = rigStates;
    kestrel::GameObject* aim = engine.CreateGameObject("VcamCharacterAim");
    gm->VcamCharacterAim = aim;
    kestrel::GameObject* sparkles = engine.CreateGameObject("VcamCharacterParticle", aim);
    auto* glitter = sparkles->AddComponent<kestrel::ParticleSystem>();
    glitter->count = 50;
    glitter->palette = {{1.0f, 0.85f, 0.3f, 1}, {1, 1, 1, 1}, {1.0f, 0.7f, 0.2f, 1}};
    sparkles->SetActive(false);
    gm->VcamCharacterParticle = sparkles;
    // The close-up stands in front of a friend unit (which faces +z), low, and looks at its middle:
    // the whole figure stands in the lower two thirds, under the title and the name. It flies in
    // within a second; the way back is a cut, so the board is there when the popup opens.
    kestrel::GameObject* look = engine.CreateGameObject("VcamCharacterAim.look", aim);
    look->transform().SetLocalPosition({0, 0.85f, 0});
    kestrel::GameObject* characterShot = engine.CreateGameObject("vCamCharacter");
    auto* characterCam = characterShot->AddComponent<kestrel::VirtualCamera>();
    characterCam->follow = aim;
    characterCam->lookAt = look;
    characterCam->offset = {0, 1.5f, 4.3f};
    characterCam->fieldOfView = 40;
    characterCam->blendIn = 1.0f;
    kestrel::GameObject* vcam = engine.CreateGameObject("vCamBoard");
    auto* boardCam = vcam->AddComponent<kestrel::VirtualCamera>();
    boardCam->fieldOfView = BoardBuilder::CAMERA_FIELD_OF_VIEW;
    boardCam->blendIn = 0;
    gm->vCamBoard = vcam;
    auto* rigCameras = rig->AddComponent<kestrel::StateDrivenCamera>();
    rigCameras->animator = rigStates;
    rigCameras->shots = {{"BoardPortrait", vcam->GetComponent<kestrel::VirtualCamera>()}, {"Character", characterCam}};

    kestrel::GameObject* confetti = engine.CreateGameObject("winConfetti");
    confetti->transform().SetLocalPosition({0, 4, 0});
    confetti->AddComponent<kestrel::ParticleSystem>();
    confetti->SetActive(false);
    gm->winConfetti = confetti;

    kestrel::GameObject* mainCamera = engine.CreateGameObject("MainCamera");
    auto* camera = mainCamera->AddComponent<kestrel::Camera>();
    camera->isMain = true;
    camera->fieldOfView = 50;
    mainCamera->AddComponent<kestrel::CameraBrain>();
    engine.CreateGameObject("DragPlayerHandler")->AddComponent<DragPlayerHandler>();
    gm->enemyAi = engine.CreateGameObject("EnemyAI")->AddComponent<EnemyAI>();

    kestrel::GameObject* soundObject = engine.CreateGameObject("SoundManager");
    soundObject->AddComponent<kestrel::AudioSource>();
    auto* sound = soundObject->AddComponent<SoundManager>();
    if (const GameSounds* clips = engine.Service<GameSounds>()) {
        sound->clickSound = &clips->click;
        sound->hitSound = &clips->hit;
        sound->winSound = &clips->win;
        sound->bonusSound = &clips->bonus;
        sound->loseSound = &clips->lose;
        sound->newPlayerSound = &clips->newUnit;
        sound->mergePlayerSound = &clips->merge;
    }

    UiFactory ui(engine);
    GameObject* canvas = ui.Canvas("Canvas", 0);
    gm->BannerImage = ui.Image(canvas, "BannerImage", {0, 1770, 1080, 150}, BANNER, Hits::Pass, "banner");
    gm->BannerImage->gameObject()->AddComponent<BannerPlaceHolder>();
    BuildPreparationScreen(ui, canvas, gm);
    BuildBattleScreen(ui, canvas, gm);
    BuildResultScreens(ui, canvas, gm);
    BuildTopBar(ui, canvas, gm);
    BuildOverlays(ui, gm);
    const Settings settings = BuildSettings(ui, canvas);
    if (kestrel::Platform::IsDevelopmentBuild()) {
        kestrel::Text* fps = ui.Text(canvas, "FpsText", {170, 40, 200, 36}, "", 30, FAINT_TEXT);
        fps->alignment = kestrel::Text::Align::Left;
        fps->gameObject()->AddComponent<TovikSDK::FpsText>();
    }
    TutorialOverlay::Build(ui, gm);
    BuildUnlockOverlay(ui, gm);
    return {gm, settings.button, settings.panel};
}

kestrel::Button* GameScenes::BuildDesignerTools(kestrel::Engine& engine, const GameSceneParts& parts)
{
    UiFactory ui(engine);
    kestrel::Button* show = DesignerTools::Build(ui, parts.settingsPanel, {50, 620}, parts.settings, parts.manager);
    // The settings dialog closes round the tools, centred on the screen.
    const auto* tools = show->transform().parent()->gameObject()->GetComponent<kestrel::UiRect>();
    auto* frame = parts.settingsPanel->GetComponent<kestrel::UiRect>();
    frame->size.y = tools->position.y + tools->size.y + 40;
    frame->position.y = (kestrel::REFERENCE_HEIGHT - frame->size.y) / 2;
    return show;
}

}  // namespace TovikKestrel
