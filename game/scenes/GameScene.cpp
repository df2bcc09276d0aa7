// The game scene: balance object, match controller and every screen of the match.
#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/Light.h"
#include "engine/render/VirtualCamera.h"
#include "game/board/Board.h"
#include "game/board/DragPlayerHandler.h"
#include "game/opponent/EnemyAI.h"
#include "ui/GameSounds.h"
#include "ui/SoundButton.h"
#include "ui/SoundManager.h"
#include "game/scenes/BoardBuilder.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/UiFactory.h"
#include "game/tutorial/TutoHand.h"

namespace TovikKestrel {

using kestrel::Color;
using kestrel::GameObject;
using kestrel::Rect;

namespace {

constexpr Color PANEL_DIM{0.05f, 0.07f, 0.12f, 0.72f};
constexpr Color GOLD{1.0f, 0.78f, 0.2f, 1};
constexpr Color GREEN{0.22f, 0.72f, 0.34f, 1};
constexpr Color BLUE{0.2f, 0.5f, 0.9f, 1};
constexpr Color RED{0.85f, 0.3f, 0.28f, 1};
constexpr Color GREY{0.35f, 0.38f, 0.45f, 1};
constexpr Color PURPLE{0.55f, 0.35f, 0.85f, 1};

// Binds a button to a controller action by name; the call is skipped once the controller is gone.
std::function<void()> Action(kestrel::Ref<GameManager> gm, void (GameManager::*method)())
{
    return [gm, method] {
        if (GameManager* m = gm.Get())
            (m->*method)();
    };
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
    kestrel::Button* attacker = ui.Button(menu, "AttackerButtonCoin", {60, 1420, 300, 250}, BLUE,
                                          "OnAttackerButtonCoin", Action(gm, &GameManager::OnAttackerButtonCoin));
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

    kestrel::Button* shooter = ui.Button(menu, "ShooterButtonCoin", {720, 1420, 300, 250}, BLUE,
                                         "OnShooterButtonCoin", Action(gm, &GameManager::OnShooterButtonCoin));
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

    if (kestrel::Platform::IsDevelopmentBuild())
        ui.Button(menu, "DebugResetButton", {40, 170, 200, 80}, RED, "OnDebugResetButton",
                  Action(gm, &GameManager::OnDebugResetButton), "RESET", 36);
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
        ui.Button(win, "WinClaim3xButton", {240, 1180, 600, 180}, PURPLE, "OnWinVideoButton", [] {}, "CLAIM x3", 64)
            ->gameObject();
    gm->WinContinueButton = ui.Button(win, "WinContinueButton", {240, 1400, 600, 180}, GREEN, "OnWinNextButton",
                                      Action(gm, &GameManager::OnWinNextButton), "CONTINUE", 64)
                                ->gameObject();
    gm->WinNoThanksButton = ui.Button(win, "WinNoThanksButton", {340, 1620, 400, 120}, GREY, "OnWinNextButton",
                                      Action(gm, &GameManager::OnWinNextButton), "No thanks", 48)
                                ->gameObject();
    win->SetActive(false);

    GameObject* lose = ui.Image(canvas, "LoseMenu", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->LoseMenu = lose;
    ui.Text(lose, "LoseTitle", {140, 420, 800, 180}, "DEFEAT", 120, RED)->bold = true;
    gm->LoseCoinText = ui.Text(lose, "LoseCoinText", {140, 640, 800, 140}, "+0", 96, GOLD);
    ui.Button(lose, "LoseNextButton", {240, 1400, 600, 180}, GREEN, "OnLoseNextButton",
              Action(gm, &GameManager::OnLoseNextButton), "TRY AGAIN", 64);
    lose->SetActive(false);
}

void BuildOverlays(UiFactory& ui, GameObject* canvas, GameManager* gm)
{
    gm->NewCharAnimationMenu = ui.Panel(canvas, "NewCharAnimationMenu", {0, 0, 1080, 1920});
    gm->CollectionMenu = ui.Image(canvas, "CollectionMenu", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    GameObject* grid = ui.Panel(gm->CollectionMenu.Get(), "ShooterContent", {60, 300, 960, 1400});
    gm->ShooterContent = grid->AddComponent<kestrel::GridLayout>();
    gm->PopupNewCharacterUnlocked =
        ui.Image(canvas, "PopupNewCharacterUnlocked", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->PopupExtraCoins = ui.Image(canvas, "PopupExtraCoins", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->ExtraCoinText = ui.Text(gm->PopupExtraCoins.Get(), "ExtraCoinText", {140, 700, 800, 140}, "+0", 96, GOLD);
    gm->PopupFreeCharacter = ui.Image(canvas, "PopupFreeCharacter", {0, 0, 1080, 1920}, PANEL_DIM, true)->gameObject();
    gm->DarkBlocker = ui.Image(canvas, "DarkBlocker", {0, 0, 1080, 1920}, {0, 0, 0, 0.55f}, true)->gameObject();

    GameObject* handObject = ui.Panel(canvas, "TutoHand", {0, 0, 1080, 1920});
    auto* hand = handObject->AddComponent<TutoHand>();
    hand->hand = ui.Image(handObject, "TutoHand.hand", {480, 1100, 120, 140}, {1, 1, 1, 1}, false, "hand")->gameObject();
    hand->text = ui.Text(handObject, "TutoHand.text", {90, 980, 900, 100}, "", 56);
    gm->tutoHand = hand;
    handObject->SetActive(false);
}

void BuildSettings(UiFactory& ui, GameObject* canvas)
{
    kestrel::Button* settings = ui.Button(canvas, "SettingButton", {900, 170, 140, 110}, GREY, "OnSettingButton", {}, "SET", 40);
    auto* settingButton = settings->gameObject()->AddComponent<SettingButton>();
    kestrel::Ref<SettingButton> settingRef(settingButton);
    settings->onClick.Bind("OnSettingButton", [settingRef] {
        if (settingRef)
            settingRef->OnSettingButton();
    });
    GameObject* group = ui.Image(canvas, "SettingButton.SettingGroup", {540, 300, 500, 380}, PANEL_DIM, true)->gameObject();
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
}

}  // namespace

void GameScenes::BuildGameScene(kestrel::Engine& engine)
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

    kestrel::GameObject* mainCamera = engine.CreateGameObject("MainCamera");
    auto* camera = mainCamera->AddComponent<kestrel::Camera>();
    camera->isMain = true;
    camera->fieldOfView = 50;
    mainCamera->AddComponent<kestrel::CameraBrain>();
    kestrel::GameObject* vcam = engine.CreateGameObject("vCamBoard");
    vcam->AddComponent<kestrel::VirtualCamera>()->fieldOfView = 50;
    gm->vCamBoard = vcam;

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
    BuildPreparationScreen(ui, canvas, gm);
    BuildBattleScreen(ui, canvas, gm);
    BuildResultScreens(ui, canvas, gm);
    BuildOverlays(ui, canvas, gm);
    BuildSettings(ui, canvas);
}

}  // namespace TovikKestrel
