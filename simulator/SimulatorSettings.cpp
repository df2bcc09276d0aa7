// The rows that the panel, the report and the command line walk, expanded from the simulator's
// settings table and the balance table: each row's show and store are the setting's own typed
// accessors behind plain function pointers.
#include "simulator/SimulatorSettings.h"

#include <type_traits>

#include "game/balance/GameBalance.h"
#include "simulator/GameSimulator.h"

namespace TovikKestrel {
namespace {

// Types are matched exactly, so whatever is not bool, std::string or int falls through to Decimal;
// a table row with another integer type would need its own branch here.
template <class T>
constexpr SettingKind KindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return SettingKind::Flag;
    else if constexpr (std::is_same_v<T, std::string>)
        return SettingKind::Text;
    else if constexpr (std::is_same_v<T, int>)
        return SettingKind::WholeNumber;
    else
        return SettingKind::Decimal;
}

// A flag is written and read as the whole number it is stored as.
template <class T, T (*Get)()>
std::string Show(const kestrel::DeviceNumberFormat& format)
{
    // The branches not taken are discarded for each type, which a text needs: DeviceNumber has no
    // overload that accepts a std::string.
    if constexpr (std::is_same_v<T, std::string>)
        return Get();
    else if constexpr (std::is_same_v<T, bool>)
        return DeviceNumber(format, Get() ? 1 : 0);
    else
        return DeviceNumber(format, Get());
}

template <class T, void (*Set)(T)>
bool Store(const kestrel::DeviceNumberFormat& format, const std::string& text)
{
    if constexpr (std::is_same_v<T, std::string>) {
        Set(text);
        return true;
    } else {
        // ParseDeviceNumber fills only an int or a float, so a flag is parsed as an int and
        // converted afterwards.
        std::conditional_t<std::is_same_v<T, bool>, int, T> value{};
        // Returning before Set is what keeps the stored value untouched when the text does not
        // parse.
        if (!ParseDeviceNumber(format, text, value))
            return false;
        // For a flag any non-zero number becomes true: "5" reaches Set as true, "0" as false.
        Set(T(value));
        return true;
    }
}

template <class T, void (*Set)(T)>
void StoreNumber(double value)
{
    // The conversion drops a fraction for a whole number (2.9 becomes 2) and is undefined beyond
    // int's range, so the caller must check the value first; the --max-level bounds, 1 to 1000000,
    // fit.
    Set(T(value));
}

// The command line's writer of a numeric setting; a text has none.
template <class T, void (*Set)(T)>
constexpr void (*NumberStore())(double)
{
    // A std::string cannot be made from a double, so StoreNumber must not be instantiated for a
    // text; callers test the row's pointer for null.
    if constexpr (std::is_same_v<T, std::string>)
        return nullptr;
    else
        return &StoreNumber<T, Set>;
}

// The balance object's accessors as plain functions; the walkers call them only while it exists.
template <class T, T (GameBalance::*Get)() const>
T BalanceGet()
{
    return (GameBalance::Instance()->*Get)();
}

// Gives a member setter the same shape as GameSimulator's static setters, so Store and StoreNumber
// serve both tables.
template <class T, void (GameBalance::*Set)(T)>
void BalanceSet(T value)
{
    (GameBalance::Instance()->*Set)(value);
}

template <class T>
constexpr double DefaultNumber(T localDefault)
{
    // A text's default is held as const char*, not std::string, hence this test.
    if constexpr (std::is_same_v<T, const char*>)
        return 0;
    else
        return double(localDefault);
}

// The initializers are positional and must follow SettingRow's field order; the trailing comma
// lets expansions adjoin in ROWS.
#define KESTREL_SIMULATOR_ROW(Type, Getter, Setter, keyText, fallback, panelRow, reported, commandLine) \
    SettingRow{keyText,                                                                                \
               KindOf<Type>(),                                                                         \
               DefaultNumber(SimulatorSetting::Getter.localDefault),                                   \
               panelRow,                                                                               \
               reported,                                                                               \
               commandLine,                                                                            \
               false,                                                                                  \
               &Show<Type, &GameSimulator::Getter>,                                                    \
               &Store<Type, &GameSimulator::Setter>,                                                   \
               NumberStore<Type, &GameSimulator::Setter>()},
// One field, reportedAs, decides both places: when null, the parameter is neither on the panel nor
// in the report. Otherwise its label is the parameter's own name, while the report uses
// reportedAs.
#define KESTREL_BALANCE_ROW(Type, Name, ...)                                                           \
    SettingRow{BalanceParameter::Name.key,                                                             \
               KindOf<Type>(),                                                                         \
               DefaultNumber(BalanceParameter::Name.localDefault),                                     \
               BalanceParameter::Name.reportedAs ? Editable(#Name) : OFF_PANEL,                        \
               BalanceParameter::Name.reportedAs,                                                      \
               NO_OPTION,                                                                              \
               true,                                                                                   \
               &Show<Type, &BalanceGet<Type, &GameBalance::Name>>,                                     \
               &Store<Type, &BalanceSet<Type, &GameBalance::Set##Name>>,                               \
               NumberStore<Type, &BalanceSet<Type, &GameBalance::Set##Name>>()},

constexpr SettingRow ROWS[] = {KESTREL_SIMULATOR_SETTINGS(KESTREL_SIMULATOR_ROW)
                               KESTREL_BALANCE_PARAMETERS(KESTREL_BALANCE_ROW)};

#undef KESTREL_SIMULATOR_ROW
#undef KESTREL_BALANCE_ROW

}  // namespace

// The rows have static storage, so pointers to them stay valid; the panel keeps one in each
// PanelInput.
std::span<const SettingRow> SettingRows() { return ROWS; }

}  // namespace TovikKestrel
