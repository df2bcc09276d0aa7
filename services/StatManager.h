#pragma once
// The service layer's gateway to remote configuration (and analytics): starts the service once per
// app start, fetches and activates fresh values, and answers typed reads by key for the whole game.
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

    // Reads of remote values; usable at any time, also before start-up has ended.
    static std::string GetValueStr(const std::string& key);
    static bool GetValueBoolean(const std::string& key);
    static int GetValueInt(const std::string& key);
    static float GetValueFloat(const std::string& key);
    // The parsing rules of the reads, on a text.
    static bool ParseBoolean(const std::string& text);
    static int ParseInt(const std::string& text);
    static float ParseFloat(const std::string& text);

    int sessionCount() const;
    void SetSessionCount(int v);
    int gameCount() const;
    void SetGameCount(int v);
    std::optional<std::string> firstInstallVer() const;
    void SetFirstInstallVer(const std::string& v);

    // Analytics; filled in by the analytics service.
    void AddSession() {}
    void CheckRetention() {}
    static void LogSelectLevel(const std::string& game_id, int level) {}
    static void LogFinishLevel(const std::string& game_id, int level, bool isWin, int trialNumber) {}
    static void LogFinishLevel(const std::string& game_id, int level, bool isWin) {}
    static void LogNormalEvent(const std::string& events, const std::string& key, const std::string& val) {}

    static const char* DependencyStatusName(int status);

private:
    kestrel::sdk::RemoteConfigService* Service() const;
};

}  // namespace TovikSDK
