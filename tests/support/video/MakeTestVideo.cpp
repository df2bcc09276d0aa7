// kestrel-test-video FILE [FRAMES]: writes a small test MP4 for the black-box scripts.
#include <cstdlib>
#include <iostream>

#include "tests/support/video/TestVideo.h"

int main(int argc, char** argv)
{
    // Status 2 marks wrong arguments, status 1 a video that could not be written.
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: kestrel-test-video FILE [FRAMES]\n";
        return 2;
    }
    kestrel::testing::TestVideoShape shape;
    if (argc == 3)
        shape.frames = std::atoi(argv[2]);
    // atoi gives 0 for text that does not begin with a number, so "abc" ends here just as "0"
    // does.
    if (shape.frames < 1) {
        std::cerr << "kestrel-test-video: FRAMES must be a whole number above 0\n";
        return 2;
    }
    // Both sizes are even, so the half-size colour planes come out whole, at 160 by 90.
    shape.width = 320;
    shape.height = 180;
    const std::string error = kestrel::testing::WriteTestVideo(argv[1], shape);
    if (!error.empty()) {
        std::cerr << "kestrel-test-video: " << error << "\n";
        return 1;
    }
    return 0;
}
