#include "engine/sdl/SdlFonts.h"

#include <SDL_ttf.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace kestrel {

std::unique_ptr<SdlFonts> SdlFonts::Open(std::string& error)
{
    const char* env = std::getenv("KESTREL_FONT_DIR");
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
    Clear();
    TTF_Quit();
}

void SdlFonts::Clear()
{
    for (auto& [key, font] : open)
        if (font)
            TTF_CloseFont(font);
    open.clear();
}

TTF_Font* SdlFonts::Get(int pixelSize, bool bold, int outline)
{
    auto key = std::make_tuple(pixelSize, bold, outline);
    if (auto it = open.find(key); it != open.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath : regularPath).c_str(), pixelSize);
    if (!font) {
        Log::Error(std::string("SdlFonts: cannot open ") + (bold ? boldPath : regularPath).string() + " at " +
                   std::to_string(pixelSize) + " px: " + TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0)
            TTF_SetFontOutline(font, outline);
    }
    open[key] = font;
    return font;
}

}  // namespace kestrel
