#pragma once
// The balance simulator: plays the game scene by itself through the player's own operations (buy,
// merge, move, start, continue), level after level and run after run, and reports every won level.
// One per load of the game scene; everything it must remember between levels is in the store, so
// the next scene's simulator resumes a running simulation when its scene starts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/net/HttpClient.h"
#include "simulator/SimulatorSettings.h"

namespace kestrel {
class Button;
class InputField;
class Text;
class DeviceNumberFormat;
}

namespace TovikKestrel {

// Where the simulator's panel lines ("w ..." results) go besides the panel; the headless runner
// sets one as an engine service to print them.
struct SimulatorLineSink {
    std::function<void(const std::string&)> onLine;
};

class GameSimulator : public kestrel::Behaviour<GameSimulator> {
public:
    static constexpr const char* DEFAULT_SERVER = "http://127.0.0.1:8765/";
    static constexpr const char* SERVER_PATH = "webgl/GameSimulator/";
    // The pause in game time after each simulated action (a merge, a purchase, a move), as between
    // a player's taps.
    static constexpr float STEP_SECONDS = 0.5f;
    // Purchases of one buy phase, and merges and moves after it, stop at this many each.
    static constexpr int MAX_ACTIONS = 25;
    // The simulator server's address followed by SERVER_PATH; reports go to BASE_URL + "saveWin.php".
    static std::string BASE_URL;
    // "unknown" until a simulator's scene starts, then the build time.
    static std::string VERSION;
    // BASE_URL for a server address (an http or https address; a missing final slash is added).
    static void SetServerAddress(const std::string& serverAddress);

    // The simulator of the loaded game scene, or null.
    static GameSimulator* Instance();

    // The stored settings of the table in SimulatorSettings.h: each reads or writes the store at
    // every access; no setter saves.
#define KESTREL_SIMULATOR_ACCESSORS(Type, Getter, Setter, ...) \
    static Type Getter();                                     \
    static void Setter(Type v);
    KESTREL_SIMULATOR_SETTINGS(KESTREL_SIMULATOR_ACCESSORS)
#undef KESTREL_SIMULATOR_ACCESSORS

    // The panel (set by the scene builder).
    kestrel::Ref<kestrel::GameObject> GameSimulatorSettingMenu;
    kestrel::Ref<kestrel::Text> TextInfo;
    kestrel::Ref<kestrel::Button> ShowButton;
    kestrel::Ref<kestrel::Button> CloseButton;
    kestrel::Ref<kestrel::Button> StartButton;
    kestrel::Ref<kestrel::Text> StartButtonText;
    kestrel::Ref<kestrel::Button> SaveButton;
    kestrel::Ref<kestrel::Button> ResetDataButton;
    kestrel::Ref<kestrel::Button> ResetRunButton;
    // One text field per panel row of SettingRows(), in that order; the field of a row labelled L
    // is the object "InputL".
    struct PanelInput {
        const SettingRow* row;
        kestrel::Ref<kestrel::InputField> field;
    };
    std::vector<PanelInput> inputs;
    // The field of the panel row labelled `label`, or null.
    kestrel::InputField* Input(std::string_view label) const;

    // Copies of the stored chances, taken when a simulation starts.
    float _mergeChance = 0;
    float _moveChance = 0;
    float _buyAttackerChance = 0;
    float _buyShooterChance = 0;
    // Army totals of full health after this level's buy phase; reported with a win.
    float _friendHealth = 0;
    float _enemyHealth = 0;
    // The routine's counters: purchases of this buy phase, merges and moves of the later phases.
    int _count = 0;
    int _mergeCount = 0;
    int _moveCount = 0;

    void Awake() override;
    void Start() override;

    void UpdateUI();
    void SetupButtons();
    void OnShowButtion();
    void OnCloseButton();
    void OnSaveButton();
    void OnStartButton();
    void OnResetDataButton();
    void OnResetRunButton();

    void StartSimulation();
    static void StopSimulation();
    static void ResetGameManager();
    // What the reset-run button clears (the run's progress, id and counters), stored in one commit;
    // no scene is touched.
    static void ResetRun();
    // The simulation stored here played all its runs and stopped by itself.
    static bool HasEnded();
    std::string GenerateTestRunId();
    kestrel::Routine Simulate();

    // Simulation steps.
    bool CanBuyAttacker();
    bool CanBuyShooter();
    int GetMergePlayerId(float mergeChance);
    void MergePlayer(int playerId);
    bool CanMovePlayer();
    void MovePlayer();

    // "d=hh:mm:ss e=MM-dd HH:mm": time since the current test run began (whole days dropped) and
    // the estimated end of the whole simulation, from the progress over every run.
    static std::string ProgressSummary(int now, int startTime, int currentLevel, int maxLevel, int testRun,
                                       int maxTestRun);

    // Reporting.
    void saveWin(const std::string& testRunId, int testRun, int level, int trialNumber, int levelDuration);
    // The record of a won level: the 31 fields in the order the server reads them, valued now.
    kestrel::FormFields BuildWinRecord(const std::string& testRunId, int testRun, int level, int trialNumber,
                                       int levelDuration) const;
    kestrel::Routine SendHttpPostRequest(std::string url, kestrel::FormFields postParameters);
    kestrel::Routine SendHttpRequest(std::string url);
    void log(const std::string& message);
    // The same for callers without a simulator (a report's answer after its scene has gone).
    static void LogLine(const std::string& message);

private:
    static void LogAnswer(const kestrel::HttpResponse& response);
};

// Decimals in the general format with up to 7 significant digits, whole numbers plain, both in the
// device's number format.
std::string DeviceNumber(const kestrel::DeviceNumberFormat& format, float value);
std::string DeviceNumber(const kestrel::DeviceNumberFormat& format, int value);
// Reads a whole number or a decimal written in the device's number format; false, with `out` left
// alone, when the whole text (blanks around it aside) is not one.
bool ParseDeviceNumber(const kestrel::DeviceNumberFormat& format, const std::string& text, int& out);
bool ParseDeviceNumber(const kestrel::DeviceNumberFormat& format, const std::string& text, float& out);

}  // namespace TovikKestrel
