#pragma once
// A report as the simulator sends it from a device that writes decimal commas, and small edits of it.
#include <string>
#include <string_view>

#include "server/ResultForm.h"

namespace kestrel::results::testing {

inline FormFields SampleForm(const std::string& testRunId = "T123456", int testRun = 1, int level = 3)
{
    return {
        {"TestRunId", testRunId}, {"testRun", std::to_string(testRun)}, {"level", std::to_string(level)},
        {"FriendHealth", "1234,5"}, {"EnemyHealth", "1,5E+07"}, {"trialNumber", "2"}, {"levelDuration", "35"},
        {"UnlockedPlayers", "4"}, {"PlayerCoins", "123,4"}, {"PlayerUnit", "3"}, {"MaxLevel", "200"},
        {"MaxTestRun", "25"}, {"FastForwardSpeed", "2"}, {"BuyAttackerChance", "0,9"}, {"BuyShooterChance", "0,9"},
        {"MergeChance", "0,9"}, {"MoveChance", "0,75"}, {"NextRequireFactor", "1,2"}, {"NextPlayerFactor", "2,2"},
        {"EnemyHealthMode", "1"}, {"NextLevelEnemyHealthFactor", "1,1"}, {"NextLevelEnemyHealthVariant", "0,05"},
        {"EnemyHealthAdjustFactor", "1"}, {"LevelBonusChance", "0,1"}, {"levelBonusMultiply", "2"},
        {"DefaultShooterHealth", "100"}, {"DefaultShooterAttack", "10"}, {"DefaultShooterCoin", "100"},
        {"DefaultAttackerHealth", "200"}, {"DefaultAttackerAttack", "20"}, {"DefaultAttackerCoin", "500"},
    };
}

// The form with the field's value replaced, or the field left out when value is none.
inline FormFields Edited(FormFields form, std::string_view name, const char* value)
{
    for (auto field = form.begin(); field != form.end(); ++field) {
        if (field->first != name)
            continue;
        if (value)
            field->second = value;
        else
            form.erase(field);
        break;
    }
    return form;
}

inline ResultRecord SampleRecord(const std::string& testRunId = "T123456", int testRun = 1, int level = 3)
{
    return *ReadResultForm(SampleForm(testRunId, testRun, level)).record;
}

}  // namespace kestrel::results::testing
