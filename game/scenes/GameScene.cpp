// The game scene: balance object, match controller and every screen of the match.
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

void BuildPreparationScreen(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* menu = ui.Panel(canvas, "StartMenu", {0, 0, 1080, 1920});
    gm->StartMenu = menu;
    ui.Image(menu, "CoinBar", {620, 40, 420, 110}, PANEL_DIM, false, "rounded");
    ui.Image(menu, "CoinIcon", {640, 55, 80, 80}, GOLD, false, "coin");
    gm->PlayerCoinText = ui.Text(menu, "PlayerCoinText", {730, 40, 300, 110}, "0", 64, GOLD);
    gm->PlayerCoinText->alignment = kestrel::Text::Align::Left;
    gm->LevelText = ui.Text(menu, "LevelText", {340, 180, 400, 110}, "Lv. 1", 80);
    gm->LevelText->bold = true;

    kestrel::Button* ff = ui.Button(menu, "FastForwardButton", {40, 40, 200, 110}, GREY, "OnFastForwardButton",
                                    Action(gm, &GameManager::OnFastForwardButton));
    gm->FastForwardText = ui.Text(ff->gameObject(), "FastForwardText", {0, 0, 200, 110}, "x2", 64);

    // The shop and the start button sit in the lower third, for one-thumb play.
    // Each coin button sits in a holder of its own, the one the tutorial makes pulse.
    kestrel::Button* attacker = ui.Button(PulseHolder(ui, menu, "AttackerButtonCoinHolder", {60, 1420, 300, 250}),
                                          "AttackerButtonCoin", {0, 0, 300, 250}, BLUE, "OnAttackerButtonCoin",
                                          Action(gm, &GameManager::OnAttackerButtonCoin));
    gm->AttackerButtonCoin = attacker->gameObject();
    gm->AttackerButtonCoinImage = ui.Image(attacker->gameObject(), "AttackerButtonCoinImage", {90, 20, 120, 120},
                                           {1, 1, 1, 1}, false, "unit:attacker");
    gm->AttackerCoinText = ui.Text(attacker->gameObject(), "AttackerCoinText", {0, 150, 300, 90}, "0", 56, GOLD);
    kestrel::Button* attackerVideo = ui.Button(menu, "AttackerButtonVideo", {60, 1420, 300, 250}, PURPLE,
                                               "OnAttackerButtonVideo", Action(gm, &GameManager::OnAttackerButtonVideo));
    gm->AttackerButtonVideo = attackerVideo->gameObject();
    gm->AttackerButtonVideoImage = ui.Image(attackerVideo->gameObject(), "AttackerButtonVideoImage",
                                            {90, 20, 120, 120}, {1, 1, 1, 1}, false, "unit:attacker");
    ui.Text(attackerVideo->gameObject(), "AttackerButtonVideoLabel", {0, 150, 300, 90}, "FREE", 56);
    attackerVideo->gameObject()->SetActive(false);

    kestrel::Button* shooter = ui.Button(PulseHolder(ui, menu, "ShooterButtonCoinHolder", {720, 1420, 300, 250}),
                                         "ShooterButtonCoin", {0, 0, 300, 250}, BLUE, "OnShooterButtonCoin",
                                         Action(gm, &GameManager::OnShooterButtonCoin));
    gm->ShooterButtonCoin = shooter->gameObject();
    gm->ShooterButtonCoinImage = ui.Image(shooter->gameObject(), "ShooterButtonCoinImage", {90, 20, 120, 120},
                                          {1, 1, 1, 1}, false, "unit:shooter");
    gm->ShooterCoinText = ui.Text(shooter->gameObject(), "ShooterCoinText", {0, 150, 300, 90}, "0", 56, GOLD);
    kestrel::Button* shooterVideo = ui.Button(menu, "ShooterButtonVideo", {720, 1420, 300, 250}, PURPLE,
                                              "OnShooterButtonVideo", Action(gm, &GameManager::OnShooterButtonVideo));
    gm->ShooterButtonVideo = shooterVideo->gameObject();
    gm->ShooterButtonVideoImage = ui.Image(shooterVideo->gameObject(), "ShooterButtonVideoImage",
                                           {90, 20, 120, 120}, {1, 1, 1, 1}, false, "unit:shooter");
    ui.Text(shooterVideo->gameObject(), "ShooterButtonVideoLabel", {0, 150, 300, 90}, "FREE", 56);
    shooterVideo->gameObject()->SetActive(false);

    kestrel::Button* start = ui.Button(menu, "StartButton", {390, 1440, 300, 210}, GREEN, "OnStartGame",
                                       Action(gm, &GameManager::OnStartGame), "FIGHT", 72);
    gm->StartButton = start->gameObject();
}

void BuildBattleScreen(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* menu = ui.Panel(canvas, "GameMenu", {0, 0, 1080, 1920});
    gm->GameMenu = menu;
    kestrel::Button* ff = ui.Button(menu, "FastForwardButtonGameMenu", {40, 40, 200, 110}, GREY,
                                    "OnFastForwardButton", Action(gm, &GameManager::OnFastForwardButton));
    gm->FastForwardTextGameMenu = ui.Text(ff->gameObject(), "FastForwardTextGameMenu", {0, 0, 200, 110}, "x2", 64);
    menu->SetActive(false);
}

void BuildResultScreens(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* win = ui.Image(canvas, "WinMenu", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->WinMenu = win;
    ui.Text(win, "WinTitle", {140, 420, 800, 180}, "VICTORY!", 120, GOLD)->bold = true;
    gm->WinCoinText = ui.Text(win, "WinCoinText", {140, 640, 800, 140}, "+0", 96, GOLD);
    gm->WinMenuBounsCoinText = ui.Text(win, "WinMenuBounsCoinText", {140, 790, 800, 100}, "", 64);
    gm->WinClaim3xButton =
        ui.Button(win, "WinClaim3xButton", {240, 1180, 600, 180}, PURPLE, "OnWinVideoButton",
                  Action(gm, &GameManager::OnWinVideoButton), "CLAIM x3", 64)
            ->gameObject();
    gm->WinContinueButton = ui.Button(win, "WinContinueButton", {240, 1400, 600, 180}, GREEN, "OnWinNextButton",
                                      Action(gm, &GameManager::OnWinNextButton), "CONTINUE", 64)
                                ->gameObject();
    kestrel::Button* noThanks = ui.Button(win, "WinNoThanksButton", {340, 1620, 400, 120}, GREY, "OnWinNextButton",
                                          Action(gm, &GameManager::OnWinNextButton), "No thanks", 48);
    FadeInLabel(noThanks, 1.5f, 0.5f);
    gm->WinNoThanksButton = noThanks->gameObject();
    win->SetActive(false);

    GameObject* lose = ui.Image(canvas, "LoseMenu", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->LoseMenu = lose;
    ui.Text(lose, "LoseTitle", {140, 420, 800, 180}, "DEFEAT", 120, RED)->bold = true;
    gm->LoseCoinText = ui.Text(lose, "LoseCoinText", {140, 640, 800, 140}, "+0", 96, GOLD);
    ui.Button(lose, "LoseNextButton", {240, 1400, 600, 180}, GREEN, "OnLoseNextButton",
              Action(gm, &GameManager::OnLoseNextButton), "TRY AGAIN", 64);
    lose->SetActive(false);
}

// A character card: portrait (or a lock), name, attack and health. Used by the collection's card
// template and by the two popups that present one character.
PlayerScrollItem* BuildCard(UiFactory& ui, GameObject* parent, const std::string& name, Rect rect)
{
    GameObject* card = ui.Image(parent, name, rect, {0.16f, 0.19f, 0.28f, 1}, false, "rounded")->gameObject();
    auto* item = card->AddComponent<PlayerScrollItem>();
    const float w = rect.width, h = rect.height;
    const float font = h * 0.12f;
    item->thumbnailImage = ui.Image(card, name + ".thumbnail", {w * 0.12f, h * 0.05f, w * 0.76f, h * 0.52f},
                                    {1, 1, 1, 1}, false, "unit:portrait");
    item->lockImage = ui.Image(card, name + ".lock", {w * 0.25f, h * 0.1f, w * 0.5f, h * 0.42f}, GREY, false, "lock")
                          ->gameObject();
    item->playerNameText = ui.Text(card, name + ".name", {0, h * 0.58f, w, h * 0.14f}, "", font);
    ui.Image(card, name + ".attackIcon", {w * 0.04f, h * 0.76f, h * 0.12f, h * 0.12f}, RED, false, "sword");
    item->attackText = ui.Text(card, name + ".attack", {w * 0.04f + h * 0.13f, h * 0.74f, w * 0.3f, h * 0.16f}, "", font);
    item->attackText->alignment = kestrel::Text::Align::Left;
    ui.Image(card, name + ".healthIcon", {w * 0.52f, h * 0.76f, h * 0.12f, h * 0.12f}, GREEN, false, "heart");
    item->healthText = ui.Text(card, name + ".health", {w * 0.52f + h * 0.13f, h * 0.74f, w * 0.3f, h * 0.16f}, "", font);
    item->healthText->alignment = kestrel::Text::Align::Left;
    return item;
}

// A centred dialog on a dimmed full-screen popup, with a title and a close button named after the
// popup.
GameObject* BuildPopup(UiFactory& ui, GameObject* canvas, const std::string& name, const std::string& title,
                       std::function<void()> onClose, GameObject** dialogOut = nullptr)
{
    GameObject* popup = ui.Image(canvas, name, {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    GameObject* dialog = ui.Image(popup, name + ".dialog", {90, 420, 900, 1080}, {0.1f, 0.12f, 0.2f, 0.97f}, true,
                                  "rounded")->gameObject();
    ui.Text(dialog, name + ".title", {0, 40, 900, 120}, title, 72, GOLD)->bold = true;
    ui.Button(dialog, name + "Close", {770, 20, 110, 110}, GREY, "OnClose", std::move(onClose), "X", 60);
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

void BuildCollection(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    // The collection button in the preparation screen; its icon plays "Collect" when a card lands.
    kestrel::Button* open = ui.Button(gm->StartMenu.Get(), "CollectionButton", {900, 300, 140, 140}, PURPLE,
                                      "OnShowCollection", Action(gm, &GameManager::OnShowCollection), "", 40);
    ui.Image(open->gameObject(), "CollectionButton.icon", {20, 20, 100, 100}, {1, 1, 1, 1}, false, "cards");
    open->gameObject()->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{
        {"Idle", {"Idle", 1.0f, true, {}}}, {"Collect", {"Collect", 0.5f, false, {}}}});

    GameObject* menu = ui.Image(canvas, "CollectionMenu", {0, 0, 1080, 1920}, {0.06f, 0.08f, 0.14f, 0.98f}, true)
                           ->gameObject();
    gm->CollectionMenu = menu;
    ui.Text(menu, "CollectionTitle", {140, 120, 800, 130}, "Collection", 88, GOLD)->bold = true;
    ui.Button(menu, "CollectionMenuClose", {900, 130, 130, 110}, GREY, "OnCollectionMenuClose",
              Action(gm, &GameManager::OnCollectionMenuClose), "X", 64);
    GameObject* grid = ui.Panel(menu, "ShooterContent", {60, 300, 960, 1500});
    auto* layout = grid->AddComponent<kestrel::GridLayout>();
    layout->columns = 6;
    layout->cellSize = {150, 200};
    layout->spacing = {12, 12};
    gm->ShooterContent = layout;
    PlayerScrollItem* cardTemplate = BuildCard(ui, menu, "PlayerScrollItem", {0, 0, 150, 200});
    cardTemplate->gameObject()->SetActive(false);   // a template: copies are made from it
    gm->playerScrollItemTemplate = cardTemplate;
    menu->SetActive(false);
}

void BuildPopups(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    GameObject* dialog = nullptr;
    gm->PopupExtraCoins = BuildPopup(ui, canvas, "PopupExtraCoins", "Extra coins!",
                                     Action(gm, &GameManager::OnPopupExtraCoinsClose), &dialog);
    ui.Image(dialog, "PopupExtraCoins.coin", {350, 240, 200, 200}, GOLD, false, "coin");
    gm->ExtraCoinText = ui.Text(dialog, "ExtraCoinText", {100, 480, 700, 140}, "+0", 96, GOLD);
    ui.Button(dialog, "PopupExtraCoinsWatch", {200, 800, 500, 180}, PURPLE, "OnExtraCoinConfirm",
              Action(gm, &GameManager::OnExtraCoinConfirm), "WATCH", 64);

    gm->PopupFreeCharacter = BuildPopup(ui, canvas, "PopupFreeCharacter", "Try a new hero!",
                                        Action(gm, &GameManager::OnPopupFreeCharacterClose), &dialog);
    gm->popupTryNewPlayerScrollItem = BuildCard(ui, dialog, "PopupFreeCharacter.card", {225, 200, 450, 560});
    ui.Button(dialog, "PopupFreeCharacterWatch", {200, 820, 500, 180}, PURPLE, "OnTryNewCharacterConfirmButton",
              Action(gm, &GameManager::OnTryNewCharacterConfirmButton), "TRY FREE", 64);

    GameObject* unlocked = ui.Image(canvas, "PopupNewCharacterUnlocked", {0, 0, 1080, 1920}, {0, 0, 0, 0}, true)
                               ->gameObject();
    auto* popup = unlocked->AddComponent<PopupNewCharacter>();
    popup->background = ui.Image(unlocked, "PopupNewCharacterUnlocked.background", {0, 0, 1080, 1920}, PANEL_DIM,
                                 false)->gameObject();
    GameObject* newDialog = ui.Image(unlocked, "PopupNewCharacterUnlocked.dialog", {90, 420, 900, 1080},
                                     {0.1f, 0.12f, 0.2f, 0.97f}, true, "rounded")->gameObject();
    ui.Text(newDialog, "PopupNewCharacterUnlocked.title", {0, 40, 900, 120}, "New hero!", 80, GOLD)->bold = true;
    popup->playerScrollItem = BuildCard(ui, newDialog, "PopupNewCharacterUnlocked.card", {225, 200, 450, 560});
    kestrel::Ref<PopupNewCharacter> popupRef(popup);
    ui.Button(newDialog, "PopupNewCharacterUnlockedClose", {250, 840, 400, 160}, GREEN, "OnClose", [popupRef] {
        if (popupRef)
            popupRef->OnClose();
    }, "OK", 64);
    popup->dialogParent = newDialog;
    if (GameObject* icon = gm->engine().Find("CollectionButton"))
        popup->collectionAnimator = icon->GetComponent<kestrel::Animator>();
    gm->PopupNewCharacterUnlocked = unlocked;
    gm->popupNewCharacter = popup;
    unlocked->SetActive(false);
}

// The unlock show's overlay stays visible and tappable while the interface layer is off the camera.
void BuildUnlockOverlay(UiFactory& ui, GameManager* gm)
{
    GameObject* overlay = ui.Canvas("OverlayCanvas", 10);
    kestrel::Button* tap = ui.Button(overlay, "NewCharAnimationMenu", {0, 0, 1080, 1920}, {0, 0, 0, 0},
                                     "OnNewCharAnimationMenuOk", Action(gm, &GameManager::OnNewCharAnimationMenuOk));
    ui.Text(tap->gameObject(), "NewCharAnimationMenu.title", {90, 220, 900, 150}, "NEW HERO UNLOCKED!", 80, GOLD)->bold =
        true;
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
    BuildCollection(ui, popups, gm);
    BuildPopups(ui, popups, gm);
}

// Returns the switch of the settings panel; the panel is its SettingGroup.
SettingButton* BuildSettings(UiFactory& ui, GameObject* canvas)
{
    kestrel::Button* settings = ui.Button(canvas, "SettingButton", {900, 170, 140, 110}, GREY, "OnSettingButton", {}, "SET", 40);
    auto* settingButton = settings->gameObject()->AddComponent<SettingButton>();
    kestrel::Ref<SettingButton> settingRef(settingButton);
    settings->onClick.Bind("OnSettingButton", [settingRef] {
        if (settingRef)
            settingRef->OnSettingButton();
    });
    GameObject* group = ui.Image(canvas, "SettingButton.SettingGroup", {540, 300, 500, 470}, PANEL_DIM, true)->gameObject();
    settingButton->SettingGroup = group;
    kestrel::Button* soundToggle = ui.Button(group, "SoundButton", {40, 40, 420, 130}, BLUE, "OnClick", {});
    auto* soundButton = soundToggle->gameObject()->AddComponent<SoundButton>();
    kestrel::Ref<SoundButton> soundRef(soundButton);
    soundToggle->onClick.Bind("OnClick", [soundRef] {
        if (soundRef)
            soundRef->OnClick();
    });
    soundButton->SoundEnableImage = ui.Text(soundToggle->gameObject(), "SoundButton.SoundEnableImage",
                                            {0, 0, 420, 130}, "Sound: ON", 52)->gameObject();
    soundButton->SoundDisableImage = ui.Text(soundToggle->gameObject(), "SoundButton.SoundDisableImage",
                                             {0, 0, 420, 130}, "Sound: OFF", 52)->gameObject();
    soundButton->SoundDisableImage->SetActive(false);   // the switch shows its state once the panel first opens
    kestrel::Button* info = ui.Button(group, "InfoButton", {40, 210, 420, 130}, GREY, "OnInfoButton", {}, "Privacy", 52);
    info->onClick.Bind("OnInfoButton", [settingRef] {
        if (settingRef)
            settingRef->OnInfoButton();
    });
    ui.Text(group, "VersionText", {40, 360, 420, 44}, "", 34, FAINT_TEXT)->gameObject()->AddComponent<TovikSDK::VersionText>();
    ui.Text(group, "BuildTimeText", {40, 406, 420, 44}, "", 30, FAINT_TEXT)
        ->gameObject()->AddComponent<TovikSDK::BuildTimeText>();
    return settingButton;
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
    gm->board_5x3 = BoardBuilder::Build(engine, "board_5x3", 5, 3, {2, 1, 3, 0, 4, 7, 6, 8, 5, 9, 12, 11, 13, 10, 14});
    gm->board_6x4 = BoardBuilder::Build(engine, "board_6x4", 6, 4,
                                        {2, 3, 1, 4, 0, 5, 8, 9, 7, 10, 6, 11, 14, 15, 13, 16, 12, 17, 20, 21, 19, 22, 18, 23});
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
    kestrel::GameObject* characterShot = engine.CreateGameObject("vCamCharacter");
    auto* characterCam = characterShot->AddComponent<kestrel::VirtualCamera>();
    characterCam->follow = aim;
    characterCam->lookAt = aim;
    characterCam->offset = {0, 2.0f, 4.5f};   // in front of a friend unit, which faces +z
    characterCam->fieldOfView = 40;
    kestrel::GameObject* vcam = engine.CreateGameObject("vCamBoard");
    vcam->AddComponent<kestrel::VirtualCamera>()->fieldOfView = 50;
    gm->vCamBoard = vcam;
    auto* rigCameras = rig->AddComponent<kestrel::StateDrivenCamera>();
    rigCameras->animator = rigStates;
    rigCameras->shots = {{"BoardPortrait", vcam->GetComponent<kestrel::VirtualCamera>()}, {"Character", characterCam}};

    kestrel::GameObject* confetti = engine.CreateGameObject("winConfetti");
    confetti->transform().localPosition = {0, 4, 0};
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
    gm->BannerImage = ui.Image(canvas, "BannerImage", {0, 1770, 1080, 150}, {0.1f, 0.12f, 0.18f, 1}, false);
    gm->BannerImage->gameObject()->AddComponent<BannerPlaceHolder>();
    BuildPreparationScreen(ui, canvas, gm);
    BuildBattleScreen(ui, canvas, gm);
    BuildResultScreens(ui, canvas, gm);
    BuildOverlays(ui, gm);
    SettingButton* settings = BuildSettings(ui, canvas);
    if (kestrel::Platform::IsDevelopmentBuild()) {
        kestrel::Text* fps = ui.Text(canvas, "FpsText", {20, 2, 200, 36}, "", 30, FAINT_TEXT);
        fps->alignment = kestrel::Text::Align::Left;
        fps->gameObject()->AddComponent<TovikSDK::FpsText>();
    }
    TutorialOverlay::Build(ui, gm);
    BuildUnlockOverlay(ui, gm);
    return {gm, settings};
}

kestrel::Button* GameScenes::BuildDesignerTools(kestrel::Engine& engine, const GameSceneParts& parts)
{
    UiFactory ui(engine);
    return DesignerTools::Build(ui, parts.settings->SettingGroup.Get(), parts.settings, parts.manager);
}

}  // namespace TovikKestrel
