#pragma once
// Writes 8-bit RGB pictures as PNG files (zlib-compressed, one IDAT chunk), through a temporary
// file renamed into place, so a reader never sees half a picture.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel {

// rgb holds width × height × 3 bytes, rows top to bottom. Returns an error text, empty on success.
std::string WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb);
// The same PNG as bytes in memory.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace kestrel
