#pragma once
// The match controller: one per load of the game scene. Holds the rosters, the board, every screen,
// text and button of the match, and runs one level from scene start to reload. Its implementation
// is split by concern into files beside the subsystems they belong to.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/board/Side.h"
#include "game/board/StandingUnits.h"
#include "game/match/PlayerPos.h"

namespace kestrel {
class PrefsStore;
class Animator;
class GridLayout;
class Image;
class Text;
}

namespace TovikKestrel {

class Board;
class Player;
class TutoHand;
class EnemyAI;
class Grid;
class PopupNewCharacter;
class PlayerScrollItem;

class GameManager : public kestrel::Behaviour<GameManager> {
public:
    enum class State { StartWait = 0, Playing = 1, Win = 2, Lose = 3 };

    // The controller of the loaded game scene, or null.
    static GameManager* Instance();

    // Rosters and board.
    std::vector<kestrel::Ref<Player>> friends;             // the player's units on the board, in placing order
    std::vector<kestrel::Ref<Player>> enemies;             // the opponent's units, in placing order
    StandingUnits standing;                                // both rosters' standing units, for the targeting
    std::vector<kestrel::Ref<Player>> playerTemplates;     // an inactive unit per catalogue id (from the balance)
    kestrel::Ref<kestrel::GameObject> levelHolder;         // parent of every unit made this level (scene builder)
    std::vector<PlayerPos> PlayerPositions;                // the player's army as stored: id, row, column per unit
    std::vector<PlayerPos> EnemyPositions;                 // the opponent's army as stored
    // Stored army pieces this level could not place (no free cell, no such template, unreadable),
    // as they were stored; every save writes them back after the board's units, so they wait for
    // a later level instead of being lost.
    std::vector<std::string> UnplacedPlayerPieces;         // of "PlayerPositions"
    std::vector<std::string> UnplacedEnemyPieces;          // of "EnemyPositions"
    bool playerReady = false;                              // the start button was pressed
    bool enemyReady = false;                               // the opponent has placed and bought its army
    kestrel::Ref<Board> board;                             // the board of this level: one of the two below
    kestrel::Ref<Board> board_5x3;                         // below the large-board level (scene builder)
    kestrel::Ref<Board> board_6x4;                         // from the large-board level on (scene builder)
    kestrel::Ref<kestrel::GameObject> vCamBoard;           // the board shot, aimed at each level's board
    State state = State::StartWait;                        // changed only by SetState

    // Screens, texts and buttons (set by the scene builder).
    kestrel::Ref<kestrel::GameObject> StartMenu;           // shown while the player sets up (StartWait)
    kestrel::Ref<kestrel::GameObject> GameMenu;            // shown during the battle (Playing)
    kestrel::Ref<kestrel::GameObject> NewCharAnimationMenu;   // the unlock show's overlay, active while it runs
    kestrel::Ref<kestrel::Text> NewCharNameText;   // the show's caption: the new character's name [ours]
    kestrel::Ref<kestrel::GameObject> CollectionMenu;      // the collection of every character's card
    kestrel::Ref<kestrel::GameObject> WinMenu;             // shown after a win (Win)
    kestrel::Ref<kestrel::Text> WinMenuBounsCoinText;      // "Bonus Coin xN", shown only when a bonus is paid
    kestrel::Ref<kestrel::GameObject> LoseMenu;            // shown after a loss (Lose)
    kestrel::Ref<kestrel::GameObject> PopupNewCharacterUnlocked;   // the card of a character just unlocked
    kestrel::Ref<kestrel::GameObject> PopupExtraCoins;     // the offer of extraCoins for a rewarded video
    kestrel::Ref<kestrel::GameObject> PopupFreeCharacter;  // the offer to try tryFreePlayer for a rewarded video
    kestrel::Ref<kestrel::GameObject> WinContinueButton;   // the win screen's buttons; DecideWinScreen picks which show
    kestrel::Ref<kestrel::GameObject> WinClaim3xButton;    // a video for three times the coins, when offered
    kestrel::Ref<kestrel::GameObject> WinNoThanksButton;   // the refusal of that offer
    kestrel::Ref<TutoHand> tutoHand;                       // the tutorial's pointing hand, also the waiting notice
    kestrel::Ref<kestrel::Image> BannerImage;              // the banner ad's place, tinted with the catalogue's colour
    kestrel::Ref<kestrel::Text> WinCoinText;               // "+" and levelEarnCoins, on the win screen
    kestrel::Ref<kestrel::Text> LoseCoinText;              // "+" and levelEarnCoins, on the lose screen
    kestrel::Ref<kestrel::Text> PlayerCoinText;            // the player's coins, in the top bar
    kestrel::Ref<kestrel::Text> AttackerCoinText;          // the next attacker's price
    kestrel::Ref<kestrel::Text> ShooterCoinText;           // the next shooter's price
    kestrel::Ref<kestrel::Text> LevelText;                 // "Lv. N"
    kestrel::Ref<kestrel::Text> FastForwardText;           // "xN", the speed, on the start menu's button
    kestrel::Ref<kestrel::Text> FastForwardTextGameMenu;   // the same on the battle menu's button
    kestrel::Ref<kestrel::GameObject> StartButton;         // hidden once pressed
    kestrel::Ref<kestrel::GameObject> ShooterButtonCoin;   // a shooter for coins: shown while the player can pay
    kestrel::Ref<kestrel::GameObject> ShooterButtonVideo;  // one for a video: they cannot, a video is ready, allowed
    kestrel::Ref<kestrel::GameObject> AttackerButtonCoin;  // an attacker for coins, shown alike
    kestrel::Ref<kestrel::GameObject> AttackerButtonVideo; // one for a video, shown alike
    kestrel::Ref<kestrel::Image> ShooterButtonCoinImage;   // the shooter icon of its coin button (catalogue)
    kestrel::Ref<kestrel::Image> ShooterButtonVideoImage;  // and of its video button
    kestrel::Ref<kestrel::Image> AttackerButtonCoinImage;  // the attacker icon of its coin button
    kestrel::Ref<kestrel::Image> AttackerButtonVideoImage; // and of its video button
    kestrel::Ref<kestrel::GameObject> DarkBlocker;         // the tutorial's dim over the interface, off at start
    kestrel::Ref<kestrel::GridLayout> ShooterContent;      // the collection's grid, refilled at each opening
    kestrel::Ref<kestrel::Text> ExtraCoinText;             // extraCoins on the extra-coins offer
    float extraCoins = 0;                                  // coins the extra-coins offer pays: the dearer unit's price
    kestrel::Ref<kestrel::GameObject> winConfetti;         // switched on by a win
    float levelEarnCoins = 0;                              // the player's pay this level: damage taken, then adjusted
    float levelEarnCoinsEnemy = 0;                         // the same for the opponent
    int default_attacker_id = 0;                           // the unit the attacker button sells (catalogue)
    int default_shooter_id = 0;                            // the unit the shooter button sells (catalogue)
    kestrel::Ref<kestrel::GameObject> DirectionalLight;    // the sun; the unlock show turns it and puts it back
    kestrel::Color directionalLightColor;                  // the light's tint, applied from the designer data
    kestrel::Color skyTop, skyHorizon, skyBottom;          // the sky's gradient, from the catalogue's sky material
    bool _isAllowBuyFreeCharacter = false;                 // drawn at start; a video buy is offered only while set

    // Engine hooks.
    void Awake() override;
    void Start() override;

    // The level.
    void OnStartGame();
    void UpdateUI();
    kestrel::Routine WaitForGameBalance();
    kestrel::Routine WaitForBothPlayerAndEnemyReady();
    kestrel::Routine checkGameFinished();
    kestrel::Routine OnWin();
    kestrel::Routine OnLose();
    void OnGameBalanceFinishedInit();
    void PopulateGameData();
    void OnBothPlayerAndEnemyReady();
    static bool isAllDead(const std::vector<kestrel::Ref<Player>>& playerList);
    void StopAllNavAgent();
    void OnFastForwardButton();
    // The game time that lasts `seconds` of real time while the time scale is the fast-forward
    // speed (the battle, and any time after a press of the speed button): the battle's checks and
    // its closing pause take as long in real time at x1, x2 and x3. Exactly seconds * speed.
    static float SpeedScaledSeconds(float seconds);
    void ReloadScene();
    void OnDebugResetButton();
    void SetState(State next);   // the one place the state changes; logs the change
    static const char* StateName(State s);

    // Stored progress: each reads or writes the store on every access (no instance needed).
    static int CurrentLevel();
    static void SetCurrentLevel(int v);
    static int TrialNumber();
    static void SetTrialNumber(int v);   // no flush
    static int EnemyTrialNumber();
    static void SetEnemyTrialNumber(int v);   // no flush
    static float PlayerCoins();
    static void SetPlayerCoins(float v);
    static int PlayerUnit();
    static void SetPlayerUnit(int v);
    static float EnemyCoins();
    static void SetEnemyCoins(float v);
    static float NextShooterRequireCoins();
    static void SetNextShooterRequireCoins(float v);
    static float NextAttackerRequireCoins();
    static void SetNextAttackerRequireCoins(float v);
    static float NextShooterRequireCoins_Enemy();
    static void SetNextShooterRequireCoins_Enemy(float v);
    static float NextAttackerRequireCoins_Enemy();
    static void SetNextAttackerRequireCoins_Enemy(float v);
    static std::string UnlockedPlayers();
    static void SetUnlockedPlayers(const std::string& v);
    static int TutoCheckPoint();
    static void SetTutoCheckPointValue(int v);
    static bool IsLastRoundWin();
    static void SetIsLastRoundWin(bool v);
    static int LastWinTime();
    static void SetLastWinTime(int v);
    static int LevelDuration();
    static void SetLevelDuration(int v);
    static int FastForwardSpeed();
    static void SetFastForwardSpeed(int v);

    void LoadPlayerPositions(Side side);
    void SavePlayerPositions();
    void LoadCheckPointPlayerPref();
    std::string DefaultArmyText() const;
    // "EnemyPositions" or "PlayerPositions" as stored, the default army text when absent.
    std::string StoredArmyText(Side side) const;
    // Also keeps the latest stamp taken in "LatestStampTime" (stored with the action's commit).
    static int GetCurrentTimestamp();
    // The latest moment the store holds: the latest stamp taken, or the last win of a store from
    // before stamps were kept. A headless start begins after it.
    static int LatestStoredTimestamp();
    static std::tm GetDateTimeFromTimestamp(int timestamp);   // local time

    // Amounts.
    std::string FormatFloat(float value) const;
    static std::string GetUnitChar(int unit);

    // Balance steps owned by the controller.
    void AdjustPlayerUnit();
    void ApplyModeOneFirstCosts();

    // Board and rosters.
    void SetupBoard();
    void AimBoardCamera();
    kestrel::Vector3 GetGridPos(int index, Side side) const;
    int GetClosestGridId(const Player* p, Side side) const;
    int GetEmptyPlayerGrid(Side side);
    bool isPlayerIdExists(int id) const;
    int getNextLevelPlayer(int id) const;
    // The id of the first unit of a roster (in roster order) that has an equal partner and a next
    // level, or 0: what the enemy AI and the simulator merge.
    int GetMergeablePlayerId(Side side) const;
    kestrel::GameObject* GeneratePlayer(int id);
    Player* AddPlayer(int playerId, int gridIndex, Side side);
    void RemovePlayer(Player* player, Side side);
    Player* getPlayerById(int player_id, int order, Side side) const;
    std::vector<kestrel::Ref<Player>>& getFriends() { return friends; }
    std::vector<kestrel::Ref<Player>>& getEnemies() { return enemies; }
    std::vector<kestrel::Ref<Player>>& Roster(Side side) { return side == Side::Enemy ? enemies : friends; }
    const std::vector<kestrel::Ref<Player>>& Roster(Side side) const { return side == Side::Enemy ? enemies : friends; }
    std::vector<kestrel::Ref<Player>> SortPlayerByHealthDesc() const;
    // The unlocked list of a first start. Its ids count as unlocked whatever the stored list says,
    // so a damaged list never makes the basic units look locked (and the next save drop them).
    static constexpr const char* FIRST_START_UNLOCKED = "1,101,201,251,301,351,11011,12011";
    static bool isPlayerUnlocked(int playerid);
    void setPlayerUnlocked(Player* player);
    // Records a new unit of the player's army (the opponent's is read off its board when saved).
    void AddPlayerPosition(int playerId, int gridIndex);
    void AddEarnedCoins(int amount, Side side);
    kestrel::Color DieMaterialFriend{0.35f, 0.38f, 0.5f, 1};   // the colour a dead unit of the player turns
    kestrel::Color DieMaterialEnemy{0.5f, 0.36f, 0.36f, 1};    // and of the opponent
    void UpdatePlayerPositions();
    void UpdateEnemyPositions();

    // The shop (game/balance/GameManagerShop.cpp).
    void UpdateBuyButtons();
    void OnAttackerButtonCoin();
    void OnShooterButtonCoin();
    void OnAttackerButtonVideo();
    void OnShooterButtonVideo();
    void OnAttackerButtonVideoRewarded();
    void OnShooterButtonVideoRewarded();
    kestrel::Routine AttackerVideoRewardedRoutine();
    kestrel::Routine ShooterVideoRewardedRoutine();

    // Level generation (game/opponent/GameManagerLevel.cpp).
    void GenerateLevel();
    void GenerateEnemiesForTuto(int level);
    void GenerateEnemiesByFormula();
    void GenerateLevelHardCodePlayers();
    void GenerateLevelDebug();            // bound to no step of the level flow

    // The tutorial script (game/tutorial/GameManagerTutorial.cpp).
    void SetupTuto(int level);
    void SetupSimpleTuto();
    void OnLevel1TutoBuyShooterFinished();
    void OnLevel2TutoBuyAttackerFinished();
    void OnLevel1TutoMoveShooterFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void OnLevel2TutoMergeAttackerFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void OnSimpleTutoPlayerMergeFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void SetTutoCheckPoint(int checkpoint);

    // The enemy AI's actions (game/opponent/GameManagerEnemyAi.cpp).
    kestrel::Ref<EnemyAI> enemyAi;                         // the opponent's buyer and merger (scene builder)
    kestrel::Ref<Grid> _enemyAiFromGrid;                   // the cells of the merge under way: from here
    kestrel::Ref<Grid> _enemyAiToGrid;                     // onto the partner here
    bool enemyAiMerging = false;          // a merge's slide is under way; the next waits for it
    void EnemyAiBuyAttacker();
    void EnemyAiBuyShooter();
    void EnemyAiMergePlayer(int playerId);
    kestrel::Routine EnemyAiMovePlayerAnimation(kestrel::Ref<Player> player, int toGrid, float speed,
                                                std::function<void()> callback);
    void EnemyAiMergePlayerAnimationFinished();

    // Outcomes and rewards (game/match/GameManagerOutcome.cpp).
    // Registers the reward (a controller action, skipped once the controller is gone) and shows a
    // rewarded video at that location; false, with nothing shown, when no video is ready.
    bool ShowRewardedVideo(const char* location, void (GameManager::*rewarded)());
    kestrel::Ref<Player> tryFreePlayer;                    // the locked template the free-character offer shows
    kestrel::Ref<PlayerScrollItem> popupTryNewPlayerScrollItem;   // that offer's card
    void ComputeWinCoins();
    void ComputeLoseCoins();
    void UpdateWinTimes();
    void DecideWinScreen();
    void OnWinNextButton();
    void OnWinVideoButton();
    void OnWinVideoButtonRewarded();
    kestrel::Routine OnWinVideoButtonRewardedIEnumerator();
    void OnLoseNextButton();
    void WinNextLevel();
    void CheckShowPopups();
    bool ShouldShowTryNewCharacterPopup();
    void ShowTryNewCharacterPopup();
    bool ShouldShowExtraCoinsPopup();
    void ShowExtraCoinsPopup();
    void OnExtraCoinConfirm();
    void ExtraCoinRewared();
    kestrel::Routine ExtraCoinRewaredEnumerator();
    void OnTryNewCharacterConfirmButton();
    void TryNewCharacterRewarded();
    kestrel::Routine TryNewCharacterRewardedIEnumerator(int gridId);
    void OnPopupExtraCoinsClose();
    void OnPopupFreeCharacterClose();

    // Unlocks and the collection (game/match/GameManagerUnlock.cpp).
    kestrel::Ref<kestrel::GameObject> VcamCharacterAim;    // what the unlock show's shot looks at: the new unit
    kestrel::Ref<kestrel::GameObject> VcamCharacterParticle;   // the show's sparkle, active while it runs
    kestrel::Ref<kestrel::Animator> VcamAnimator;          // picks the live shot: "Character" or "BoardPortrait"
    kestrel::Ref<PopupNewCharacter> popupNewCharacter;   // the component on PopupNewCharacterUnlocked
    kestrel::Ref<PlayerScrollItem> playerScrollItemTemplate;   // the card copied into the collection
    kestrel::Routine UnlockNewCharacterEnumerator(kestrel::Ref<Player> player);
    void OnNewCharAnimationMenuOk();
    void OnShowCollection();
    void OnCollectionMenuClose();

private:
    static kestrel::PrefsStore& prefs();
    // The tutorial's switches and listeners.
    void SetTutoDragging(bool running, int allowedPlayerId);
    void SetBuyButtonPulse(const kestrel::Ref<kestrel::GameObject>& button, bool on);
    void AddTutoClickListener(const kestrel::Ref<kestrel::GameObject>& button, void (GameManager::*listener)());
    void HighlightFriendCell(int cell);
    int tutoMoveListener = 0;    // the tutorial's move listener on the drag handler; 0 while none
    int tutoMergeListener = 0;   // its merge listener; 0 while none
};

}  // namespace TovikKestrel
