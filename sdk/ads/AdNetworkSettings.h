#pragma once
// How the local ad network behaves: the chance that a load fills, how long a load takes and how
// long a full-screen ad runs before it ends by itself. Written on the command line as
// "fill=F,load=S,watch=S" (any of the three, in any order).
#include <optional>
#include <string>

namespace kestrel::sdk {

struct AdNetworkSettings {
    float fill = 0.9f;          // chance from 0 to 1 that a load yields an ad
    float loadSeconds = 1.0f;   // real seconds from a load request to its completion
    float watchSeconds = 5.0f;  // real seconds a full-screen ad runs before it ends by itself

    // Reads "fill=F,load=S,watch=S" over these settings; returns an error text, or none.
    std::optional<std::string> Parse(const std::string& text);
};

}  // namespace kestrel::sdk
