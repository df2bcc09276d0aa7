#pragma once
// A picture made of pixels (a video frame), as opposed to the pictures the view draws in code.
// Rows top to bottom, 4 bytes a pixel (red, green, blue, alpha).
#include <cstdint>
#include <vector>

namespace kestrel {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;   // width * height * 4 bytes
    uint64_t serial = 0;         // changes whenever the pixels change, so a back end can keep its copy
};

}  // namespace kestrel
