// The game's command line: the simulator's options come from the settings table.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::app {
namespace {

using TovikKestrel::SettingKind;
using TovikKestrel::SettingRow;

std::string Text(const SettingRow& row, double value)
{
    return row.kind == SettingKind::WholeNumber ? std::to_string(int(value)) : std::to_string(value);
}

// Each option row of the settings table is explained in --help, in table order, with its range and
// default; its lowest value is taken for that row, and a value past its highest is refused with a
// message that names the option.
TEST(CommandLineTest, SimulatorOptionsAreTheSettingsTablesOptionRowsInItsOrder)
{
    const std::string usage = CommandLine::Usage();
    size_t previous = 0;
    std::vector<std::string> options;
    for (const SettingRow& row : TovikKestrel::SettingRows()) {
        if (!row.option.name)
            continue;
        options.push_back(row.option.name);
        SCOPED_TRACE(row.option.name);
        const size_t entry = usage.find(std::string(row.option.name) + " " + row.option.value, previous);
        ASSERT_NE(entry, std::string::npos) << "not in --help after the option before it";
        const std::string explained = usage.substr(entry, usage.find(')', entry) - entry);
        EXPECT_NE(explained.find(row.option.help), std::string::npos) << explained;
        EXPECT_NE(explained.find("(stored; default "), std::string::npos) << explained;
        previous = entry + 1;

        CommandLine low = CommandLine::Parse({"--simulate", row.option.name, Text(row, row.option.lowest)});
        ASSERT_EQ(low.error, "");
        ASSERT_EQ(low.simulatorSettings.size(), 1u);
        EXPECT_EQ(low.simulatorSettings[0].row, &row);
        EXPECT_EQ(low.simulatorSettings[0].value, row.option.lowest);

        CommandLine high = CommandLine::Parse({"--simulate", row.option.name, Text(row, row.option.highest + 1)});
        EXPECT_NE(high.error.find(std::string(row.option.name) + " needs "), std::string::npos) << high.error;
        EXPECT_TRUE(high.simulatorSettings.empty());
    }
    // The options scripts use stay, in their order, whatever options are added.
    const std::vector<std::string> known = {"--max-level", "--max-test-run", "--sim-speed", "--buy-attacker-chance",
                                            "--buy-shooter-chance", "--merge-chance", "--move-chance"};
    size_t next = 0;
    for (const std::string& option : options)
        next += next < known.size() && option == known[next];
    EXPECT_EQ(next, known.size()) << "a known option is missing or out of order";
    EXPECT_NE(CommandLine::Parse({"--merge-chance", "0.5"}).error.find("need --simulate"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::app
