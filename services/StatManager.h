#pragma once
// The service layer's gateway to remote configuration (and analytics): starts the service once per
// app start, fetches and activates fresh values, and answers typed reads by key for the whole game.
#include <cstdint>
#include <optional>
#include <string>

#include "services/SceneSingleton.h"

namespace kestrel::sdk {
class RemoteConfigService;
struct FetchResult;
}

namespace TovikSDK {

class StatManager : public kestrel::Behaviour<StatManager, SceneSingleton<StatManager>> {
public:
    static constexpr const char* TYPE_NAME = "StatManager";

    bool firebaseInitialized = false;
    bool firebaseSupported = true;
    bool remoteFetched = false;
    int dependencyStatus = 7;

    void MyStart();
    void InitializeFirebase();
    void FetchDataAsync();
    void FetchComplete(const kestrel::sdk::FetchResult& fetchTask);

    // Reads of remote values; usable at any time, also before start-up has ended. Only the text "1"
    // is true; numbers are parsed in the device's number format, and a text that does not parse
    // reads as 0.
    static std::string GetValueStr(const std::string& key);
    static bool GetValueBoolean(const std::string& key);
    static int GetValueInt(const std::string& key);
    static float GetValueFloat(const std::string& key);

    int sessionCount() const;
    void SetSessionCount(int v);
    int gameCount() const;
    void SetGameCount(int v);
    std::optional<std::string> firstInstallVer() const;
    void SetFirstInstallVer(const std::string& v);

    // Analytics. The senders are class-level: they reach the engine's analytics service and store,
    // so callers need no instance.
    static void LogSimpleEvent(const std::string& s);
    static void LogNormalEvent(const std::string& events, const std::string& key, const std::string& val);
    static void LogSelectLevel(const std::string& game_id, int level);
    static void LogFinishLevel(const std::string& game_id, int level, bool isWin, int trialNumber);
    static void LogFinishLevel(const std::string& game_id, int level, bool isWin);
    // Counters that send their event when the stored count equals its remote threshold.
    static void AddGameCount();
    // Adds one to the stored integer under key (saved at once) and sends event when the new count
    // equals the remote thresholdKey. Returns the new count. The ads counters use it too.
    static int AddToCounter(const std::string& key, const std::string& thresholdKey, const std::string& event);
    void AddSession();
    void CheckRetention();
    // FirstOpen's text: the device's general date and time, in universal time; none when the text
    // does not read back as one.
    static std::string FormatDeviceDateTime(int64_t utcSeconds);
    static std::optional<int64_t> ParseDeviceDateTime(const std::string& text);

    static const char* DependencyStatusName(int status);

private:
    kestrel::sdk::RemoteConfigService* Service() const;
};

}  // namespace TovikSDK
