// The automation script, run line by line against a fresh headless game for every input. Lines
// that would take long in game time (many frames, long waits and time-outs) are left out so that
// the fuzzer keeps its pace, and so are screenshots, which write files where the line says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/App.h"
#include "app/AutomationScript.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"

namespace {

constexpr double LONGEST_SECONDS = 2;
constexpr double MOST_FRAMES = 120;
constexpr int MOST_LINES = 40;

bool QuickEnough(const std::string& line)
{
    std::istringstream words(line);
    std::string command, first, second, third;
    words >> command >> first >> second >> third;
    auto atMost = [](const std::string& text, double most) {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && value <= most;
    };
    if (command == "screenshot")
        return false;
    if (command == "frames")
        return atMost(first, MOST_FRAMES);
    if (command == "wait")
        return atMost(first, LONGEST_SECONDS);
    if (command == "until")
        return atMost(third, LONGEST_SECONDS);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        kestrel::Log::SetStderrEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    std::filesystem::remove_all(folder / "data");
    kestrel::app::CommandLine options =
        kestrel::app::CommandLine::Parse({"--headless", "--seed", "1", "--data-dir", (folder / "data").string()});
    kestrel::app::App app(std::move(options));
    if (app.SetUp())
        std::abort();
    kestrel::app::AutomationScript script(app);
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    int run = 0;
    for (std::string line; run < MOST_LINES && !script.quitRequested && std::getline(lines, line);)
        if (QuickEnough(line)) {
            ++run;
            script.Execute(line);
        }
    app.Shutdown();
    return 0;
}
