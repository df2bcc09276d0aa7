/*
 * Finds, opens and sizes the two font faces. Open checks the files, starts SDL_ttf and opens both
 * faces once, so that a bad font shows at the start. After that Get hands out one shared face per
 * weight, changing its outline and size only when they differ from the last request. A pointer
 * from Get therefore changes its settings with the next call for the same weight, including the
 * one LineHeight makes.
 */
#include "engine/sdl/SdlFonts.h"

#include <SDL_ttf.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace kestrel {

std::unique_ptr<SdlFonts> SdlFonts::Open(std::string& error)
{
    const char* env = std::getenv("KESTREL_FONT_DIR");
    // A variable that is set but empty counts as unset.
    const std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::path(DEFAULT_DIR);
    const std::filesystem::path regular = dir / REGULAR_FILE, bold = dir / BOLD_FILE;
    for (const auto& file : {regular, bold}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = "the font " + file.string() +
                    " was not found (install fonts-dejavu-core, or set KESTREL_FONT_DIR to a folder holding " +
                    REGULAR_FILE + " and " + BOLD_FILE + ")";
            return nullptr;
        }
    }
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return nullptr;
    }
    // Built only after TTF_Init has succeeded, since the destructor calls TTF_Quit; a failure
    // below cleans up through it.
    std::unique_ptr<SdlFonts> fonts(new SdlFonts(regular, bold));
    for (bool b : {false, true})
        if (!fonts->Get(32, b, 0)) {
            error = "the font " + (b ? bold : regular).string() + " could not be opened: " + TTF_GetError();
            return nullptr;
        }
    return fonts;
}

SdlFonts::SdlFonts(std::filesystem::path regular, std::filesystem::path bold)
    : regularPath(std::move(regular)), boldPath(std::move(bold))
{
}

SdlFonts::~SdlFonts()
{
    // The faces must be closed while SDL_ttf is still running.
    Clear();
    TTF_Quit();
}

void SdlFonts::Clear()
{
    for (Face& face : faces) {
        if (face.font)
            TTF_CloseFont(face.font);
        // Resets the recorded size and outline too, so that Get opens the face anew and does not
        // trust old settings.
        face = Face{};
    }
    lineHeights.clear();
}

TTF_Font* SdlFonts::Get(int pixelSize, bool bold, int outline)
{
    Face& face = faces[bold ? 1 : 0];
    // Also reached after Clear: the face opens on demand, at the size asked for.
    if (!face.font) {
        face.font = TTF_OpenFont((bold ? boldPath : regularPath).c_str(), pixelSize);
        if (!face.font) {
            Log::Error(std::string("SdlFonts: cannot open ") + (bold ? boldPath : regularPath).string() + " at " +
                       std::to_string(pixelSize) + " px: " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
        face.size = pixelSize;
    }
    if (face.outline != outline) {
        TTF_SetFontOutline(face.font, outline);
        face.outline = outline;
    }
    if (face.size != pixelSize) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            Log::Error("SdlFonts: cannot set " + std::to_string(pixelSize) + " px: " + TTF_GetError());
            // The size is now uncertain; 0 makes the next call for a real size set it again.
            face.size = 0;
            return nullptr;
        }
        face.size = pixelSize;
    }
    return face.font;
}

int SdlFonts::LineHeight(int pixelSize, bool bold)
{
    const auto key = std::make_tuple(pixelSize, bold);
    if (auto it = lineHeights.find(key); it != lineHeights.end())
        return it->second;
    // Outline 0 is asked for so that the height does not depend on what the face was last used
    // for.
    TTF_Font* font = Get(pixelSize, bold, 0);
    const int height = font ? TTF_FontHeight(font) : 0;
    // A failure is not stored, so a later call can still succeed.
    if (font)
        lineHeights[key] = height;
    return height;
}

}  // namespace kestrel
