#pragma once
// One entry of the cross-promotion list (another game of the maker's), and the weighted choice of
// the entry to show.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace TovikSDK {

struct TovikCrossPromotionItem {
    std::string gameName;
    std::string videoUrl;
    std::string clickUrl;
    std::string identifier;
    std::string weight;   // a whole number written as text

    // Chooses an entry of the list text ({"Items": [...]}) by weight with the engine's random
    // source; none when the list has no eligible entry.
    static std::optional<TovikCrossPromotionItem> CreateFromJSON(const std::string& jsonArrayString);

    // The choice itself. An entry is eligible when its weight is a 32-bit whole number and its
    // identifier is not the running app's. drawR(total) gives r, from 0 to total - 1.
    static std::optional<TovikCrossPromotionItem> ChooseByWeight(const std::vector<TovikCrossPromotionItem>& items,
                                                                 const std::string& ownIdentifier,
                                                                 const std::function<int64_t(int64_t total)>& drawR);
};

// Members that are missing or not texts read as empty texts; other members are ignored.
void from_json(const nlohmann::json& j, TovikCrossPromotionItem& item);
void to_json(nlohmann::json& j, const TovikCrossPromotionItem& item);

}  // namespace TovikSDK
