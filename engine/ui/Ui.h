#pragma once
// The interface object model: rectangles in reference pixels (1080 x 1920, origin top-left, each
// relative to its parent's rectangle), canvases, texts, images with fill, buttons with the action
// bound in the scene and added listeners, input fields and grid layouts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/render/PixelImage.h"

namespace kestrel {

constexpr int UI_LAYER = 5;

// Position and size of an interface element, relative to the nearest parent UiRect.
class UiRect : public Behaviour<UiRect> {
public:
    Vector2 position;   // top-left, relative to the parent rectangle
    Vector2 size;
    Rect ScreenRect() const;
};

// Root of a tree of interface elements; drawn over the world in sorting order.
class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;
};

// Something drawn; takesHits says whether it catches the pointer (a blocker does; a label or a
// picture resting on a button does not, so a press lands on the button beneath).
class Graphic : public Component {
public:
    Color color;
    bool takesHits = true;
};

class Image : public Behaviour<Image, Graphic> {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial };
    std::string picture;               // name of a picture the renderer draws in code ("" = plain)
    FillMethod fillMethod = FillMethod::None;
    void SetFillAmount(float v) { fill = Clamp01(v); }
    float fillAmount() const { return fill; }
private:
    float fill = 1;
};

// A picture of pixels (a video's current frame); while it has none, the picture drawn in code that
// `picture` names stands in for it.
class RawImage : public Behaviour<RawImage, Graphic> {
public:
    std::shared_ptr<const PixelImage> texture;
    std::string picture;
};

class Text : public Behaviour<Text, Graphic> {
public:
    using Align = TextAlign;
    Text() { takesHits = false; }
    std::string text;
    float fontSize = 48;
    Align alignment = Align::Center;
    bool bold = false;
};

// Mixed into a component whose object's graphics catch the pointer only at some points of their
// rectangle (a blocker with a hole in it). Consulted by the hit test for every graphic of the object.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

struct PointerEvent {
    Vector2 position;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// A named action bound in the scene plus listeners added at run time. Invoke calls the bound action
// first, then the listeners in the order they were added, over a snapshot of the list.
class ButtonClickedEvent {
public:
    void Bind(std::string actionName, std::function<void()> action)
    {
        boundName = std::move(actionName);
        bound = std::move(action);
    }
    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke() const
    {
        std::function<void()> first = bound;
        std::vector<std::function<void()>> snapshot = listeners;
        if (first)
            first();
        for (auto& l : snapshot)
            l();
    }
    const std::string& BoundName() const { return boundName; }
    int ListenerCount() const { return int(listeners.size()); }
private:
    std::string boundName;
    std::function<void()> bound;
    std::vector<std::function<void()>> listeners;
};

class Button : public Behaviour<Button>, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    ButtonClickedEvent onClick;
    bool interactable = true;
    bool pressed = false;   // held down by the pointer (drawn at 95 %)
    void OnPointerDown(const PointerEvent&) override { pressed = interactable; }
    void OnPointerUp(const PointerEvent&) override { pressed = false; }
    void OnPointerClick(const PointerEvent&) override
    {
        if (interactable && isActiveAndEnabled())
            onClick.Invoke();
    }
};

// A text box the player types into. The automation script sets its text as typing would.
class InputField : public Behaviour<InputField>, public PointerClickHandler {
public:
    std::string text;
    std::string placeholder;
    bool numeric = false;
    bool focused = false;
    bool interactable = true;   // false: shown but read-only; typing and clicks change nothing
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    // Set by code: the value-changed listeners hear it, the end-of-edit ones do not.
    void SetText(const std::string& value)
    {
        text = value;
        auto changed = onValueChanged;
        for (auto& f : changed)
            f(text);
    }
    void SetTextAsTyped(const std::string& value)
    {
        if (!interactable)
            return;
        text = value;
        auto changed = onValueChanged;
        for (auto& f : changed)
            f(text);
        auto ended = onEndEdit;
        for (auto& f : ended)
            f(text);
    }
    void OnPointerClick(const PointerEvent&) override { focused = interactable; }
};

// Lays out the active children's rectangles in a grid of fixed cells, row by row.
class GridLayout : public Behaviour<GridLayout> {
public:
    Vector2 cellSize{200, 200};
    Vector2 spacing{10, 10};
    Vector2 padding{0, 0};
    int columns = 3;
    int sectionBreak = -1;    // the child (counting shown ones) that starts a new row, when >= 0
    float sectionGap = 0;     // extra room above that row
    void LayoutNow();
    void LateUpdate() override { LayoutNow(); }
};

}  // namespace kestrel
