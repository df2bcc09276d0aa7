// The cross-promotion list as the remote configuration holds it: an object whose "Items" array
// holds entries of six text members. Any text gives a list (entries of the wrong shape left out)
// that is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/JsonHelper.h"

namespace {

struct Entry {
    std::string gameName, videoName, videoUrl, clickUrl, identifier, weight;
    bool operator==(const Entry&) const = default;
};

void from_json(const nlohmann::json& j, Entry& e)
{
    j.at("gameName").get_to(e.gameName);
    j.at("videoName").get_to(e.videoName);
    j.at("videoUrl").get_to(e.videoUrl);
    j.at("clickUrl").get_to(e.clickUrl);
    j.at("identifier").get_to(e.identifier);
    j.at("weight").get_to(e.weight);
}

void to_json(nlohmann::json& j, const Entry& e)
{
    j = {{"gameName", e.gameName}, {"videoName", e.videoName}, {"videoUrl", e.videoUrl}, {"clickUrl", e.clickUrl},
        {"identifier", e.identifier}, {"weight", e.weight}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Entry> entries = TovikSDK::JsonHelper::FromJson<Entry>(text);
    std::string written;
    try {
        written = TovikSDK::JsonHelper::ToJson(entries);
    } catch (const nlohmann::json::type_error&) {
        return 0;  // a text that is not UTF-8 is read but cannot be written back as JSON
    }
    if (TovikSDK::JsonHelper::FromJson<Entry>(written) != entries)
        std::abort();
    return 0;
}
