#pragma once
// Small MP4 files made on the spot for the video tests, the black-box scripts and the benchmark:
// solid pictures that cycle red, green, blue, encoded with FFmpeg's own MPEG-4 encoder.
#include <filesystem>
#include <string>

namespace kestrel::testing {

struct TestVideoShape {
    int frames = 30;
    int width = 64;
    int height = 48;
    int fps = 30;
    bool indexFirst = true;   // the index before the pictures, so a cut file still names its pictures
};

// The colour of picture i: red, green, blue, red...
enum class TestColour { Red, Green, Blue };
inline TestColour TestVideoColour(int frame) { return TestColour(frame % 3); }

// Returns an error text, empty on success.
std::string WriteTestVideo(const std::filesystem::path& path, const TestVideoShape& shape = {});

}  // namespace kestrel::testing
