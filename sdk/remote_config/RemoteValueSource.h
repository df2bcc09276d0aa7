#pragma once
// What readers of remote configuration need: the current text of a key ("" when it has none).
#include <map>
#include <string>

namespace kestrel::sdk {

class RemoteValueSource {
public:
    virtual ~RemoteValueSource() = default;
    virtual std::string GetValue(const std::string& key) const = 0;
};

// A fixed set of values, for tests and tools.
class FixedRemoteValues : public RemoteValueSource {
public:
    std::map<std::string, std::string> values;
    std::string GetValue(const std::string& key) const override
    {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

}  // namespace kestrel::sdk
