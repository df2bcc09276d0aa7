/*
 * Packs an RGB byte array into a PNG and writes it to disk. WritePng checks the sizes, has
 * EncodePng build the whole file in memory, then writes and renames it. EncodePng filters the
 * rows, compresses them with zlib and wraps the result in chunks, each framed by Chunk with its
 * length and checksum.
 */
#include "engine/sdl/PngWriter.h"

#include <zlib.h>

#include <fstream>

namespace kestrel {
namespace {

// PNG numbers are stored high byte first, whatever the machine: 1000 becomes 00 00 03 E8.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here, after the
    // length has gone in.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, uInt(out.size() - start));
    Put32(out, uint32_t(crc));
}

}  // namespace

// Checks nothing itself: rgb must hold at least width × height × 3 bytes, or the rows are read
// past its end. WritePng checks this before calling.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb)
{
    // Each row: filter "Sub" (1), then the differences to the pixel on the left: flat colours
    // and gradients shrink well.
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb.data() + size_t(y) * stride;
        raw.push_back(1);
        // Differences wrap modulo 256: 10 after 250 is stored as 16, and 250 + 16 gives 10 again
        // when decoded. The first pixel of a row has no left neighbour and is stored as it is.
        for (size_t i = 0; i < stride; ++i)
            raw.push_back(uint8_t(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    // Goes in as the room available, the worst case for this input, and comes back as the bytes
    // used, to which packed is then cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, filter set 0, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

std::string WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3)
        return "the picture has no pixels or the wrong number of them";
    const std::vector<uint8_t> png = EncodePng(width, height, rgb);
    std::filesystem::path temporary = path;
    // Added to the full name, so the temporary file lies in the same folder and the rename stays
    // within one file system.
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot write " + temporary.string();
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out)
            return "cannot write " + temporary.string();
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        return "cannot move " + temporary.string() + " to " + path.string() + ": " + ec.message();
    return "";
}

}  // namespace kestrel
