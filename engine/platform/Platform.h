#pragma once
// App facts and the places the app keeps its files: version and identifier, the development-build
// flag, packaged text resources, the persistent data folder, and opening an address with the system.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class Platform {
public:
    static std::string AppVersion();
    static std::string AppIdentifier();
    static bool IsDevelopmentBuild();
    // A packaged text resource by name ("BuildTime"), or none.
    static std::optional<std::string> TextResource(const std::string& name);
    // Packages a text resource under that name in place of the built one; none removes it. For
    // tests and tools that need an app without (or with another) resource.
    static void SetTextResource(const std::string& name, std::optional<std::string> text);
    // Whether the app keeps running while it is in the background. A desktop window and a headless
    // run never pause, so this is only remembered.
    static bool RunInBackground();
    static void SetRunInBackground(bool run);

    // The persistent data folder; created on first use. Default $XDG_DATA_HOME/kestrel, else
    // ~/.local/share/kestrel.
    static const std::filesystem::path& DataFolder();
    static void SetDataFolder(const std::filesystem::path& folder);
    static std::filesystem::path DefaultDataFolder();

    // The folder holding the running binary, for finding shipped assets beside it.
    static std::filesystem::path ExecutableFolder();
    // A shipped asset by file name: beside the binary, in the source tree, in the install location.
    static std::optional<std::filesystem::path> FindAsset(const std::string& fileName);

    // Opens an http(s) address in the system's browser without a shell. False when the address is
    // not http(s) or no opener could be started. Every address accepted is recorded; it is handed to
    // the system only where launching is on (the window), so headless runs and tests launch nothing.
    static bool OpenUrl(const std::string& url);
    static void SetLaunchUrls(bool launch);
    // The addresses accepted by OpenUrl in this process, in order.
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();
};

}  // namespace kestrel
