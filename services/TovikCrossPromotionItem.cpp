#include "services/TovikCrossPromotionItem.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "engine/platform/Platform.h"
#include "services/JsonHelper.h"

namespace TovikSDK {

namespace {
std::string TextMember(const nlohmann::json& j, const char* name)
{
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void from_json(const nlohmann::json& j, TovikCrossPromotionItem& item)
{
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "an entry must be an object", &j);
    item.gameName = TextMember(j, "gameName");
    item.videoUrl = TextMember(j, "videoUrl");
    item.clickUrl = TextMember(j, "clickUrl");
    item.identifier = TextMember(j, "identifier");
    item.weight = TextMember(j, "weight");
}

void to_json(nlohmann::json& j, const TovikCrossPromotionItem& item)
{
    j = {{"gameName", item.gameName}, {"videoUrl", item.videoUrl}, {"clickUrl", item.clickUrl},
         {"identifier", item.identifier}, {"weight", item.weight}};
}

std::optional<TovikCrossPromotionItem> TovikCrossPromotionItem::ChooseByWeight(
    const std::vector<TovikCrossPromotionItem>& items, const std::string& ownIdentifier,
    const std::function<int64_t(int64_t total)>& drawR)
{
    if (items.empty())
        return std::nullopt;
    // The sum is kept in 64 bits so that large weights cannot wrap it.
    // Weights are read as the remote whole numbers are: in the device's number format.
    const kestrel::DeviceNumberFormat& format = kestrel::DeviceNumberFormat::Of(kestrel::Engine::CurrentOrNull());
    std::vector<std::optional<int>> weights;
    int64_t total = 0;
    for (const auto& item : items) {
        std::optional<int> w = format.ParseInt(item.weight);
        if (item.identifier == ownIdentifier)
            w.reset();
        weights.push_back(w);
        if (w)
            total += *w;
    }
    // Negative weights can bring the sum to or below 0: no range to draw from, so no choice.
    if (total <= 0)
        return std::nullopt;
    const int64_t r = drawR(total);
    // The first eligible entry whose running sum is at least r.
    int64_t running = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!weights[i])
            continue;
        running += *weights[i];
        if (running >= r)
            return items[i];
    }
    return std::nullopt;
}

std::optional<TovikCrossPromotionItem> TovikCrossPromotionItem::CreateFromJSON(const std::string& jsonArrayString)
{
    const auto items = JsonHelper::FromJson<TovikCrossPromotionItem>(jsonArrayString);
    kestrel::Random& random = kestrel::Engine::Current().random();
    return ChooseByWeight(items, kestrel::Platform::AppIdentifier(), [&random](int64_t total) -> int64_t {
        if (total <= INT_MAX)
            return random.Range(0, int(total));
        return std::min<int64_t>(total - 1, int64_t(double(random.Value()) * double(total)));
    });
}

}  // namespace TovikSDK
