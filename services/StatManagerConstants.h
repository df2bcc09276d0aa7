/*
 * Ties the texts shared with remote configuration and analytics to names the code can use. An
 * RCKEY_ constant is the key to read, its RCVAL_ partner the value to assume by default, and an
 * EVENT_ constant the name of an analytics event. AddDefaults joins keys and values into one list,
 * while reads go through StatManager by key. The ad unit ids come from TovikAppInfo, whose strings
 * can be changed while the program runs.
 */
#pragma once
// Remote configuration keys of the service layer with their reference defaults, and the analytics
// event names. No behaviour of its own.
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"

namespace TovikSDK {

// The per-build identifiers: ad unit ids, test devices and the game scene the splash opens.
struct TovikAppInfo {
    // These are ordinary mutable strings, defined in the .cpp file, so they cannot serve as
    // compile-time constants. Code that runs during static initialisation elsewhere must not rely
    // on them being set yet.
    static std::string ANDROID_GOOGLE_TEST_DEVICE_ID;
    static std::string IOS_GOOGLE_TEST_DEVICE_ID;
    static std::string interstitial_phase;   // a second interstitial unit; nothing reads it
    static std::string StartSceneName;
    static std::string banner;
    static std::string interstitial;
    static std::string rewarded;
    static std::string appopenad;
};

// The keys, values and functions declared here are all static, so they are used through the class
// name and need no instance.
class StatManagerConstants : public kestrel::Behaviour<StatManagerConstants> {
public:
    // The quoted text is what has to match the remote entry, not the constant's name. Changing the
    // text here alone makes reads look for a different key, and values set under the old one no
    // longer reach the game.
    static constexpr const char* RCKEY_NS_AD_INTERSTITIAL_FIRST_SHOW_SEC = "ns_ad_interstitial_first_show_sec";
    static constexpr const char* RCKEY_NS_AD_INTERSTITIAL_NEXT_SHOW_SEC = "ns_ad_interstitial_next_show_sec";
    static constexpr const char* RCKEY_NS_AD_INTERSTITIAL_ENABLED = "ns_ad_interstitial_enabled";
    static constexpr const char* RCKEY_NS_AD_BANNER_ENABLED = "ns_ad_banner_enabled";
    static constexpr const char* RCKEY_NS_AD_REWARDED_ENABLED = "ns_ad_rewarded_enabled";
    static constexpr const char* RCKEY_NS_AD_APPOPENAD_ENABLED = "ns_ad_appopenad_enabled";
    static constexpr const char* RCKEY_NS_AD_BANNER_SIZE = "ns_ad_banner_size";
    static constexpr const char* RCKEY_NS_AD_BANNER_POSITION = "ns_ad_banner_position";
    static constexpr const char* RCKEY_NS_AD_ADMANAGER_IMPL = "ns_ad_admanager_impl";
    static constexpr const char* RCKEY_NS_AD_TAG_FOR_CHILDREN = "ns_ad_tag_for_children";
    static constexpr const char* RCKEY_NS_AD_BANNER_ID = "ns_ad_banner_id";
    static constexpr const char* RCKEY_NS_AD_INTERSTITIAL_ID = "ns_ad_interstitial_id";
    static constexpr const char* RCKEY_NS_AD_REWARDED_ID = "ns_ad_rewarded_id";
    static constexpr const char* RCKEY_NS_AD_APPOPENAD_ID = "ns_ad_appopenad_id";
    // The text ends in "number" although the constant ends in NUM, so copy the text, not the name,
    // when setting up the remote entry.
    static constexpr const char* RCKEY_NS_RATE_APP_STARTED_NUM = "ns_rate_app_started_number";
    static constexpr const char* RCKEY_NS_RATE_NEXT_SHOW_SEC = "ns_rate_next_show_sec";
    static constexpr const char* RCKEY_NS_GAME_MULTIGAME_SCENE = "ns_game_multigame_scene";
    static constexpr const char* RCKEY_NS_GAME_SHOW_BANNER_PLACEHOLDER = "ns_game_show_banner_placeholder";
    static constexpr const char* RCKEY_NS_GAME_CROSS_PROMOTION_JSON_MULTI = "ns_game_cross_promotion_json_multi";
    static constexpr const char* RCKEY_NS_IAA_HIGH_LEVEL = "ns_iaa_high_level";
    static constexpr const char* RCKEY_NS_IAA_HIGH_SESSION = "ns_iaa_high_session";
    static constexpr const char* RCKEY_NS_IAA_HIGH_REWARD = "ns_iaa_high_reward";
    static constexpr const char* RCKEY_NS_IAA_HIGH_GAME = "ns_iaa_high_game";
    static constexpr const char* RCKEY_NS_IAA_HIGH_CLICK = "ns_iaa_high_click";

    static constexpr int RCVAL_NS_AD_INTERSTITIAL_FIRST_SHOW_SEC = 0;
    // A default does not replace a malformed value. If the remote text for this key were "abc",
    // StatManager::GetValueInt would give 0, not 15.
    static constexpr int RCVAL_NS_AD_INTERSTITIAL_NEXT_SHOW_SEC = 15;
    // Switches are kept as the numbers 1 and 0 because StatManager::GetValueBoolean takes only the
    // text "1" as true. A switch set to "true" would read as off.
    static constexpr int RCVAL_NS_AD_INTERSTITIAL_ENABLED = 1;
    static constexpr int RCVAL_NS_AD_BANNER_ENABLED = 1;
    static constexpr int RCVAL_NS_AD_REWARDED_ENABLED = 1;
    static constexpr int RCVAL_NS_AD_APPOPENAD_ENABLED = 1;
    static constexpr const char* RCVAL_NS_AD_BANNER_SIZE = "smart_banner";
    static constexpr const char* RCVAL_NS_AD_BANNER_POSITION = "bottom";
    static constexpr const char* RCVAL_NS_AD_ADMANAGER_IMPL = "google_basic";
    static constexpr int RCVAL_NS_AD_TAG_FOR_CHILDREN = 0;
    // The id defaults are functions because they return the TovikAppInfo strings by reference: a
    // caller sees the value current at the time it reads, not one fixed at compile time.
    static const std::string& RCVAL_NS_AD_BANNER_ID() { return TovikAppInfo::banner; }
    static const std::string& RCVAL_NS_AD_INTERSTITIAL_ID() { return TovikAppInfo::interstitial; }
    static const std::string& RCVAL_NS_AD_REWARDED_ID() { return TovikAppInfo::rewarded; }
    static const std::string& RCVAL_NS_AD_APPOPENAD_ID() { return TovikAppInfo::appopenad; }
    static constexpr int RCVAL_NS_RATE_APP_STARTED_NUM = 5;
    static constexpr int RCVAL_NS_RATE_NEXT_SHOW_SEC = 0;
    static constexpr int RCVAL_NS_GAME_MULTIGAME_SCENE = 1;
    static constexpr int RCVAL_NS_GAME_SHOW_BANNER_PLACEHOLDER = 1;
    static const std::string& RCVAL_NS_GAME_CROSS_PROMOTION_JSON_MULTI();
    // StatManager::AddToCounter compares a count with its threshold for equality, not for having
    // reached it. With a threshold of 3, the third step sends the event and the fourth does not.
    // If the threshold is lowered to 3 when the count is already 5, further steps move away from
    // it and send nothing.
    static constexpr int RCVAL_NS_IAA_HIGH_LEVEL = 10;
    static constexpr int RCVAL_NS_IAA_HIGH_SESSION = 7;
    static constexpr int RCVAL_NS_IAA_HIGH_REWARD = 3;
    static constexpr int RCVAL_NS_IAA_HIGH_GAME = 3;
    static constexpr int RCVAL_NS_IAA_HIGH_CLICK = 5;

    static constexpr const char* EVENT_NS_AD_CLICK = "ns_ad_click";
    static constexpr const char* EVENT_NS_AD_SHOW_REWARDED = "ns_ad_show_rewarded";
    static constexpr const char* EVENT_NS_AD_EARN_REWARDED = "ns_ad_earn_rewarded";
    static constexpr const char* EVENT_NS_GAME_START_LEVEL = "ns_game_start_level";
    static constexpr const char* EVENT_NS_GAME_END_LEVEL = "ns_game_end_level";
    static constexpr const char* EVENT_NS_GAME_UNLOCK_ITEM = "ns_game_unlock_item";
    static constexpr const char* EVENT_NS_CONFIG_SUCCESS = "ns_config_success";
    static constexpr const char* EVENT_NS_CONFIG_FAILED = "ns_config_failed";
    // The five IAA_HIGH events have the same texts as the RCKEY_NS_IAA_HIGH_ threshold keys. They
    // are separate constants for separate services, so renaming an event does not rename its
    // threshold.
    static constexpr const char* EVENT_NS_IAA_HIGH_LEVEL = "ns_iaa_high_level";
    static constexpr const char* EVENT_NS_IAA_HIGH_SESSION = "ns_iaa_high_session";
    static constexpr const char* EVENT_NS_IAA_HIGH_CLICK = "ns_iaa_high_click";
    static constexpr const char* EVENT_NS_IAA_HIGH_REWARD = "ns_iaa_high_reward";
    static constexpr const char* EVENT_NS_IAA_HIGH_GAME = "ns_iaa_high_game";
    static constexpr const char* EVENT_NS_IAA_RET_1D = "ns_iaa_ret_1d";
    static constexpr const char* EVENT_NS_IAA_RET_3D = "ns_iaa_ret_3d";
    static constexpr const char* EVENT_NS_IAA_RET_7D = "ns_iaa_ret_7d";
    // Named for the record; nothing sends them.
    static constexpr const char* EVENT_NS_GAME_OPEN_NEW_GAME = "ns_game_open_new_game";
    static constexpr const char* EVENT_AD_PROMPT = "ad_prompt";
    static constexpr const char* EVENT_SPEND_REWARD_ITEM = "spend_reward_item";

    using DefaultValue = std::variant<int, std::string>;
    // Adds the 23 reference defaults in their fixed order.
    static void AddDefaults(std::vector<std::pair<std::string, DefaultValue>>& defaults);
};

}  // namespace TovikSDK
