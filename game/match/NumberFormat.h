#pragma once
// Compact number text: coin amounts shown with the suffix of the shared exponent, and card
// figures that scale themselves by powers of 1000.
#include <string>

namespace TovikKestrel {

// Suffix naming the decimal exponent `unit`: "K" for 3 up to "XP5" for 141; every other
// exponent (0, non-multiples of 3, negatives, 144 and above) has none.
std::string GetUnitChar(int unit);

// A coin amount or price: the value rounded half-to-even, then the suffix of `unit`, no blank
// ("1234K"). The value is not scaled; `unit` is the stored exponent.
std::string FormatAmount(float value, int unit);

// An attack or health figure on a card: divided by 1000 (in single precision) while above 10000,
// then rounded and given the suffix of the number of divisions (K..P for 1..8, none otherwise).
std::string FormatCardFigure(float value);

}  // namespace TovikKestrel
