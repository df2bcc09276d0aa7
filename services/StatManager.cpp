/*
 * Runs the start-up chain for analytics and remote values, and sends the game's events. MyStart
 * checks the dependencies, then InitializeFirebase switches collection on and starts a fetch;
 * FetchComplete activates fetched values before it counts the session and checks retention,
 * because the session threshold is a remote value. Counters, sent markers and the first-open time
 * are kept in preferences, so that a marked event is not sent again at a later app start. Event
 * sending and value reading go through the current engine's services, and do nothing or give an
 * empty text when these are absent.
 */
#include "services/StatManager.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "engine/platform/Platform.h"
#include "engine/text/UtcText.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "services/StatManagerConstants.h"

namespace TovikSDK {
namespace {

std::string FormatUtc(int64_t ms) { return kestrel::UtcText(ms, "%Y-%m-%d %H:%M:%S"); }

kestrel::sdk::Analytics* AnalyticsService()
{
    kestrel::Engine* engine = kestrel::Engine::CurrentOrNull();
    return engine ? engine->Service<kestrel::sdk::Analytics>() : nullptr;
}

void Send(const std::string& name, const std::vector<kestrel::sdk::AnalyticsParameter>& parameters = {})
{
    if (kestrel::sdk::Analytics* analytics = AnalyticsService())
        analytics->LogEvent(name, parameters);
}

// At least `digits` digits, zero-padded; a minus sign comes in front of them, not in their place.
std::string ZeroPadded(int value, int digits)
{
    // An int has at most ten digits and a sign, and the callers pad to 3 or 5, so 24 characters
    // hold it. With 3 digits, 7 gives 007, -7 gives -007 and 1234 stays 1234.
    char text[24];
    std::snprintf(text, sizeof text, "%.*d", digits, value);
    return text;
}

// A marker written once: an integer 1 under the key, saved at once.
void SetMarker(const std::string& key)
{
    kestrel::PrefsStore& prefs = kestrel::Engine::Current().prefs();
    prefs.SetInt(key, 1);
    prefs.Save();
}

constexpr int64_t SECONDS_PER_DAY = 24 * 60 * 60;

}  // namespace

kestrel::sdk::RemoteConfigService* StatManager::Service() const
{
    return engine().Service<kestrel::sdk::RemoteConfigService>();
}

const char* StatManager::DependencyStatusName(int status)
{
    switch (status) {
    case 0: return "Available";
    case 1: return "UnavailableDisabled";
    case 2: return "UnavailableInvalid";
    case 3: return "UnavailableMissing";
    case 4: return "UnavailablePermission";
    case 5: return "UnavailableUpdaterequired";
    case 6: return "UnavailableUpdating";
    default: return "UnavailableOther";
    }
}

void StatManager::MyStart()
{
    kestrel::sdk::RemoteConfigService* service = Service();
    if (!service) {
        dependencyStatus = 7;
        // Set on failure too: the flag says the check is over, and firebaseSupported says whether
        // it succeeded. No fetch follows here, so neither the session count nor retention is
        // touched.
        firebaseInitialized = true;
        firebaseSupported = false;
        kestrel::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(7));
        return;
    }
    // The completion may come after this object is destroyed, so it captures a Ref and looks the
    // object up again instead of keeping a bare pointer.
    kestrel::Ref<StatManager> self(this);
    service->CheckAndFixDependencies([self](int status) {
        StatManager* me = self.Get();
        if (!me)
            return;
        me->dependencyStatus = status;
        if (status != 0) {
            me->firebaseInitialized = true;
            me->firebaseSupported = false;
            kestrel::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + DependencyStatusName(status));
            return;
        }
        me->InitializeFirebase();
        me->firebaseSupported = true;
    });
}

void StatManager::InitializeFirebase()
{
    kestrel::Log::Info("Enabling data collection.");
    if (!firstInstallVer())
        SetFirstInstallVer(kestrel::Platform::AppVersion());
    if (kestrel::sdk::Analytics* analytics = AnalyticsService())
        analytics->SetAnalyticsCollectionEnabled(true);
    if (auto* service = Service())
        service->SetDefaults({});   // the reference defaults are not installed
    firebaseInitialized = true;
    FetchDataAsync();
}

void StatManager::FetchDataAsync()
{
    kestrel::sdk::RemoteConfigService* service = Service();
    if (!service)
        return;
    kestrel::Ref<StatManager> self(this);
    service->Fetch(0, [self](const kestrel::sdk::FetchResult& result) {
        if (StatManager* me = self.Get())
            me->FetchComplete(result);
    });
}

void StatManager::FetchComplete(const kestrel::sdk::FetchResult& fetchTask)
{
    using kestrel::sdk::FailureReason;
    using kestrel::sdk::FetchStatus;
    // Two reports are looked at: the task's own outcome here, then the service's record of its
    // last fetch. A cancelled or failed task is only logged and still goes on to the second.
    if (fetchTask.cancelled) {
        kestrel::Log::Info("Fetch canceled.");
    } else if (fetchTask.faulted) {
        kestrel::Log::Info("Fetch encountered an error.");
    } else {
        kestrel::Log::Info("Fetch completed successfully!");
        remoteFetched = true;
    }
    if (kestrel::sdk::RemoteConfigService* service = Service()) {
        kestrel::sdk::LastFetchInfo info = service->Info();
        switch (info.status) {
        case FetchStatus::Success:
            // Must stay ahead of AddSession below, which compares the new count with a remote
            // threshold.
            service->Activate();
            kestrel::Log::Info("Remote data loaded and ready (last fetch time " + FormatUtc(info.fetchTimeMs) + ").");
            remoteFetched = true;
            break;
        case FetchStatus::Failure:
            if (info.reason == FailureReason::Throttled)
                kestrel::Log::Info("Fetch throttled until " + FormatUtc(info.throttledEndTimeMs));
            else if (info.reason == FailureReason::Error)
                kestrel::Log::Info("Fetch failed for unknown reason");
            break;
        case FetchStatus::Pending:
            kestrel::Log::Info("Latest Fetch call still pending.");
            break;
        }
    }
    // Reached on every outcome, a failed fetch included. Each completion counts one session, so a
    // second FetchDataAsync in the same run would raise sessionCount again.
    AddSession();
    CheckRetention();
}

std::string StatManager::GetValueStr(const std::string& key)
{
    kestrel::Engine* engine = kestrel::Engine::CurrentOrNull();
    auto* values = engine ? engine->Service<kestrel::sdk::RemoteValueSource>() : nullptr;
    return values ? values->GetValue(key) : std::string();
}

bool StatManager::GetValueBoolean(const std::string& key) { return GetValueStr(key) == "1"; }
// Numbers are read as the device writes them: a decimal comma on a device whose language uses one.
int StatManager::GetValueInt(const std::string& key)
{
    // A text that does not parse reads as 0, which callers cannot tell from a configured 0.
    return kestrel::DeviceNumberFormat::Of(kestrel::Engine::CurrentOrNull()).ParseInt(GetValueStr(key)).value_or(0);
}

float StatManager::GetValueFloat(const std::string& key)
{
    return kestrel::DeviceNumberFormat::Of(kestrel::Engine::CurrentOrNull()).ParseFloat(GetValueStr(key)).value_or(0.0f);
}

// AddSession and AddGameCount raise these same keys through AddToCounter, so a renamed key must
// change in both places.
int StatManager::sessionCount() const { return engine().prefs().GetInt("sessionCount", 0); }
void StatManager::SetSessionCount(int v) { auto& p = engine().prefs(); p.SetInt("sessionCount", v); p.Save(); }
int StatManager::gameCount() const { return engine().prefs().GetInt("gameCount", 0); }
void StatManager::SetGameCount(int v) { auto& p = engine().prefs(); p.SetInt("gameCount", v); p.Save(); }

std::optional<std::string> StatManager::firstInstallVer() const
{
    auto& p = engine().prefs();
    // HasKey tells a missing version from a stored empty one; InitializeFirebase tests only
    // whether the optional is filled, so a stored empty version is not overwritten.
    if (!p.HasKey("firstInstallVer"))
        return std::nullopt;
    return p.GetString("firstInstallVer");
}

void StatManager::SetFirstInstallVer(const std::string& v)
{
    auto& p = engine().prefs();
    p.SetString("firstInstallVer", v);
    p.Save();
}

}  // namespace TovikSDK

namespace TovikSDK {

using C = StatManagerConstants;
using kestrel::sdk::Analytics;

void StatManager::LogSimpleEvent(const std::string& s)
{
    kestrel::Log::Info("LogSimpleEvent " + s);
    Send(s);
}

// The key names only the log line; the parameter is always the standard item id.
void StatManager::LogNormalEvent(const std::string& events, const std::string& key, const std::string& val)
{
    kestrel::Log::Info("LogSimpleEvent " + events + " key=" + key + ", val=" + val);
    Send(events, {{Analytics::PARAMETER_ITEM_ID, val}});
}

void StatManager::LogSelectLevel(const std::string& game_id, int level)
{
    Send(C::EVENT_NS_GAME_START_LEVEL, {{Analytics::PARAMETER_LEVEL, game_id + ZeroPadded(level, 3)}});
    kestrel::PrefsStore& prefs = kestrel::Engine::Current().prefs();
    const std::string highLevelSent = std::string(C::EVENT_NS_IAA_HIGH_LEVEL) + "Sent";
    // With a threshold of 10, level 9 sends nothing, the first start at level 10 or above sends
    // the event, and the marker then holds back later ones.
    if (level >= GetValueInt(C::RCKEY_NS_IAA_HIGH_LEVEL) && !prefs.HasKey(highLevelSent)) {
        LogSimpleEvent(C::EVENT_NS_IAA_HIGH_LEVEL);
        SetMarker(highLevelSent);
    }
    const std::string gameKey = std::string(C::EVENT_NS_IAA_HIGH_GAME) + "_" + game_id;
    if (!prefs.HasKey(gameKey)) {
        // Marked per game id, so replaying a game does not raise gameCount. The marker is saved
        // first: an interruption between the two steps loses one count instead of counting the
        // game twice.
        SetMarker(gameKey);
        AddGameCount();
    }
}

// The start event pads the level to three digits, the end event to five.
void StatManager::LogFinishLevel(const std::string& game_id, int level, bool isWin, int trialNumber)
{
    // Level 7 of game ab becomes ab00007 here against ab007 in the start event, so the two texts
    // do not match as they stand. Success goes out as the text 1 or 0.
    Send(C::EVENT_NS_GAME_END_LEVEL, {{Analytics::PARAMETER_LEVEL, game_id + ZeroPadded(level, 5)},
                                      {Analytics::PARAMETER_SUCCESS, isWin ? "1" : "0"},
                                      {Analytics::PARAMETER_VALUE, std::to_string(trialNumber)}});
}

void StatManager::LogFinishLevel(const std::string& game_id, int level, bool isWin)
{
    Send(C::EVENT_NS_GAME_END_LEVEL, {{Analytics::PARAMETER_LEVEL, game_id + ZeroPadded(level, 5)},
                                      {Analytics::PARAMETER_SUCCESS, isWin ? "1" : "0"}});
}

int StatManager::AddToCounter(const std::string& key, const std::string& thresholdKey, const std::string& event)
{
    kestrel::PrefsStore& prefs = kestrel::Engine::Current().prefs();
    prefs.SetInt(key, prefs.GetInt(key, 0) + 1);
    prefs.Save();
    // With a threshold of 5, the fifth call sends the event and the sixth does not.
    const int count = prefs.GetInt(key, 0);
    // Equality, not "at least": a threshold of 0, or one lowered below the count, never fires.
    if (count == GetValueInt(thresholdKey))
        LogSimpleEvent(event);
    return count;
}

void StatManager::AddGameCount() { AddToCounter("gameCount", C::RCKEY_NS_IAA_HIGH_GAME, C::EVENT_NS_IAA_HIGH_GAME); }

void StatManager::AddSession()
{
    const int count = AddToCounter("sessionCount", C::RCKEY_NS_IAA_HIGH_SESSION, C::EVENT_NS_IAA_HIGH_SESSION);
    if (count == GetValueInt(C::RCKEY_NS_IAA_HIGH_SESSION))
        SetMarker(std::string(C::EVENT_NS_IAA_HIGH_SESSION) + "Sent");
}

void StatManager::CheckRetention()
{
    kestrel::PrefsStore& prefs = engine().prefs();
    const int64_t now = engine().clock().NowMs() / 1000;
    // On the very first run this value stays, giving 0 days and no event.
    int64_t firstOpen = now;
    if (prefs.HasKey("FirstOpen")) {
        const std::string stored = prefs.GetString("FirstOpen");
        std::optional<int64_t> parsed = ParseDeviceDateTime(stored);
        if (!parsed) {
            kestrel::Log::Warning("StatManager: the stored FirstOpen '" + stored +
                                  "' is not a date and time; no retention event this time, the text is kept");
            return;
        }
        firstOpen = *parsed;
    } else {
        prefs.SetString("FirstOpen", FormatDeviceDateTime(now));
        prefs.Save();
    }
    // 169200 seconds, or 47 hours, give 1; 172800 give 2. A clock set back by less than a day
    // gives 0 and by more a negative number, and neither matches an event.
    const int64_t days = (now - firstOpen) / SECONDS_PER_DAY;   // whole days, fraction dropped
    // Exact days only: an app opened on day 2 and next on day 4 sends no 3-day event, and a missed
    // day is not made up later.
    const char* event = days == 7 ? C::EVENT_NS_IAA_RET_7D
                      : days == 3 ? C::EVENT_NS_IAA_RET_3D
                      : days == 1 ? C::EVENT_NS_IAA_RET_1D
                                  : nullptr;
    // The event name itself is the marker key, so several sessions on the same day send it once.
    if (!event || prefs.HasKey(event))
        return;
    LogSimpleEvent(event);
    SetMarker(event);
}

// FirstOpen is written and read through the device's format object, the one the numbers use.
std::string StatManager::FormatDeviceDateTime(int64_t utcSeconds)
{
    return kestrel::DeviceNumberFormat::Of(kestrel::Engine::CurrentOrNull()).FormatDateTime(utcSeconds);
}

// CheckRetention relies on an empty result for text that cannot be read, and then stops before any
// day is computed.
std::optional<int64_t> StatManager::ParseDeviceDateTime(const std::string& text)
{
    return kestrel::DeviceNumberFormat::Of(kestrel::Engine::CurrentOrNull()).ParseDateTime(text);
}

}  // namespace TovikSDK
