// The typed reads of remote values and their parsing rules.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "services/StatManager.h"

namespace TovikSDK {
namespace {

struct IntCase {
    const char* text;
    int value;
};

TEST(StatManagerReads, IntegersTakeBlanksAndASignAndNothingElse)
{
    const IntCase cases[] = {{"7", 7},           {"7.0", 0}, {"", 0},          {" -3 ", -3}, {"+12", 12},
                             {"2147483647", INT32_MAX}, {"2147483648", 0}, {"-2147483649", 0}, {"1e3", 0},
                             {"12abc", 0},       {"-", 0},   {"0x10", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StatManager::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StatManagerReads, OnlyTheTextOneIsTrue)
{
    EXPECT_TRUE(StatManager::ParseBoolean("1"));
    for (const char* text : {"true", "yes", "2", " 1", "", "1 "})
        EXPECT_FALSE(StatManager::ParseBoolean(text)) << '"' << text << '"';
}

TEST(StatManagerReads, FloatsInTheDeviceFormat)
{
    EXPECT_EQ(StatManager::ParseFloat("0.25"), 0.25f);
    EXPECT_EQ(StatManager::ParseFloat(" -1.5e2 "), -150.0f);
    EXPECT_EQ(StatManager::ParseFloat("1.2"), 1.2f);
    EXPECT_EQ(StatManager::ParseFloat(""), 0.0f);
    EXPECT_EQ(StatManager::ParseFloat("abc"), 0.0f);
    EXPECT_EQ(StatManager::ParseFloat("0x1p3"), 0.0f);
}

TEST(StatManagerReads, ReadsGoToTheEnginesRemoteValues)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    EXPECT_EQ(StatManager::GetValueStr("anything"), "");   // no service: empty
    kestrel::sdk::FixedRemoteValues values;
    values.values = {{"a", "7"}, {"b", "1"}, {"c", "0.5"}};
    engine.SetService<kestrel::sdk::RemoteValueSource>(&values);
    EXPECT_EQ(StatManager::GetValueInt("a"), 7);
    EXPECT_TRUE(StatManager::GetValueBoolean("b"));
    EXPECT_EQ(StatManager::GetValueFloat("c"), 0.5f);
    EXPECT_EQ(StatManager::GetValueStr("missing"), "");
}

}  // namespace
}  // namespace TovikSDK
