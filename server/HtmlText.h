#pragma once
// Making record texts safe to place in the dashboard's HTML and SVG.
#include <string>
#include <string_view>

namespace kestrel::results {

// Escapes &, <, >, " and ' for HTML text and attribute values alike.
std::string EscapeHtml(std::string_view text);
// Percent-encodes everything but unreserved characters, for a value in a query string.
std::string EncodeUrlComponent(std::string_view text);

}  // namespace kestrel::results
