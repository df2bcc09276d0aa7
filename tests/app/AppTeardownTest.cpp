// Taking the app down while a service's worker is still busy: the worker's completion must never
// reach an engine that is gone (found by fuzzing the automation script; a sanitizer build reports
// the use after free when it happens).
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace kestrel::app {
namespace {

namespace fs = std::filesystem;

TEST(AppTeardownTest, AFetchStillReadingAtTeardownNeverPostsIntoTheGoneEngine)
{
    std::string pattern = ::testing::TempDir() + "kestrel-teardown-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path document = folder / "remote.json";
    {
        std::ofstream out(document);  // big enough that reading it outlasts the teardown's first steps
        out << "{\"UseLocalGameBalance\":\"1\",\"filler\":\"" << std::string(8 << 20, 'x') << "\"}";
    }
    for (int round = 0; round < 3; ++round) {
        App app(CommandLine::Parse({"--headless", "--seed", "1", "--data-dir", (folder / "data").string(),
            "--remote-config", document.string()}));
        ASSERT_FALSE(app.SetUp());
        Engine::Scope scope(app.engine());
        auto* remote = app.engine().Service<sdk::RemoteConfigService>();
        ASSERT_NE(remote, nullptr);
        remote->Fetch(0, [](const sdk::FetchResult&) {});
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrel::app
