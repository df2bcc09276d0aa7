#pragma once
// A colour as four floats in [0, 1]: red, green, blue, alpha.
namespace kestrel {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace kestrel
