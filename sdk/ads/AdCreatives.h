#pragma once
// The made-up products the local ad network advertises. The screen writes their texts; the game's
// view draws their artwork by index ("ad:product:N").
#include <array>

namespace kestrel::sdk {

struct AdCreative {
    const char* product;
    const char* tagline;
    const char* action;   // the call to action on the card and the banner
};

inline constexpr std::array<AdCreative, 4> AD_CREATIVES{{
    {"Glimmer Garden", "Grow a garden that glows at night", "Play free"},
    {"Pocket Pilot", "Loop the loop over tiny islands", "Take off"},
    {"Word Lantern", "Light up the night, one word at a time", "Try it"},
    {"Bubble Bakery", "Bake it, pop it, serve it warm", "Start baking"},
}};

}  // namespace kestrel::sdk
