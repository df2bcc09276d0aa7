/*
 * Reads a comma-separated list of name=value items over the current settings, all or nothing: the
 * first bad item ends the parse with an error text.
 */
#include "sdk/ads/AdNetworkSettings.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace kestrel::sdk {

std::optional<std::string> AdNetworkSettings::Parse(const std::string& text)
{
    // Values collect in a copy that replaces the settings after the last item, so an error leaves
    // them untouched. Empty text changes nothing, and a repeated name keeps its last value.
    AdNetworkSettings read = *this;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        if (eq == std::string::npos || (name != "fill" && name != "load" && name != "watch"))
            return "'" + item + "' is not fill=F, load=S or watch=S";
        std::istringstream in(item.substr(eq + 1));
        in.imbue(std::locale::classic());   // a point is the decimal separator here
        double v = 0;
        in >> v;
        // Requiring the end of the input refuses "1.5s", where the number alone would read well.
        if (in.fail() || !in.eof() || !std::isfinite(v))
            return name + " needs a number (a point as the decimal separator), not '" + item.substr(eq + 1) + "'";
        if (name == "fill") {
            if (v < 0 || v > 1)
                return "fill is a chance from 0 to 1, not " + item.substr(eq + 1);
            read.fill = float(v);
        } else {
            if (v < 0 || v > 3600)
                return name + " is a number of seconds from 0 to 3600, not " + item.substr(eq + 1);
            (name == "load" ? read.loadSeconds : read.watchSeconds) = float(v);
        }
    }
    *this = read;
    return std::nullopt;
}

}  // namespace kestrel::sdk
