#pragma once
// The balance simulator's stored settings as one table, and the rows that its settings panel, its
// report and the command line walk: the simulator's own settings, then the balance parameters
// (whose table, in GameBalance.h, marks those the simulator reports). A new setting is one row of
// one table: its accessors, its panel row, its show and save, its report field and its option come
// from the row.
#include <span>
#include <string>

namespace kestrel {
class DeviceNumberFormat;
}

namespace TovikKestrel {

// How a setting's row appears on the simulator's settings panel.
struct PanelRow {
    const char* label = nullptr;   // also the row's field, "Input" + label; nullptr: not on the panel
    bool editable = false;         // typed into while no simulation runs; otherwise only shown
};
constexpr PanelRow Editable(const char* label) { return {label, true}; }
constexpr PanelRow Shown(const char* label) { return {label, false}; }
inline constexpr PanelRow OFF_PANEL{};

// A command-line option that stores a numeric setting before a simulation: NAME VALUE, a number
// from `lowest` to `highest`, with '.' as the decimal separator whatever the device writes.
struct SettingOption {
    const char* name = nullptr;    // "--max-level"; nullptr: no option
    const char* value = nullptr;   // the value's name in --help: "N"
    double lowest = 0;
    double highest = 0;
    const char* help = nullptr;    // what the setting is, for --help
};
constexpr SettingOption Option(const char* name, const char* value, double lowest, double highest, const char* help)
{
    return {name, value, lowest, highest, help};
}
inline constexpr SettingOption NO_OPTION{};

// The simulator's stored settings, one row each, in the order of its panel and its report:
//   X(type, getter, setter, key, default,
//     panel row, reported as, command-line option)
// None of the setters asks the store to save; a flag is stored as 1 or 0 and reads true only for 1.
// "reported as" names the setting's field in the report of a won level (nullptr: not reported).
// TestRun counts from 1; LastSimulationLevel is the level at which the simulation last started;
// SimulationStartTime is in seconds since 1970 UTC, 0 until the current test run plays its first level.
#define KESTREL_SIMULATOR_SETTINGS(X)                                                                                 \
    X(bool, isShowSimulationSetting, SetIsShowSimulationSetting, "isShowSimulationSetting", false,                    \
      OFF_PANEL, nullptr, NO_OPTION)                                                                                  \
    X(bool, isSimulationRunning, SetIsSimulationRunning, "isSimulationRunning", false,                                \
      OFF_PANEL, nullptr, NO_OPTION)                                                                                  \
    X(std::string, TestRunId, SetTestRunId, "TestRunId", "0",                                                         \
      Shown("TestRunId"), nullptr, NO_OPTION)                                                                         \
    X(int, MaxLevel, SetMaxLevel, "MaxLevel", 200,                                                                    \
      Editable("MaxLevel"), "MaxLevel", Option("--max-level", "N", 1, 1000000, "levels per test run"))                \
    X(int, MaxTestRun, SetMaxTestRun, "MaxTestRun", 25,                                                               \
      Editable("MaxTestRun"), "MaxTestRun",                                                                           \
      Option("--max-test-run", "M", 1, 1000000, "test runs per simulation"))                                          \
    X(int, SimlutionFastForwardSpeed, SetSimlutionFastForwardSpeed, "SimlutionFastForwardSpeed", 2,                   \
      Editable("FastForwardSpeed"), "FastForwardSpeed",                                                               \
      Option("--sim-speed", "S", 1, 100, "battle speed while simulating"))                                            \
    X(float, BuyAttackerChance, SetBuyAttackerChance, "BuyAttackerChance", 0.9f,                                      \
      Editable("BuyAttackerChance"), "BuyAttackerChance",                                                             \
      Option("--buy-attacker-chance", "P", 0, 1, "chance of each further attacker purchase"))                         \
    X(float, BuyShooterChance, SetBuyShooterChance, "BuyShooterChance", 0.9f,                                         \
      Editable("BuyShooterChance"), "BuyShooterChance",                                                               \
      Option("--buy-shooter-chance", "P", 0, 1, "chance of each further shooter purchase"))                           \
    X(float, MergeChance, SetMergeChance, "MergeChance", 0.9f,                                                        \
      Editable("MergeChance"), "MergeChance",                                                                         \
      Option("--merge-chance", "P", 0, 1, "chance of each further merge"))                                            \
    X(float, MoveChance, SetMoveChance, "MoveChance", 0.9f,                                                           \
      Editable("MoveChance"), "MoveChance",                                                                           \
      Option("--move-chance", "P", 0, 1, "chance of each further move"))                                              \
    X(int, TestRun, SetTestRun, "TestRun", 1,                                                                         \
      OFF_PANEL, nullptr, NO_OPTION)                                                                                  \
    X(int, LastSimulationLevel, SetLastSimulationLevel, "LastSimulationLevel", 0,                                     \
      OFF_PANEL, nullptr, NO_OPTION)                                                                                  \
    X(int, SimulationStartTime, SetSimulationStartTime, "SimulationStartTime", 0,                                     \
      OFF_PANEL, nullptr, NO_OPTION)

// One stored setting of the simulator: its key and the value it reads while never written.
template <class T>
struct SimulatorStoredSetting {
    const char* key;
    T localDefault;
};
template <>
struct SimulatorStoredSetting<std::string> {
    const char* key;
    const char* localDefault;
};

// The table's rows by the getter's name: SimulatorSetting::TestRun.key is "TestRun".
namespace SimulatorSetting {
#define KESTREL_SIMULATOR_SETTING_ROW(Type, Getter, Setter, key, localDefault, ...) \
    inline constexpr SimulatorStoredSetting<Type> Getter{key, localDefault};
KESTREL_SIMULATOR_SETTINGS(KESTREL_SIMULATOR_SETTING_ROW)
#undef KESTREL_SIMULATOR_SETTING_ROW
}  // namespace SimulatorSetting

enum class SettingKind { Flag, Text, WholeNumber, Decimal };

// A row as the panel, the report and the command line walk it, whichever table it comes from.
struct SettingRow {
    const char* key;
    SettingKind kind;
    double localDefault;        // for --help; 0 for a text
    PanelRow panel;
    const char* reportedAs;     // nullptr: not in the report
    SettingOption option;
    bool balance;               // a balance parameter: reached through the balance object, which must exist
    // The value in force, written in the device's number format (a text as it is).
    std::string (*show)(const kestrel::DeviceNumberFormat& format);
    // Stores a text written in the device's number format; false, storing nothing, when the text is
    // not a value of the setting's kind.
    bool (*store)(const kestrel::DeviceNumberFormat& format, const std::string& text);
    // Stores a number of the setting's kind (exact for every whole number and single-precision
    // value); null for a text.
    void (*storeNumber)(double value);
};

// Every row: the simulator's settings in table order, then the balance parameters in theirs. The
// panel's rows are those with a label, the report's those reported as a name, the options those
// with a name, each in this order.
std::span<const SettingRow> SettingRows();

}  // namespace TovikKestrel
