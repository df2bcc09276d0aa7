/*
 * Walks the interface objects the event system lists for drawing and paints the images, raw images
 * and texts found on them. Draw picks the canvases by sorting order and keeps the unit catalogue
 * and the backdrop callback in members, which DrawElement reads, so DrawElement relies on Draw
 * having set them up. DrawElement works out where an object lies through DrawnRect, then chooses a
 * drawing routine from the component's type, picture name and fill method. The small helpers
 * answer what depends on the object's ancestors or fill: press scale, enclosing button, visible
 * part.
 */
#include "view/InterfaceView.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameData.h"
#include "game/match/GameManager.h"
#include "engine/anim/Animator.h"
#include "game/tutorial/DarkBlocker.h"
#include "game/tutorial/TutoHand.h"
#include "ui/TovikButtonScale.h"
#include "view/Palette.h"
#include "view/Pictures.h"
#include "view/ServicePictures.h"
#include "view/TutorialPictures.h"

namespace TovikKestrel::view {

using kestrel::GameObject;
using kestrel::Rect;
using kestrel::Vector2;

namespace {

// Used where a held button's own scale is exactly 1; one already scaled is left as it is, so the
// two effects don't add up.
constexpr float PRESSED_SCALE = 0.95f;

// The drawn scale of one object: its own local scale; a button held down without a press-scale
// widget still shows the press.
float ScaleOf(GameObject* o)
{
    // The x scale stands for both axes, so an object scaled unevenly is still drawn with its
    // proportions kept.
    float s = o->transform().localScale().x;
    if (auto* button = o->GetComponent<kestrel::Button>();
        button && button->pressed && s == 1.0f && !o->GetComponent<TovikButtonScale>())
        s = PRESSED_SCALE;
    return s;
}

// The walk starts at the object itself, so a button's own graphics count as well as its
// descendants'.
bool InsideButton(GameObject* o)
{
    for (kestrel::Transform* t = &o->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<kestrel::Button>())
            return true;
    return false;
}

// The nearest button going upward decides, even if one further out differs. With no button around
// it an object counts as interactable, which keeps plain pictures from being greyed.
bool ButtonInteractable(GameObject* o)
{
    for (kestrel::Transform* t = &o->transform(); t; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<kestrel::Button>())
            return b->interactable;
    return true;
}

// A horizontal fill keeps the left edge. A vertical one keeps the edge at y + height: with y 100,
// height 50 and a fill of 0.4 the result starts at 130 and is 20 high. Other methods get the whole
// rectangle; DrawElement draws the radial pie itself.
Rect FillPart(const Rect& r, const kestrel::Image& image)
{
    const float f = image.fillAmount();
    switch (image.fillMethod) {
    case kestrel::Image::FillMethod::Horizontal:
        return {r.x, r.y, r.width * f, r.height};
    case kestrel::Image::FillMethod::Vertical:
        return {r.x, r.y + r.height * (1 - f), r.width, r.height * f};
    default:
        return r;
    }
}

}  // namespace

// Takes the strip's red, green and blue but the caller's alpha, so a fading banner still fades.
// Without a game manager or a strip the caller's colour comes back unchanged.
kestrel::Color InterfaceView::BannerColor(kestrel::Color otherwise) const
{
    const GameManager* gm = engine.Instance<GameManager>();
    const kestrel::Image* strip = gm ? gm->BannerImage.Get() : nullptr;
    return strip ? WithAlpha(strip->color, otherwise.a) : otherwise;
}

Rect InterfaceView::DrawnRect(GameObject* element)
{
    auto* own = element->GetComponent<kestrel::UiRect>();
    // An object without a UiRect gets an empty rectangle, which scaling leaves empty and
    // DrawElement skips.
    Rect r = own ? own->ScreenRect() : Rect{};
    // Each scale applies about the centre of its object's own rectangle, the element's first.
    for (kestrel::Transform* t = &element->transform(); t; t = t->parent()) {
        GameObject* o = t->gameObject();
        auto* rect = o->GetComponent<kestrel::UiRect>();
        if (!rect)
            continue;
        const float s = ScaleOf(o);
        if (s == 1.0f)
            continue;
        // With x 100, width 100 and a scale of 0.95 about centre 150, x becomes 102.5 and the
        // width 95. A scaled ancestor then moves that result toward or away from its own centre,
        // so a button's label shrinks along with the button.
        const Vector2 c = rect->ScreenRect().Center();
        r = {c.x + (r.x - c.x) * s, c.y + (r.y - c.y) * s, r.width * s, r.height * s};
    }
    return r;
}

void InterfaceView::Draw(kestrel::Painter& painter, int fromOrder, int toOrder,
                         const std::function<void()>& afterBackdrop)
{
    auto* events = engine.System<kestrel::EventSystem>();
    if (!events)
        return;
    catalogue = engine.Service<GameDataAsset>();
    backdropHook = afterBackdrop;
    // Canvases come in sorting order, each root before its elements.
    bool inRange = false;
    // The range test is made at a canvas and holds for the objects after it until the next canvas,
    // so this depends on roots coming before their elements.
    events->ForEachDrawn([&](GameObject* o) {
        if (auto* canvas = o->GetComponent<kestrel::Canvas>())
            inRange = canvas->sortingOrder >= fromOrder && canvas->sortingOrder <= toOrder;
        if (inRange)
            DrawElement(painter, o);
    });
    // If no backdrop was drawn the callback is still here; dropping it keeps it from running in a
    // later call, when what it captured may be gone.
    backdropHook = nullptr;
}

void InterfaceView::DrawElement(kestrel::Painter& painter, GameObject* o)
{
    // The order of the image branches matters: picture names are tried before the fill method and
    // size, so a large named picture is not taken for a backdrop.
    for (const auto& component : o->Components()) {
        auto* graphic = dynamic_cast<kestrel::Graphic*>(component.get());
        if (!graphic || !graphic->enabled())
            continue;
        const Rect r = DrawnRect(o);
        if (r.width <= 0 || r.height <= 0)
            continue;
        if (auto* image = dynamic_cast<kestrel::Image*>(graphic)) {
            const std::string& picture = image->picture;
            const kestrel::Color color = image->color;
            if (color.a <= 0 || image->fillAmount() <= 0)
                continue;
            const float fill = image->fillMethod == kestrel::Image::FillMethod::Horizontal ? image->fillAmount() : 1.0f;
            // A banner ad is drawn in the colour the game's designer data gives its strip.
            const bool banner = picture.rfind("ad:banner:", 0) == 0;
            // The call does the drawing inside the condition; a true result ends the chain, hence
            // the empty body.
            if (DrawServicePicture(painter, picture, r, fill, banner ? BannerColor(color) : color)) {
            } else if (picture == "button") {
                DrawButtonFace(painter, r, color, ButtonInteractable(o));
            } else if (picture == "rounded") {
                DrawPanel(painter, FillPart(r, *image), color);
            } else if (picture == "coin") {
                DrawCoin(painter, r, color);
            } else if (picture == "hand") {
                // What the finger does follows the hand's animation state and its time in it.
                auto* animator = o->GetComponent<kestrel::Animator>();
                auto* hand = o->GetComponentInParent<TutoHand>();
                // Only the fractional part is passed on below, so 2.25 becomes 0.25 and the
                // gesture repeats with each loop.
                const float t = animator ? animator->NormalizedTime() : 0;
                DrawTutoHand(painter, r, color, hand ? hand->currentAnimation : "Idle", t - std::floor(t));
            } else if (auto* blocker = o->GetComponent<DarkBlocker>()) {
                std::optional<Rect> hole;
                if (blocker->Hole())
                    hole = DrawnRect(blocker->highlighted.Get());   // the pulse included
                // Unscaled time keeps the 1.2 second cycle running while game time is slowed or
                // stopped; at 3 seconds t is 2.5, which gives phase 0.5.
                const float t = float(engine.time().unscaledTime) / 1.2f;
                DrawDarkBlocker(painter, r, color, hole, t - std::floor(t));
            } else if (DrawIcon(painter, picture, r, color)) {
            } else if (picture.rfind("unit:", 0) == 0) {
                DrawUnitPortrait(painter, r, picture, catalogue, ButtonInteractable(o) ? color : Grey(color));
            } else if (image->fillMethod == kestrel::Image::FillMethod::Radial) {
                // The pie starts a quarter turn before angle zero and sweeps a full turn times the
                // fill, so a fill of 0.25 ends at angle zero. The shorter side sets the radius.
                const Vector2 c = r.Center();
                painter.FillPie(c, std::min(r.width, r.height) / 2, -1.5708f,
                                -1.5708f + 6.2832f * image->fillAmount(), color);
            } else if (r.width >= kestrel::REFERENCE_WIDTH && r.height >= kestrel::REFERENCE_HEIGHT) {
                // A full-screen dim: darker toward the top and bottom edges.
                painter.FillGradientQuad(r, Scale(color, 0.6f), Scale(color, 0.6f), color, color);
                painter.FillGradientQuad({r.x, r.y + r.height * 0.6f, r.width, r.height * 0.4f}, WithAlpha(color, 0),
                                         WithAlpha(color, 0), WithAlpha(INK, 0.35f * color.a),
                                         WithAlpha(INK, 0.35f * color.a));
                if (backdropHook) {
                    // The member is emptied before the call, so a second backdrop, or drawing
                    // started by the callback itself, can't run it again.
                    const auto hook = std::move(backdropHook);
                    backdropHook = nullptr;
                    hook();
                }
            } else {
                painter.FillRect(FillPart(r, *image), color);
            }
        } else if (auto* raw = dynamic_cast<kestrel::RawImage*>(graphic)) {
            if (raw->color.a <= 0)
                continue;
            const kestrel::PixelImage* pixels = raw->texture.get();
            // The size test also protects the divisions below; a texture that is missing or empty
            // falls through to the named pictures.
            if (pixels && pixels->width > 0 && pixels->height > 0) {
                // The picture keeps its shape: bars of black where the box is wider or taller.
                painter.FillRect(r, {0, 0, 0, raw->color.a});
                // The smaller ratio makes the whole picture fit: a 100 by 100 picture in a 200 by
                // 100 box gets 1, leaving 50 on each side.
                const float fit = std::min(r.width / float(pixels->width), r.height / float(pixels->height));
                const float w = float(pixels->width) * fit, h = float(pixels->height) * fit;
                painter.DrawPixels({r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h}, *pixels, raw->color);
            } else if (raw->picture == "video-preview") {
                DrawVideoPreview(painter, r, raw->color);
            } else if (!raw->picture.empty()) {
                DrawIcon(painter, raw->picture, r, raw->color);
            }
        } else if (auto* text = dynamic_cast<kestrel::Text*>(graphic)) {
            if (text->text.empty() || text->color.a <= 0)
                continue;
            const bool onButton = InsideButton(o);
            // Recovers the combined scale from the drawn height: a box of size 100 drawn 95 high
            // gives 0.95. The lower bound of 1 prevents a division by zero.
            const float scale = r.height / std::max(1.0f, o->GetComponent<kestrel::UiRect>()
                                                              ? o->GetComponent<kestrel::UiRect>()->size.y
                                                              : r.height);
            kestrel::TextStyle style;
            style.size = text->fontSize * scale;
            style.sizeAnimates = std::fabs(scale - 1) > 1e-3f;   // a pulse or a press scales it for a while
            style.bold = text->bold || onButton || text->fontSize >= 64;
            style.align = text->alignment;
            style.color = onButton && !ButtonInteractable(o) ? Mix(text->color, {0.8f, 0.8f, 0.8f, 1}, 0.5f) : text->color;
            // Light text gets a dark rim and a drop shadow; dark text (on a light field) stays plain.
            if (Luminance(text->color) > 0.4f) {
                // The clamp comes before the scale, so the rim shrinks in step with the letters.
                // Size 20 gives 1.1, raised to 2; size 64 gives 3.52; size 200 gives 11, cut to 7.
                style.outline = std::clamp(text->fontSize * 0.055f, 2.0f, 7.0f) * scale;
                // Multiplying by the text's alpha makes the rim fade with the letters.
                style.outlineColor = WithAlpha(INK, (onButton ? 0.45f : 0.8f) * text->color.a);
                style.shadow = {0, std::max(2.0f, text->fontSize * 0.06f) * scale};
                style.shadowColor = {0, 0, 0, 0.3f};
            }
            painter.DrawText(text->text, r, style);
        }
    }
}

}  // namespace TovikKestrel::view
