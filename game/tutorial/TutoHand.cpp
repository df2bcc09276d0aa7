#include "game/tutorial/TutoHand.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/board/UnitModel.h"

namespace TovikKestrel {

using kestrel::Vector3;

namespace {

constexpr float SCREEN_MARGIN = 24;     // the text's backdrop keeps this far from the screen's edges
constexpr float FIGURE_MARGIN = 24;     // between the top of a figure's badge and the backdrop
constexpr float FALLBACK_RISE = 270;    // a front-row figure's reach where no camera measures one
constexpr float HAND_DEPTH = 170;       // the hand hangs below its fingertip; text placed below clears it
constexpr float TEXT_PADDING = 90;      // added to the text's estimated width
constexpr float GLYPH_WIDTH = 0.55f;    // a glyph's average advance, in font sizes

float Distance(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

// How far up the screen a level-1 figure standing on the board under this screen point reaches,
// its bar and badge included: its height at the depth where the camera's ray meets the ground.
float FigureRise(const kestrel::Camera* camera, Vector3 screen)
{
    if (!camera)
        return FALLBACK_RISE;
    const kestrel::Ray ray = camera->ScreenPointToRayTopLeft({screen.x, screen.y});
    if (ray.direction.y >= 0 || ray.origin.y <= 0)
        return FALLBACK_RISE;
    const Vector3 ground = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    const float depth = camera->WorldToScreenPointTopLeft(ground).z;
    return STANDING_HEIGHT * camera->PixelsPerUnit(depth);
}

}  // namespace

Vector3 TutoHand::ScreenPointOf(const kestrel::GameObject* element)
{
    auto* rect = element ? element->GetComponent<kestrel::UiRect>() : nullptr;
    if (!rect)
        return {};
    const kestrel::Vector2 c = rect->ScreenRect().Center();
    return {c.x, c.y, 0};
}

void TutoHand::init(const std::string& message, kestrel::GameObject* fromTransform, kestrel::GameObject* toTransform)
{
    SetText(message);
    kestrel::Camera* camera = kestrel::Camera::Main(engine());
    if (!camera || !fromTransform || !toTransform) {
        kestrel::Log::Warning("TutoHand: no main camera or no path objects; the hand stays where it is");
        PlaceText();
        return;
    }
    fromScreenPoint = camera->WorldToScreenPointTopLeft(fromTransform->transform().position());
    toScreenPoint = camera->WorldToScreenPointTopLeft(toTransform->transform().position());
    onInterface = false;
    point = fromScreenPoint;
    _speed = MoveTime > 0 ? Distance(fromScreenPoint, toScreenPoint) / MoveTime : 0;
    PlaceHand();
    PlaceText();
}

void TutoHand::init(const std::string& message, Vector3 fromPoint, Vector3 toPoint)
{
    SetText(message);
    fromScreenPoint = fromPoint;
    toScreenPoint = toPoint;
    onInterface = true;
    point = fromScreenPoint;
    PlaceHand();
    PlaceText();
}

void TutoHand::Show()
{
    isShow = true;
    gameObject()->SetActive(true);   // the hand, the text and its backdrop are its children
}

void TutoHand::Hide()
{
    isShow = false;
    gameObject()->SetActive(false);
}

void TutoHand::SetAnimation(const std::string& state)
{
    currentAnimation = state;
    if (kestrel::Animator* a = animator.Get())
        a->Play(state);
}

void TutoHand::SetText(const std::string& value)
{
    if (kestrel::Text* t = text.Get())
        t->text = value;
    PlaceText();
}

void TutoHand::Start()
{
    point = fromScreenPoint;
    PlaceHand();
    PlaceText();
}

void TutoHand::Update()
{
    if (!isShow)
        return;
    const float remaining = Distance(point, toScreenPoint);
    if (remaining < 1) {
        point = fromScreenPoint;   // the trip is over: start it again
    } else {
        const float step = _speed * engine().time().deltaTime;
        point = remaining <= step ? toScreenPoint : point + (toScreenPoint - point) * (step / remaining);
    }
    PlaceHand();
}

void TutoHand::PlaceHand()
{
    kestrel::GameObject* holder = HandAnimationHolder.Get();
    auto* rect = holder ? holder->GetComponent<kestrel::UiRect>() : nullptr;
    if (!rect)
        return;
    rect->position = {point.x - rect->size.x * TIP_X, point.y - rect->size.y * TIP_Y};
}

// The backdrop sits centred over the path and clear above the figures the player must see: the
// one standing on each of the hand's points, or, where the hand rests on a button under the board,
// the front row standing within a figure's height above it. Where there is no room above, it goes
// below the hand. It is as wide as the text needs and always inside the screen.
void TutoHand::PlaceText()
{
    kestrel::Image* backdrop = textBackground.Get();
    auto* rect = backdrop ? backdrop->gameObject()->GetComponent<kestrel::UiRect>() : nullptr;
    if (!rect)
        return;
    const kestrel::Text* label = text.Get();
    const float chars = label ? float(label->text.size()) : 0;
    const float fontSize = label ? label->fontSize : 48;
    const float maxWidth = kestrel::REFERENCE_WIDTH - 2 * SCREEN_MARGIN;
    const float width = std::min(maxWidth, chars * fontSize * GLYPH_WIDTH + TEXT_PADDING);
    const float height = rect->size.y;
    const float midX = (fromScreenPoint.x + toScreenPoint.x) / 2;
    const kestrel::Camera* camera = kestrel::Camera::Main(engine());
    const float reaches = onInterface ? 2 : 1;   // figures stood over the point: on it, or a row above it
    float figureTop = kestrel::REFERENCE_HEIGHT;
    for (Vector3 p : {fromScreenPoint, toScreenPoint})
        figureTop = std::min(figureTop, p.y - reaches * FigureRise(camera, p));
    float y = figureTop - FIGURE_MARGIN - height;
    if (y < SCREEN_MARGIN)
        y = std::max(fromScreenPoint.y, toScreenPoint.y) + HAND_DEPTH;
    y = std::clamp(y, SCREEN_MARGIN, kestrel::REFERENCE_HEIGHT - SCREEN_MARGIN - height);
    const float x = std::clamp(midX - width / 2, SCREEN_MARGIN, kestrel::REFERENCE_WIDTH - SCREEN_MARGIN - width);
    rect->position = {x, y};
    rect->size = {width, height};
    if (label)
        if (auto* textRect = label->gameObject()->GetComponent<kestrel::UiRect>()) {
            textRect->position = {0, 0};
            textRect->size = rect->size;
        }
}

void TutoHand::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(HandAnimationHolder);
    map.Remap(text);
    map.Remap(textBackground);
    map.Remap(animator);
}

}  // namespace TovikKestrel
