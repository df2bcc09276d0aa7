#pragma once
// Time stamps as text: one moment, in UTC, in the format each reader of the stamp expects.
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// The moment, `epochMilliseconds` after 1970-01-01 00:00:00 UTC, written by strftime's `format`
// with one addition: "%L" is the milliseconds within the second, three digits ("%%L" stays "%L").
// A moment before 1970 counts back, so -1 is 23:59:59.999 on the day before.
std::string UtcText(int64_t epochMilliseconds, std::string_view format);

}  // namespace kestrel
