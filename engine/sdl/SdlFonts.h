#pragma once
// The game's typeface, DejaVu Sans regular and bold, opened with SDL_ttf at each pixel size asked
// for. The folder comes from KESTREL_FONT_DIR, else Debian's fonts-dejavu-core location.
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

    // The face at that pixel size with that outline width (0 for none); null when it cannot open.
    TTF_Font* Get(int pixelSize, bool bold, int outline);
    // Closes every size opened so far (after a change of window scale).
    void Clear();

private:
    SdlFonts(std::filesystem::path regular, std::filesystem::path bold);
    std::filesystem::path regularPath, boldPath;
    std::map<std::tuple<int, bool, int>, TTF_Font*> open;   // (size, bold, outline) -> face
};

}  // namespace kestrel
