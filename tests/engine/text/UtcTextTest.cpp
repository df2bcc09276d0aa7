// UTC time text: the formats the stamps are written in, across second, day, leap-day and epoch
// boundaries, and the milliseconds conversion that strftime lacks.
#include "engine/text/UtcText.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

constexpr const char* LOG_FORMAT = "%Y-%m-%dT%H:%M:%SZ";          // the log file's line stamp
constexpr const char* RECEIVED_FORMAT = "%Y-%m-%dT%H:%M:%S.%LZ";  // the results server's receivedAt
constexpr const char* MOVED_FORMAT = "%Y%m%dT%H%M%SZ";            // a moved-aside store's name
constexpr const char* FETCH_FORMAT = "%Y-%m-%d %H:%M:%S";          // remote-value fetch times in the log

TEST(UtcText, WritesEachStampFormatAcrossSecondDayAndEpochBoundaries)
{
    struct Case {
        int64_t epochMilliseconds;
        const char* format;
        const char* text;
    };
    for (const Case& c : {Case{0, RECEIVED_FORMAT, "1970-01-01T00:00:00.000Z"},
                          {999, RECEIVED_FORMAT, "1970-01-01T00:00:00.999Z"},      // still the first second
                          {1000, RECEIVED_FORMAT, "1970-01-01T00:00:01.000Z"},
                          {86'399'999, LOG_FORMAT, "1970-01-01T23:59:59Z"},       // the last moment of a day
                          {86'400'000, MOVED_FORMAT, "19700102T000000Z"},
                          {-1, RECEIVED_FORMAT, "1969-12-31T23:59:59.999Z"},      // before 1970 counts back
                          {-1000, FETCH_FORMAT, "1969-12-31 23:59:59"},
                          {1'709'164'800'007, RECEIVED_FORMAT, "2024-02-29T00:00:00.007Z"},
                          {1'798'761'599'500, FETCH_FORMAT, "2026-12-31 23:59:59"},
                          {1'798'761'599'500, "%%L %L", "%L 500"},                // an escaped percent stays
                          {5, "", ""}})
        EXPECT_EQ(UtcText(c.epochMilliseconds, c.format), c.text) << c.epochMilliseconds << " as " << c.format;
}

}  // namespace
}  // namespace kestrel
