#include "engine/text/UtcText.h"

#include <cstdio>
#include <ctime>

namespace kestrel {

std::string UtcText(int64_t epochMilliseconds, std::string_view format)
{
    // Floor, not truncation: the second a moment before 1970 lies in starts before it.
    int64_t seconds = epochMilliseconds / 1000;
    int64_t millis = epochMilliseconds % 1000;
    if (millis < 0) {
        seconds -= 1;
        millis += 1000;
    }
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", int(millis));

    std::string pattern;
    pattern.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'L')
                pattern += digits;
            else
                pattern.append(format.substr(i, 2));
            ++i;
        } else {
            pattern += format[i];
        }
    }

    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // strftime gives 0 both for a buffer too small and for an empty text; the doubling stops at a
    // size no sane format reaches.
    for (std::size_t size = 64; size <= 64 * 1024; size *= 2) {
        std::string out(size, '\0');
        const std::size_t n = std::strftime(out.data(), size, pattern.c_str(), &tm);
        if (n > 0 || pattern.empty()) {
            out.resize(n);
            return out;
        }
    }
    return {};
}

}  // namespace kestrel
