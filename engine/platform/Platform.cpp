/*
 * Answers questions about the running app (build facts, text resources, data folder, shipped
 * assets) and hands web addresses to the desktop's opener. Its state lives in function-local
 * statics and file-level flags behind the static methods, so it lasts as long as the process.
 * OpenUrl records an accepted address first and then looks at the launch flag, which starts off,
 * so nothing is launched before SetLaunchUrls(true). The mutex guards the list of opened addresses
 * and nothing else.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace kestrel {
namespace buildinfo {
const char* BuildTime();
}

namespace {
std::filesystem::path& DataFolderSetting()
{
    // Empty means no folder has been chosen yet.
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

std::string Platform::AppVersion() { return KESTREL_VERSION; }
std::string Platform::AppIdentifier() { return "com.tovik.kestrel"; }
bool Platform::IsDevelopmentBuild() { return KESTREL_DEVELOPMENT_BUILD; }

namespace {
// The packaged resources: the build's facts, unless replaced.
std::map<std::string, std::optional<std::string>>& TextResources()
{
    static std::map<std::string, std::optional<std::string>> resources{{"BuildTime", std::string(buildinfo::BuildTime())}};
    return resources;
}
}  // namespace

std::optional<std::string> Platform::TextResource(const std::string& name)
{
    const auto& resources = TextResources();
    auto it = resources.find(name);
    // A name set to nullopt stays in the map, so a removed resource and an unknown one read the
    // same.
    return it == resources.end() ? std::nullopt : it->second;
}

void Platform::SetTextResource(const std::string& name, std::optional<std::string> text)
{
    TextResources()[name] = std::move(text);
}

namespace {
std::atomic<bool> runInBackground{false};
}

bool Platform::RunInBackground() { return runInBackground; }
void Platform::SetRunInBackground(bool run) { runInBackground = run; }

std::filesystem::path Platform::DefaultDataFolder()
{
    // A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/kestrel.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "kestrel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "kestrel";
    return std::filesystem::temp_directory_path() / "kestrel";
}

const std::filesystem::path& Platform::DataFolder()
{
    std::filesystem::path& folder = DataFolderSetting();
    // The default is resolved once and kept; after setting an empty path the next call resolves it
    // again.
    if (folder.empty())
        folder = DefaultDataFolder();
    // Runs on every call, so a folder deleted meanwhile comes back. The error is dropped: the path
    // is returned even when the folder could not be created.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void Platform::SetDataFolder(const std::filesystem::path& folder) { DataFolderSetting() = folder; }

std::filesystem::path Platform::ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the working directory stands in.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::optional<std::filesystem::path> Platform::FindAsset(const std::string& fileName)
{
    const std::filesystem::path exeDir = ExecutableFolder();
    // Tried in this order. For a binary in /opt/k/bin the first three folders are
    // /opt/k/bin/assets, /opt/k/assets and /opt/k/share/kestrel.
    const std::filesystem::path candidates[] = {
        exeDir / "assets" / fileName,
        exeDir.parent_path() / "assets" / fileName,
        exeDir.parent_path() / "share" / "kestrel" / fileName,
        std::filesystem::path(KESTREL_SOURCE_DIR) / "assets" / fileName,
        std::filesystem::path(KESTREL_INSTALL_DATADIR) / fileName,
    };
    for (const auto& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec))
            return c;
    }
    return std::nullopt;
}

namespace {
std::atomic<bool> launchUrls{false};
std::mutex openedMutex;
std::vector<std::string>& Opened()
{
    static std::vector<std::string> opened;
    return opened;
}
}  // namespace

void Platform::SetLaunchUrls(bool launch) { launchUrls = launch; }

std::vector<std::string> Platform::OpenedUrls()
{
    std::lock_guard lock(openedMutex);
    // The copy is made under the lock, so the caller can walk it while other threads open
    // addresses.
    return Opened();
}

void Platform::ClearOpenedUrls()
{
    std::lock_guard lock(openedMutex);
    Opened().clear();
}

bool Platform::OpenUrl(const std::string& url)
{
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("OpenUrl: refusing to open a non-web address: " + url);
        return false;
    }
    {
        std::lock_guard lock(openedMutex);
        // Recorded before the launch, so an address stays listed even when xdg-open cannot be
        // started.
        Opened().push_back(url);
    }
    if (!launchUrls) {
        Log::Info("OpenUrl: " + url + " (not launched: no window)");
        return true;
    }
    // The address is one argument of xdg-open; no shell sees it.
    const char* opener = "xdg-open";
    std::string urlArg = url;
    char* argv[] = {const_cast<char*>(opener), urlArg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("OpenUrl: could not start xdg-open for " + url);
        return false;
    }
    // Reaped by a thread of its own, so no zombie is left and nobody waits for the browser.
    std::thread([pid] {
        // The pid was captured by value because OpenUrl has usually returned by now.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace kestrel
