#pragma once
// Plain text helpers with no other project code behind them, so that the results server can share
// them with the game.
#include <string_view>

namespace kestrel {

// ASCII white space: what std::isspace holds in the C locale, the process's locale for numbers.
inline constexpr std::string_view BLANKS = " \t\n\v\f\r";

// The text without the blanks at either end; a text of blanks only is empty.
constexpr std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && BLANKS.find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    while (!text.empty() && BLANKS.find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    return text;
}

}  // namespace kestrel
