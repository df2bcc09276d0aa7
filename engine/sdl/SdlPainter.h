#pragma once
// Paints onto an SDL renderer: shapes as batched triangles, text through SDL_ttf with the rendered
// lines kept as textures while they are in use. Reference pixels map to output pixels by a scale
// and an offset (the window's letterbox; 1 and 0 for a screenshot).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace kestrel {

class SdlFonts;

class SdlPainter : public Painter {
public:
    SdlPainter(SDL_Renderer* renderer, SdlFonts& fonts);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;

    // Where the reference screen lands in the output; clears the text cache when the scale changes.
    void SetTransform(float scale, Vector2 offset);

    void Triangles(const PaintVertex* vertices, int count) override;
    void DrawText(std::string_view text, const Rect& box, const TextStyle& style) override;
    void DrawPixels(const Rect& box, const PixelImage& image, Color tint) override;
    float PixelScale() const override { return scale; }

    // Layers kept as a picture in a texture of the output's size, drawn again only when their
    // shapes change; off by default (shapes are then drawn in place), and off for good where the
    // renderer cannot blend such a picture back exactly.
    void SetLayerCaching(bool on);
    void BeginLayer() override;
    void EndLayer() override;
    // The kept picture is lost (the renderer's targets were reset): the next layer is drawn anew.
    void ForgetLayer();
    // How often the layer was drawn into its picture; for tests and benches.
    int LayerRedraws() const { return layerRedraws; }

    // Kept pictures in one texture of atlasSize x atlasSize pixels (drawn afresh when it is full or
    // the scale changes); off by default, when pictures are drawn in place.
    void SetPictureKeeping(bool on, int atlasSize = 1024);
    bool KeepsPictures() const override { return pictureKeeping; }
    bool ShowPicture(uint64_t key, const PicturePlace& place) override;
    void BeginPicture(uint64_t key) override;
    void EndPicture() override;
    // The kept pictures are lost (the renderer's targets were reset, the scale changed).
    void ForgetPictures();
    // For benches: pictures drawn into the atlas so far, times the atlas was full, its bytes.
    int PicturesDrawn() const { return picturesDrawn; }
    int AtlasRestarts() const { return atlasRestarts; }
    size_t AtlasBytes() const { return atlas ? size_t(atlasSize) * size_t(atlasSize) * 4 : 0; }
    int AtlasRowsUsed() const { return shelvesEnd; }

    // Sends what is batched to the renderer.
    void Flush();
    // Ends a frame: flushes and, now and then, drops the texts not drawn for a while.
    void EndFrame();

    int CachedTexts() const { return int(texts.size()); }

private:
    struct TextLine {
        SDL_Texture* fill = nullptr;
        SDL_Texture* rim = nullptr;   // the outline, drawn under the fill; may be null
        int width = 0, height = 0;    // of the fill, output pixels
        int rimWidth = 0, rimHeight = 0, rimPixels = 0;
        uint64_t lastUsed = 0;
    };
    struct Vertex { float x, y; unsigned char r, g, b, a; float u, v; };   // laid out as SDL_Vertex
    struct KeptPicture {
        int x = 0, y = 0, width = 0, height = 0;   // in the atlas; none when width is 0
        Vector2 corner;                            // the picture's own output pixel at (x, y)
        std::vector<Vertex> shapes;                // the shapes themselves when the atlas had no room
    };
    bool Place(int width, int height, int& x, int& y);
    void DrawPendingPictures();
    // Draws the vertices into a target texture, cleared first if asked, within the screen's clip or
    // with none; the screen is the target again afterwards, with its clip.
    void DrawIntoTarget(SDL_Texture* target, bool clear, bool screenClip, const std::vector<Vertex>& vertices);
    void AppendRun(bool textured);
    TextLine* Line(std::string_view text, int pixelSize, bool bold, int outline, bool scaled);
    void DropTexts();

    SDL_Renderer* renderer;
    SdlFonts& fonts;
    float scale = 1;
    Vector2 offset;
    std::vector<Vertex> batch;
    struct Run {
        size_t start;
        bool textured;   // from the atlas
    };
    std::vector<Run> runs;   // of the batch, each drawn with the atlas or without a texture
    bool pictureKeeping = false;
    int atlasSize = 1024;
    SDL_Texture* atlas = nullptr;
    bool atlasClear = false;   // to be cleared before the pending pictures are drawn into it
    struct Shelf {
        int y, height, used;
    };
    std::vector<Shelf> shelves;
    int shelvesEnd = 0;
    std::unordered_map<uint64_t, KeptPicture> kept;
    bool capturing = false;
    uint64_t captureKey = 0;
    std::vector<Vertex> captured;   // output pixels of the picture's own reference frame
    std::vector<Vertex> pending;    // pictures to draw into the atlas, in its pixels
    int picturesDrawn = 0, atlasRestarts = 0;
    bool layerCaching = false;
    bool inLayer = false;
    std::vector<Vertex> layerShapes;   // what the picture shows
    SDL_Texture* layerPicture = nullptr;
    int layerWidth = 0, layerHeight = 0;
    int layerRedraws = 0;
    Color lastColor{-1, -1, -1, -1};   // the last colour converted, and its bytes
    unsigned char lastBytes[4] = {0, 0, 0, 0};
    std::unordered_map<std::string, TextLine> texts;
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t serial = 0;     // of the pixels last copied in
        uint64_t lastUsed = 0;
    };
    std::unordered_map<const PixelImage*, Picture> pictures;   // pictures of pixels, by the image shown
    std::string key;                       // reused for lookups
    std::vector<std::string_view> lines;   // reused for layout
    uint64_t frame = 0;
};

}  // namespace kestrel
