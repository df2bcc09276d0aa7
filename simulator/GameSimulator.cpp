/*
 * Plays the game by itself to gather balance figures: it merges, buys and moves units at random,
 * fights each level and posts a record of each win. The loop lives in Simulate, but a reload of
 * the scene ends it, so what must carry on (running flag, run id, run number, start time) sits in
 * the prefs store, and Start takes the simulation up again from there. The panel's fields and the
 * report both go through setting rows that know how to show their value. Result lines reach the
 * on-screen panel and the sink through LogLine.
 */
#include "simulator/GameSimulator.h"

#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/match/ProgressKeys.h"
#include "simulator/GameSimulatorMessageCanvas.h"
#include "simulator/ReportSender.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

using kestrel::Routine;
using kestrel::WaitForSeconds;
using kestrel::WaitUntil;

std::string GameSimulator::BASE_URL = std::string(GameSimulator::DEFAULT_SERVER) + GameSimulator::SERVER_PATH;
std::string GameSimulator::VERSION = "unknown";

namespace {

kestrel::PrefsStore& prefs() { return kestrel::Engine::Current().prefs(); }

// A flag is stored as an integer and reads true only for 1.
bool ReadSetting(const SimulatorStoredSetting<bool>& s) { return prefs().GetInt(s.key, s.localDefault ? 1 : 0) == 1; }
// The overload follows the setting's declared type, so that type also decides how the value is
// stored.
int ReadSetting(const SimulatorStoredSetting<int>& s) { return prefs().GetInt(s.key, s.localDefault); }
float ReadSetting(const SimulatorStoredSetting<float>& s) { return prefs().GetFloat(s.key, s.localDefault); }
std::string ReadSetting(const SimulatorStoredSetting<std::string>& s)
{
    return prefs().GetString(s.key, s.localDefault);
}
// None of these writes calls Save; StartSimulation and the resets do that once, after their last
// write.
void WriteSetting(const SimulatorStoredSetting<bool>& s, bool v) { prefs().SetInt(s.key, v ? 1 : 0); }
void WriteSetting(const SimulatorStoredSetting<int>& s, int v) { prefs().SetInt(s.key, v); }
void WriteSetting(const SimulatorStoredSetting<float>& s, float v) { prefs().SetFloat(s.key, v); }
void WriteSetting(const SimulatorStoredSetting<std::string>& s, const std::string& v) { prefs().SetString(s.key, v); }

// The progress keys a finished test run clears, so the next run starts from the first level. The
// army (PLAYER_POSITIONS, ENEMY_POSITIONS) stays, and so do the time stamps.
constexpr const char* RUN_PROGRESS_KEYS[] = {
    ProgressKey::CURRENT_LEVEL, ProgressKey::UNLOCKED_PLAYERS, ProgressKey::PLAYER_COINS,
    ProgressKey::PLAYER_UNIT, ProgressKey::NEXT_SHOOTER_REQUIRE_COINS, ProgressKey::NEXT_ATTACKER_REQUIRE_COINS,
    ProgressKey::TRIAL_NUMBER, ProgressKey::ENEMY_COINS, ProgressKey::NEXT_SHOOTER_REQUIRE_COINS_ENEMY,
    ProgressKey::NEXT_ATTACKER_REQUIRE_COINS_ENEMY, ProgressKey::ENEMY_TRIAL_NUMBER, ProgressKey::TUTO_CHECK_POINT,
    ProgressKey::IS_LAST_ROUND_WIN};


void PlayMergeSound()
{
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->mergePlayerSound);
}

}  // namespace

std::string DeviceNumber(const kestrel::DeviceNumberFormat& format, float value) { return format.FormatDecimal(value); }

std::string DeviceNumber(const kestrel::DeviceNumberFormat& format, int value) { return format.FormatInt(value); }

// On failure value_or writes out's own value back, so the caller's number stays as it was and only
// the result tells that the text did not parse.
bool ParseDeviceNumber(const kestrel::DeviceNumberFormat& format, const std::string& text, int& out)
{
    const std::optional<int> v = format.ParseInt(text);
    out = v.value_or(out);
    return v.has_value();
}

bool ParseDeviceNumber(const kestrel::DeviceNumberFormat& format, const std::string& text, float& out)
{
    const std::optional<float> v = format.ParseFloat(text);
    out = v.value_or(out);
    return v.has_value();
}

// Addresses ending in "/srv" and "/srv/" give the same BASE_URL. saveWin reads it for each report,
// so a change counts from the next win.
void GameSimulator::SetServerAddress(const std::string& serverAddress)
{
    std::string base = serverAddress;
    if (base.empty() || base.back() != '/')
        base += '/';
    BASE_URL = base + SERVER_PATH;
}

GameSimulator* GameSimulator::Instance() { return kestrel::Engine::Current().Instance<GameSimulator>(); }

// Writes one getter and one setter for each row of the settings table; both use the
// SimulatorSetting entry named after the getter, and the columns after the third are dropped here.
#define KESTREL_SIMULATOR_ACCESSORS(Type, Getter, Setter, ...)                   \
    Type GameSimulator::Getter() { return ReadSetting(SimulatorSetting::Getter); } \
    void GameSimulator::Setter(Type v) { WriteSetting(SimulatorSetting::Getter, v); }
KESTREL_SIMULATOR_SETTINGS(KESTREL_SIMULATOR_ACCESSORS)
#undef KESTREL_SIMULATOR_ACCESSORS

void GameSimulator::Awake() { engine().SetInstance<GameSimulator>(this); }

void GameSimulator::Start()
{
    VERSION = kestrel::Platform::TextResource("BuildTime").value_or("unknown");
    UpdateUI();
    SetupButtons();
    if (isSimulationRunning())
        StartSimulation();   // a reload or a restart in the middle of a simulation: go on with it
}

void GameSimulator::UpdateUI()
{
    const bool running = isSimulationRunning();
    if (StartButtonText)
        StartButtonText->text = running ? "Stop" : "Start";

    // The simulator's settings, then the balance parameters, which show the source in force.
    const kestrel::DeviceNumberFormat& number = kestrel::DeviceNumberFormat::Of(&engine());
    for (const PanelInput& input : inputs) {
        // Stops at the first balance row, so the rows after it stay unfilled too; the simulator's
        // own settings have to come before the balance ones.
        if (input.row->balance && !GameBalance::Instance()) {
            kestrel::Log::Warning("GameSimulator: no balance object; the balance fields are not filled");
            break;
        }
        if (kestrel::InputField* f = input.field.Get()) {
            f->SetText(input.row->show(number));
            f->interactable = input.row->panel.editable && !running;
        }
    }

    if (TextInfo)
        TextInfo->text = VERSION + " | " + std::to_string(TestRun()) + "/" + std::to_string(MaxTestRun()) + " | " +
                         std::to_string(GameManager::CurrentLevel()) + "/" + std::to_string(MaxLevel()) + " | " +
                         std::to_string(GameManager::TrialNumber());
    if (GameSimulatorSettingMenu)
        GameSimulatorSettingMenu->SetActive(isShowSimulationSetting());
}

// Adds listeners without removing earlier ones, so it must run once per object; Start does that.
void GameSimulator::SetupButtons()
{
    kestrel::Ref<GameSimulator> self(this);
    auto bind = [&self](const kestrel::Ref<kestrel::Button>& button, void (GameSimulator::*method)()) {
        if (kestrel::Button* b = button.Get())
            b->onClick.AddListener([self, method] {
                if (GameSimulator* s = self.Get())
                    (s->*method)();
            });
    };
    bind(ShowButton, &GameSimulator::OnShowButtion);
    bind(CloseButton, &GameSimulator::OnCloseButton);
    bind(StartButton, &GameSimulator::OnStartButton);
    bind(SaveButton, &GameSimulator::OnSaveButton);
    bind(ResetDataButton, &GameSimulator::OnResetDataButton);
    bind(ResetRunButton, &GameSimulator::OnResetRunButton);
}

void GameSimulator::OnShowButtion()
{
    // The flag is stored besides switching the menu, so the panel's state outlives a reload:
    // UpdateUI applies it again. A missing menu counts as hidden, so the flag becomes true.
    kestrel::GameObject* menu = GameSimulatorSettingMenu.Get();
    const bool shown = !(menu && menu->activeSelf());
    if (menu)
        menu->SetActive(shown);
    SetIsShowSimulationSetting(shown);
}

void GameSimulator::OnCloseButton()
{
    SetIsShowSimulationSetting(false);
    if (GameSimulatorSettingMenu)
        GameSimulatorSettingMenu->SetActive(false);
}

// Stores the fields in panel order; the first one that does not parse stops the save there, with
// the values before it kept. The panel is not refreshed and the store is not asked to save.
void GameSimulator::OnSaveButton()
{
    const kestrel::DeviceNumberFormat& number = kestrel::DeviceNumberFormat::Of(&engine());
    for (const PanelInput& input : inputs) {
        if (input.row->balance && !GameBalance::Instance()) {
            kestrel::Log::Warning("GameSimulator: no balance object; the balance fields were not saved");
            return;
        }
        const kestrel::InputField* f = input.field.Get();
        if (!f || !input.row->store(number, f->text))
            return;
    }
}

kestrel::InputField* GameSimulator::Input(std::string_view label) const
{
    for (const PanelInput& input : inputs)
        if (label == input.row->panel.label)
            return input.field.Get();
    return nullptr;
}

void GameSimulator::OnStartButton()
{
    if (isSimulationRunning())
        StopSimulation();
    else
        StartSimulation();
    UpdateUI();
}

// Wipes the whole store, simulator settings and progress alike, so later reads give the defaults.
// StopSimulation comes first because it writes the running flag: after DeleteAll that write would
// leave a key behind.
void GameSimulator::OnResetDataButton()
{
    kestrel::PrefsTransaction reset(prefs());
    StopSimulation();
    prefs().DeleteAll();
    prefs().Save();
    UpdateUI();
    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
}

void GameSimulator::OnResetRunButton()
{
    ResetRun();
    UpdateUI();
    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
}

void GameSimulator::ResetRun()
{
    kestrel::PrefsTransaction reset(prefs());
    StopSimulation();
    SetSimulationStartTime(0);
    ResetGameManager();
    // These keys belong to one simulation and not to its set-up. If TestRun stayed, the next
    // simulation would begin at the run number the last one reached.
    for (const char* key : {SimulatorSetting::isShowSimulationSetting.key, SimulatorSetting::TestRunId.key,
                            SimulatorSetting::TestRun.key, SimulatorSetting::LastSimulationLevel.key})
        prefs().DeleteKey(key);
    prefs().Save();
}

// The last run stores its number plus one: with MaxTestRun 5, TestRun ends at 6. A simulation
// stopped by hand in run 3 has therefore not ended.
bool GameSimulator::HasEnded() { return !isSimulationRunning() && TestRun() > MaxTestRun(); }

// Leaves TestRun and TestRunId alone, since it also runs between two test runs. The zero makes
// Simulate take a new start stamp.
void GameSimulator::ResetGameManager()
{
    for (const char* key : RUN_PROGRESS_KEYS)
        prefs().DeleteKey(key);
    SetSimulationStartTime(0);
}

std::string GameSimulator::GenerateTestRunId() { return "T" + std::to_string(engine().random().Range(100000, 999999)); }

// Stored in one commit with the settings in force, so a kill leaves it either not started or
// started with its id.
void GameSimulator::StartSimulation()
{
    kestrel::PrefsTransaction start(prefs());
    // The flag must be read before it is set below, otherwise a new simulation would look like a
    // resumed one and keep the old id.
    if (!isSimulationRunning())
        SetTestRunId(GenerateTestRunId());   // a new simulation; a resumed one keeps its id
    SoundManager::SetSoundEnabled(false);
    SetIsSimulationRunning(true);
    kestrel::Platform::SetRunInBackground(true);
    if (GameManager::CurrentLevel() != LastSimulationLevel())
        SetLastSimulationLevel(GameManager::CurrentLevel());
    // Copied once per start: a chance saved on the panel later reaches the loop only through
    // another StartSimulation. MaxLevel and MaxTestRun are read afresh at each use.
    _mergeChance = MergeChance();
    _buyAttackerChance = BuyAttackerChance();
    _buyShooterChance = BuyShooterChance();
    _moveChance = MoveChance();
    GameManager::SetFastForwardSpeed(SimlutionFastForwardSpeed());
    prefs().Save();
    StartRoutine(Simulate());
}

// Does not cancel the routine: Simulate reads the flag at the top of its loop, so a level in
// progress is played to its end first.
void GameSimulator::StopSimulation()
{
    SetIsSimulationRunning(false);
    SoundManager::SetSoundEnabled(true);
}

bool GameSimulator::CanBuyAttacker()
{
    // Drawn before anything is tested, so each call uses up one random number whatever the
    // outcome. Buying also needs the coin button to be active and fewer friends than grid ids:
    // with 15 ids a 15th unit can be bought, a 16th cannot.
    const float r = engine().random().Value();
    GameManager* gm = GameManager::Instance();
    return r < _buyAttackerChance && gm && gm->AttackerButtonCoin && gm->AttackerButtonCoin->activeSelf() &&
           gm->board && gm->friends.size() < gm->board->gridIds.size();
}

bool GameSimulator::CanBuyShooter()
{
    const float r = engine().random().Value();
    GameManager* gm = GameManager::Instance();
    return r < _buyShooterChance && gm && gm->ShooterButtonCoin && gm->ShooterButtonCoin->activeSelf() &&
           gm->board && gm->friends.size() < gm->board->gridIds.size();
}

// The first unit of the roster that has a twin and a next level; 0 when the chance says no or there
// is none.
int GameSimulator::GetMergePlayerId(float mergeChance)
{
    const float r = engine().random().Value();
    if (!(r < mergeChance))
        return 0;
    GameManager* gm = GameManager::Instance();
    return gm ? gm->GetMergeablePlayerId(Side::Friend) : 0;
}

void GameSimulator::MergePlayer(int playerId)
{
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->board)
        return;
    Board& board = *gm->board;
    // A: the first cell holding the id; B: the last other one.
    Grid* a = nullptr;
    Grid* b = nullptr;
    // With the id in cells 2, 5 and 7, A is 2 and B ends up as 7; the unit in 5 stays.
    for (int i = 0; i < board.CellCount(); ++i) {
        Grid* g = board.GridAt(i, Side::Friend);
        if (!g || !g->player || g->player->playerId != playerId)
            continue;
        if (!a)
            a = g;
        else
            b = g;
    }
    if (!a || !b)
        return;
    gm->RemovePlayer(a->player.Get(), Side::Friend);
    gm->RemovePlayer(b->player.Get(), Side::Friend);
    // Both links are dropped before the new unit is placed. It takes A's cell, or an empty one if
    // the board gives A no index, so a merge leaves one unit fewer on the half.
    a->player = nullptr;
    b->player = nullptr;
    int index = board.getGridIndex(a, Side::Friend);
    if (index == -1)
        index = gm->GetEmptyPlayerGrid(Side::Friend);
    const int nextId = gm->getNextLevelPlayer(playerId);
    a->player = gm->AddPlayer(nextId, index, Side::Friend);
    // Added only when new: a repeated id would raise the count that BuildWinRecord makes from the
    // commas. "1,2" and 3 become "1,2,3".
    if (!GameManager::isPlayerUnlocked(nextId))
        GameManager::SetUnlockedPlayers(GameManager::UnlockedPlayers() + "," + std::to_string(nextId));
    PlayMergeSound();
}

bool GameSimulator::CanMovePlayer()
{
    const float r = engine().random().Value();
    GameManager* gm = GameManager::Instance();
    return r < _moveChance && gm && gm->board && gm->GetEmptyPlayerGrid(Side::Friend) != -1;
}

void GameSimulator::MovePlayer()
{
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->board)
        return;
    Board& board = *gm->board;
    const int target = gm->GetEmptyPlayerGrid(Side::Friend);
    Grid* to = board.GridAt(target, Side::Friend);
    // With no unit on the friend half the search for one would never end: nothing moves.
    bool anyUnit = false;
    for (int i = 0; i < board.CellCount(); ++i)
        if (Grid* g = board.GridAt(i, Side::Friend); g && g->player)
            anyUnit = true;
    if (!to || !anyUnit)
        return;
    int source = -1;
    Grid* from = nullptr;
    // Draws cells until one holds a unit, which gives each unit the same chance. With 3 units on
    // 15 cells that takes 5 draws on average.
    do {
        source = engine().random().Range(0, board.CellCount());
        from = board.GridAt(source, Side::Friend);
    } while (!from || !from->player);
    log("move player from " + std::to_string(source) + " to " + std::to_string(target));
    Player* unit = from->player.Get();
    from->player = nullptr;
    to->player = unit;
    // The cell link alone does not move the unit; its place on the field has to be set as well.
    unit->transform().SetPosition(gm->GetGridPos(target, Side::Friend));
    PlayMergeSound();
}

// Gives the time used and the expected end for the result line. The share done counts levels over
// all runs: level 5 of 10 in run 1 of 2 is 5/20 = 0.25, so 900 seconds used make 3600 in total,
// and the end is startTime + 3600.
std::string GameSimulator::ProgressSummary(int now, int startTime, int currentLevel, int maxLevel, int testRun,
                                           int maxTestRun)
{
    const long long elapsed = (long long)now - startTime;
    const float done = float(currentLevel + maxLevel * (testRun - 1)) / float(maxLevel * maxTestRun);
    const double total = std::nearbyint(double(elapsed) / double(done));   // half to even
    double endTime = double(startTime) + total;
    // A share of 0 makes the quotient infinite or not a number. The limits have to be applied
    // before the cast to int, which is undefined for a value out of range.
    if (!std::isfinite(endTime) || endTime > INT_MAX)
        endTime = INT_MAX;
    if (endTime < INT_MIN)
        endTime = INT_MIN;
    const std::tm end = GameManager::GetDateTimeFromTimestamp(int(endTime));
    const long long shown = elapsed < 0 ? -elapsed : elapsed;
    // 90061 seconds (a day, an hour, a minute and a second) show as 01:01:01. A clock set back
    // gives a negative time, shown without its sign.
    const long long ofDay = shown % 86400;   // whole days are not shown
    char text[64];
    std::snprintf(text, sizeof text, "d=%02lld:%02lld:%02lld e=%02d-%02d %02d:%02d", ofDay / 3600, ofDay / 60 % 60,
                  ofDay % 60, end.tm_mon + 1, end.tm_mday, end.tm_hour, end.tm_min);
    return text;
}

// One level: merge, buy, measure, merge again, move, fight, then report a win and continue. The
// reload that continuing asks for ends this routine; the next scene's simulator starts a new one.
Routine GameSimulator::Simulate()
{
    // Asked for again after each wait and not kept in a variable, since the manager can be gone by
    // then; inState answers false in that case, so the waits simply go on.
    auto manager = [] { return GameManager::Instance(); };
    auto inState = [manager](std::initializer_list<GameManager::State> states) {
        GameManager* gm = manager();
        if (!gm)
            return false;
        for (GameManager::State s : states)
            if (gm->state == s)
                return true;
        return false;
    };
    for (;;) {
        if (!isSimulationRunning())
            co_return;
        WaitUntil startWait([inState] { return inState({GameManager::State::StartWait}); });
        co_await startWait;
        log("StartWait " + std::to_string(GameManager::CurrentLevel()) + " " +
            std::to_string(GameManager::TrialNumber()));
        // Zero means that no level of this run has begun yet; later levels and a resumed
        // simulation keep the first stamp.
        if (SimulationStartTime() == 0)
            SetSimulationStartTime(GameManager::GetCurrentTimestamp());

        // The toss decides whether to merge, and the call with 1 below fetches the id. No
        // MAX_ACTIONS limit applies here; the loop stops at a failed toss or when the pairs run
        // out, as each merge turns two units into one: four alike with two further levels go 4, 3,
        // 2, 1.
        while (GetMergePlayerId(_mergeChance) != 0) {
            const int id = GetMergePlayerId(1);
            log("merge player " + std::to_string(id));
            MergePlayer(id);
            co_await WaitForSeconds(STEP_SECONDS);
        }

        // Buy phase: a coin toss says which kind goes first; MAX_ACTIONS purchases at most in all.
        const bool attackerFirst = engine().random().Value() < 0.5f;
        _count = 0;
        // _count is not reset between the kinds, so the first can use up the whole limit and leave
        // nothing to the second. A refused toss ends one kind's turn, not the phase.
        for (const bool attacker : {attackerFirst, !attackerFirst}) {
            while ((attacker ? CanBuyAttacker() : CanBuyShooter()) && _count < MAX_ACTIONS) {
                log(attacker ? "buy attacker" : "buy shooter");
                ++_count;
                if (GameManager* gm = manager())
                    attacker ? gm->OnAttackerButtonCoin() : gm->OnShooterButtonCoin();
                co_await WaitForSeconds(STEP_SECONDS);
            }
        }

        // Summed after buying and before the fight and kept in members, because the report goes
        // out only when the fight is over. The second merge phase and the moves come later and do
        // not change the sums.
        if (GameManager* gm = manager()) {
            _friendHealth = 0;
            _enemyHealth = 0;
            for (const auto& unit : gm->friends)
                if (unit)
                    _friendHealth += float(unit->health);
            for (const auto& unit : gm->enemies)
                if (unit)
                    _enemyHealth += float(unit->health);
        }

        _mergeCount = 0;
        while (GetMergePlayerId(_mergeChance) != 0 && _mergeCount < MAX_ACTIONS) {
            ++_mergeCount;
            const int id = GetMergePlayerId(1);
            log("merge player " + std::to_string(id));
            MergePlayer(id);
            co_await WaitForSeconds(STEP_SECONDS);
        }

        _moveCount = 0;
        // Each move needs a new toss: with a chance of 0.5 a first move happens half the time and
        // a second one a quarter of the time, as long as a cell is empty.
        while (CanMovePlayer() && _moveCount < MAX_ACTIONS) {
            log("move player");
            ++_moveCount;
            MovePlayer();
            co_await WaitForSeconds(STEP_SECONDS);
        }

        co_await WaitForSeconds(1.0f);
        log("start game");
        if (GameManager* gm = manager())
            gm->OnStartGame();
        WaitUntil finished([inState] { return inState({GameManager::State::Win, GameManager::State::Lose}); });
        co_await finished;
        log("game finished");
        co_await WaitForSeconds(STEP_SECONDS);

        // Built before the reset below, which clears the start time and raises the run number.
        const std::string summary =
            ProgressSummary(GameManager::GetCurrentTimestamp(), SimulationStartTime(), GameManager::CurrentLevel(),
                            MaxLevel(), TestRun(), MaxTestRun());
        if (inState({GameManager::State::Win})) {
            // The leading "w " is what LogLine looks for; without it the line would stay off the
            // panel.
            log("w Id=" + TestRunId() + " R=" + std::to_string(TestRun()) + " L=" +
                std::to_string(GameManager::CurrentLevel()) + " T=" + std::to_string(GameManager::TrialNumber()) +
                " " + summary + " Ld=" + std::to_string(GameManager::LevelDuration()));
            saveWin(TestRunId(), TestRun(), GameManager::CurrentLevel(), GameManager::TrialNumber(),
                    GameManager::LevelDuration());
            co_await WaitForSeconds(STEP_SECONDS);
            if (GameManager::CurrentLevel() < MaxLevel()) {
                co_await WaitForSeconds(1.0f);
                if (GameManager* gm = manager())
                    gm->OnWinNextButton();   // stores the win and reloads the scene
            } else {
                // The cleared progress and the next run's number in one commit: a kill between them
                // would replay the run from level 1 under the old number.
                kestrel::PrefsTransaction runEnd(prefs());
                const int finishedRun = TestRun();
                ResetGameManager();
                SetTestRun(finishedRun + 1);
                // With MaxTestRun 5, run 5 stores 6 and stops, and the top of the loop then
                // returns. Otherwise the running flag stays set, so the Start of the reloaded
                // scene goes on with the next run.
                if (finishedRun + 1 > MaxTestRun())
                    StopSimulation();   // the last run is over
                else
                    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
                prefs().Save();
            }
        } else if (inState({GameManager::State::Lose})) {
            // A loss posts no record; only the win branch calls saveWin.
            co_await WaitForSeconds(1.0f);
            if (GameManager* gm = manager())
                gm->OnLoseNextButton();   // stores the loss and reloads the scene
        }
    }
}

// Starts the post and returns without waiting. The record is filled before the routine starts, so
// a later reset of progress or run number cannot alter it.
void GameSimulator::saveWin(const std::string& testRunId, int testRun, int level, int trialNumber, int levelDuration)
{
    StartRoutine(SendHttpPostRequest(BASE_URL + "saveWin.php",
                                     BuildWinRecord(testRunId, testRun, level, trialNumber, levelDuration)));
}

kestrel::FormFields GameSimulator::BuildWinRecord(const std::string& testRunId, int testRun, int level,
                                                  int trialNumber, int levelDuration) const
{
    // The unlocked list has four entries more than the characters it counts.
    int entries = 1;
    // Commas plus one: a list of 6 entries is reported as 2.
    for (char c : GameManager::UnlockedPlayers())
        entries += c == ',';
    const kestrel::DeviceNumberFormat& number = kestrel::DeviceNumberFormat::Of(&engine());
    kestrel::FormFields record = {
        {"TestRunId", testRunId},
        {"testRun", DeviceNumber(number, testRun)},
        {"level", DeviceNumber(number, level)},
        {"FriendHealth", DeviceNumber(number, _friendHealth)},
        {"EnemyHealth", DeviceNumber(number, _enemyHealth)},
        {"trialNumber", DeviceNumber(number, trialNumber)},
        {"levelDuration", DeviceNumber(number, levelDuration)},
        {"UnlockedPlayers", DeviceNumber(number, entries - 4)},
        {"PlayerCoins", DeviceNumber(number, GameManager::PlayerCoins())},
        {"PlayerUnit", DeviceNumber(number, GameManager::PlayerUnit())},
    };
    // Then the simulator's settings and the balance parameters in force, as the table orders them.
    for (const SettingRow& row : SettingRows()) {
        if (!row.reportedAs)
            continue;
        // The win is still sent, only shorter: the loop ends at the first balance row and the
        // record built so far is returned.
        if (row.balance && !GameBalance::Instance()) {
            kestrel::Log::Warning("GameSimulator: no balance object; the report carries no balance parameters");
            break;
        }
        record.emplace_back(row.reportedAs, row.show(number));
    }
    return record;
}

// Posts the form and logs the answer. With the app's report sender the post is handed to it and
// outlives this scene; without one (tests) the routine waits here and dies with the scene.
Routine GameSimulator::SendHttpPostRequest(std::string url, kestrel::FormFields postParameters)
{
    // The sender takes over the address, the fields and a callback tied to no simulator object, so
    // the answer can come after a scene change.
    if (ReportSender* sender = engine().Service<ReportSender>()) {
        sender->Send(std::move(url), std::move(postParameters), &GameSimulator::LogAnswer);
        co_return;
    }
    kestrel::HttpClient* http = engine().Service<kestrel::HttpClient>();
    if (!http) {
        log("Error sending request: no HTTP client");
        co_return;
    }
    // The callback and the routine share this slot. If the scene goes first, a late answer still
    // writes into living memory and not into the ended routine.
    auto answer = std::make_shared<std::optional<kestrel::HttpResponse>>();
    http->PostForm(url, postParameters, [answer](const kestrel::HttpResponse& r) { *answer = r; });
    WaitUntil answered([answer] { return answer->has_value(); });
    co_await answered;
    LogAnswer(**answer);
}

// The address is taken by value, because the routine goes on after the caller's argument may be
// gone. The wait for the answer ends with the scene.
Routine GameSimulator::SendHttpRequest(std::string url)
{
    kestrel::HttpClient* http = engine().Service<kestrel::HttpClient>();
    if (!http) {
        log("Error sending request: no HTTP client");
        co_return;
    }
    auto answer = std::make_shared<std::optional<kestrel::HttpResponse>>();
    http->Get(url, [answer](const kestrel::HttpResponse& r) { *answer = r; });
    WaitUntil answered([answer] { return answer->has_value(); });
    co_await answered;
    LogAnswer(**answer);
}

// Touches static data only, so the report sender can call it when the simulator that sent the
// report no longer exists.
void GameSimulator::LogAnswer(const kestrel::HttpResponse& response)
{
    const std::string line =
        response.success ? "Response: " + response.body : "Error sending request: " + response.error;
    // The panel drops these lines; the first failure of a run still tells the tester on the log.
    static std::atomic<bool> failureShown{false};
    // exchange runs only for a failure, so successes leave the flag alone. It returns the old
    // value, so a single caller sees false even if two failures arrive at once.
    if (!response.success && !failureShown.exchange(true))
        kestrel::Log::Warning("GameSimulator: a report was not stored (" + line + " for " + BASE_URL +
                              "saveWin.php); later failures go to the 'simulator' log channel");
    LogLine(line);
}

void GameSimulator::log(const std::string& message) { LogLine(message); }

// Only result lines reach the panel; every line goes to the log file's debug channel.
void GameSimulator::LogLine(const std::string& message)
{
    kestrel::Log::Debug("simulator", message);
    if (message.rfind("w ", 0) != 0 && message.rfind("l ", 0) != 0)
        return;
    if (GameSimulatorMessageCanvas* panel = GameSimulatorMessageCanvas::instance())
        panel->log(message);
    // A late answer may be logged when no engine is current, hence CurrentOrNull; without an
    // engine or a sink the line ends here.
    if (kestrel::Engine* e = kestrel::Engine::CurrentOrNull())
        if (SimulatorLineSink* sink = e->Service<SimulatorLineSink>(); sink && sink->onLine)
            sink->onLine(message);
}

}  // namespace TovikKestrel
