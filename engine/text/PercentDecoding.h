#pragma once
// Percent escapes ("%2F") turned back into their bytes, for addresses and form bodies alike.
#include <string>
#include <string_view>

namespace kestrel {

// A form body writes a space as '+'; a path keeps '+' as it is.
enum class PlusSign { Kept, Space };

// Each "%" followed by two hex digits (either case) becomes that byte; a "%" that is not (at the
// end, or before a non-hex character) stays as written, so a malformed text decodes without loss.
std::string PercentDecoded(std::string_view text, PlusSign plus);

}  // namespace kestrel
