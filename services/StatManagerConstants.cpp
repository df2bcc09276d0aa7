/*
 * Defines the build's identifier strings and assembles the list of default settings. AddDefaults
 * appends key and value pairs to a list its caller owns, taking plain numbers and texts from the
 * header and the ad unit ids from the TovikAppInfo strings. Those ids are copied when AddDefaults
 * runs, so a build that sets its own ids must do so before that call.
 */
#include "services/StatManagerConstants.h"

namespace TovikSDK {

// Placeholders until a build names its ad units.
std::string TovikAppInfo::banner = "kestrel-local-banner";
std::string TovikAppInfo::interstitial = "kestrel-local-interstitial";
std::string TovikAppInfo::rewarded = "kestrel-local-rewarded";
std::string TovikAppInfo::appopenad = "kestrel-local-appopen";
std::string TovikAppInfo::interstitial_phase = "kestrel-local-interstitial-phase";
std::string TovikAppInfo::ANDROID_GOOGLE_TEST_DEVICE_ID = "kestrel-test-device-a";
std::string TovikAppInfo::IOS_GOOGLE_TEST_DEVICE_ID = "kestrel-test-device-b";
std::string TovikAppInfo::StartSceneName = "LumoMyLevel";

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid. Read as an empty list, it makes ChooseByWeight return nothing, and the
// cross-promotion panel then disables itself.
const std::string& StatManagerConstants::RCVAL_NS_GAME_CROSS_PROMOTION_JSON_MULTI()
{
    // This build has no other game to promote: the list is set in remote configuration. A sample
    // entry here would send every start, headless ones too, to an address that does not exist.
    static const std::string value = R"({"Items":[]})";
    return value;
}

// Only appends: entries already in the list stay, and a second call on the same list adds all the
// pairs again.
void StatManagerConstants::AddDefaults(std::vector<std::pair<std::string, DefaultValue>>& d)
{
    d.emplace_back(RCKEY_NS_AD_INTERSTITIAL_FIRST_SHOW_SEC, RCVAL_NS_AD_INTERSTITIAL_FIRST_SHOW_SEC);
    d.emplace_back(RCKEY_NS_AD_INTERSTITIAL_NEXT_SHOW_SEC, RCVAL_NS_AD_INTERSTITIAL_NEXT_SHOW_SEC);
    d.emplace_back(RCKEY_NS_AD_INTERSTITIAL_ENABLED, RCVAL_NS_AD_INTERSTITIAL_ENABLED);
    d.emplace_back(RCKEY_NS_AD_BANNER_ENABLED, RCVAL_NS_AD_BANNER_ENABLED);
    d.emplace_back(RCKEY_NS_AD_REWARDED_ENABLED, RCVAL_NS_AD_REWARDED_ENABLED);
    d.emplace_back(RCKEY_NS_AD_APPOPENAD_ENABLED, RCVAL_NS_AD_APPOPENAD_ENABLED);
    // The explicit std::string picks the text side of DefaultValue; the plain int constants take
    // the number side.
    d.emplace_back(RCKEY_NS_AD_BANNER_SIZE, std::string(RCVAL_NS_AD_BANNER_SIZE));
    d.emplace_back(RCKEY_NS_AD_BANNER_POSITION, std::string(RCVAL_NS_AD_BANNER_POSITION));
    d.emplace_back(RCKEY_NS_AD_BANNER_ID, RCVAL_NS_AD_BANNER_ID());
    d.emplace_back(RCKEY_NS_AD_INTERSTITIAL_ID, RCVAL_NS_AD_INTERSTITIAL_ID());
    d.emplace_back(RCKEY_NS_AD_REWARDED_ID, RCVAL_NS_AD_REWARDED_ID());
    d.emplace_back(RCKEY_NS_RATE_APP_STARTED_NUM, RCVAL_NS_RATE_APP_STARTED_NUM);
    d.emplace_back(RCKEY_NS_RATE_NEXT_SHOW_SEC, RCVAL_NS_RATE_NEXT_SHOW_SEC);
    d.emplace_back(RCKEY_NS_GAME_MULTIGAME_SCENE, RCVAL_NS_GAME_MULTIGAME_SCENE);
    d.emplace_back(RCKEY_NS_AD_ADMANAGER_IMPL, std::string(RCVAL_NS_AD_ADMANAGER_IMPL));
    d.emplace_back(RCKEY_NS_GAME_SHOW_BANNER_PLACEHOLDER, RCVAL_NS_GAME_SHOW_BANNER_PLACEHOLDER);
    d.emplace_back(RCKEY_NS_AD_TAG_FOR_CHILDREN, RCVAL_NS_AD_TAG_FOR_CHILDREN);
    d.emplace_back(RCKEY_NS_GAME_CROSS_PROMOTION_JSON_MULTI, RCVAL_NS_GAME_CROSS_PROMOTION_JSON_MULTI());
    d.emplace_back(RCKEY_NS_IAA_HIGH_LEVEL, RCVAL_NS_IAA_HIGH_LEVEL);
    d.emplace_back(RCKEY_NS_IAA_HIGH_SESSION, RCVAL_NS_IAA_HIGH_SESSION);
    d.emplace_back(RCKEY_NS_IAA_HIGH_REWARD, RCVAL_NS_IAA_HIGH_REWARD);
    d.emplace_back(RCKEY_NS_IAA_HIGH_GAME, RCVAL_NS_IAA_HIGH_GAME);
    d.emplace_back(RCKEY_NS_IAA_HIGH_CLICK, RCVAL_NS_IAA_HIGH_CLICK);
}

}  // namespace TovikSDK
