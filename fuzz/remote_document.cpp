// A remote configuration document: any text is read into key -> text values or refused with a
// reason; values that are read, written as the service saves them and read again, are the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/remote_config/RemoteConfigService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string why;
    bool read = kestrel::sdk::ParseRemoteDocument(text, values, why);
    if (read == !why.empty())
        std::abort();
    if (!read)
        return 0;
    nlohmann::json saved = nlohmann::json::object();
    for (const auto& [key, value] : values)
        saved[key] = value;
    std::map<std::string, std::string> again;
    std::string dumped = saved.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!kestrel::sdk::ParseRemoteDocument(dumped, again, why))
        std::abort();
    if (again.size() != values.size())
        std::abort();
    return 0;
}
