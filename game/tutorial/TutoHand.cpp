#include "game/tutorial/TutoHand.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace TovikKestrel {

using kestrel::Vector3;

namespace {

constexpr float SCREEN_MARGIN = 24;     // the text's backdrop keeps this far from the screen's edges
constexpr float TEXT_GAP = 150;         // from the path's highest point up to the backdrop's bottom
constexpr float HAND_DEPTH = 170;       // the hand hangs below its fingertip; text placed below clears it
constexpr float TEXT_PADDING = 90;      // added to the text's estimated width
constexpr float GLYPH_WIDTH = 0.55f;    // a glyph's average advance, in font sizes

float Distance(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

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

// The backdrop sits centred over the path, above its highest point, or below the hand where there
// is no room above; it is as wide as the text needs and always inside the screen.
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
    const float top = std::min(fromScreenPoint.y, toScreenPoint.y);
    const float bottom = std::max(fromScreenPoint.y, toScreenPoint.y);
    float y = top - TEXT_GAP - height;
    if (y < SCREEN_MARGIN)
        y = bottom + HAND_DEPTH;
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

}  // namespace TovikKestrel
