#pragma once
// The game's typeface, DejaVu Sans regular and bold, each opened once with SDL_ttf and set to the
// pixel size and outline asked for (a face open per size would hold a copy of the font's tables
// each, some 200 KiB). The folder comes from KESTREL_FONT_DIR, else Debian's fonts-dejavu-core
// location.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace kestrel {

class SdlFonts {
public:
    static constexpr const char* DEFAULT_DIR = "/usr/share/fonts/truetype/dejavu";
    static constexpr const char* REGULAR_FILE = "DejaVuSans.ttf";
    static constexpr const char* BOLD_FILE = "DejaVuSans-Bold.ttf";

    // Finds and opens both faces; on failure returns null and says why in error.
    static std::unique_ptr<SdlFonts> Open(std::string& error);
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;

    // The face set to that pixel size and outline width (0 for none), until the next call for the
    // same weight; null when it cannot open or take that size.
    TTF_Font* Get(int pixelSize, bool bold, int outline);
    // The height of a line at that size without outline, pixels; 0 when the face cannot open.
    int LineHeight(int pixelSize, bool bold);
    // Closes both faces and forgets the heights (after a change of window scale).
    void Clear();

private:
    SdlFonts(std::filesystem::path regular, std::filesystem::path bold);
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0, outline = 0;   // what it is set to
    };
    std::filesystem::path regularPath, boldPath;
    Face faces[2];                                      // regular, bold
    std::map<std::tuple<int, bool>, int> lineHeights;   // (size, bold) -> height
};

}  // namespace kestrel
