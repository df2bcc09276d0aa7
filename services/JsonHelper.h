#pragma once
// Reads and writes JSON arrays wrapped in an object with the single member "Items", since the
// engine's JSON utility reads and writes only objects.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace TovikSDK {

class JsonHelper {
public:
    // T needs nlohmann from_json/to_json. A text that is not such an object gives an empty array.
    template <class T>
    static std::vector<T> FromJson(const std::string& json)
    {
        nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
        std::vector<T> items;
        if (!doc.is_object() || !doc.contains("Items") || !doc["Items"].is_array())
            return items;
        for (const auto& item : doc["Items"]) {
            try {
                items.push_back(item.get<T>());
            } catch (const nlohmann::json::exception&) {
                // an entry of the wrong shape is left out
            }
        }
        return items;
    }
    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false)
    {
        nlohmann::json doc = {{"Items", array}};
        // Texts that are not valid UTF-8 come out with U+FFFD in place of the bad bytes.
        constexpr auto replace = nlohmann::json::error_handler_t::replace;
        return prettyPrint ? doc.dump(4, ' ', false, replace) : doc.dump(-1, ' ', false, replace);
    }
};

}  // namespace TovikSDK
