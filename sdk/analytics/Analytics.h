#pragma once
// Stand-in for the analytics service: named events with text parameters. Collection is on until
// switched off; while it is off, events are dropped. Sending never reports a failure.
#include <string>
#include <utility>
#include <vector>

namespace kestrel::sdk {

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

class Analytics {
public:
    // The service's standard parameter names.
    static constexpr const char* PARAMETER_ITEM_ID = "item_id";
    static constexpr const char* PARAMETER_LEVEL = "level";
    static constexpr const char* PARAMETER_SUCCESS = "success";
    static constexpr const char* PARAMETER_VALUE = "value";

    virtual ~Analytics() = default;

    void SetAnalyticsCollectionEnabled(bool enabled) { collecting = enabled; }
    bool CollectionEnabled() const { return collecting; }

    void LogEvent(const std::string& name) { LogEvent(name, std::vector<AnalyticsParameter>{}); }
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value)
    {
        LogEvent(name, std::vector<AnalyticsParameter>{{parameter, value}});
    }
    // The parameters keep the order they were given in.
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters)
    {
        if (collecting)
            Record(name, parameters);
    }

protected:
    virtual void Record(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

private:
    bool collecting = true;
};

// Keeps the events in memory, in order: for tests and for runs without a data folder.
class RecordedAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
        // "name" or "name item_id=7 level=007": compact for test expectations.
        std::string Text() const
        {
            std::string t = name;
            for (const auto& p : parameters)
                t += " " + p.name + "=" + p.value;
            return t;
        }
    };
    std::vector<Event> events;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : events)
            names.push_back(e.name);
        return names;
    }

protected:
    void Record(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override
    {
        events.push_back({name, parameters});
    }
};

}  // namespace kestrel::sdk
