#include "game/scenes/UiFactory.h"

#include "ui/TovikButtonScale.h"

namespace TovikKestrel {

using kestrel::GameObject;

kestrel::GameObject* UiFactory::Canvas(const std::string& name, int sortingOrder)
{
    GameObject* o = engine.CreateGameObject(name);
    o->layer = kestrel::UI_LAYER;
    o->AddComponent<kestrel::Canvas>()->sortingOrder = sortingOrder;
    auto* r = o->AddComponent<kestrel::UiRect>();
    r->size = {kestrel::REFERENCE_WIDTH, kestrel::REFERENCE_HEIGHT};
    return o;
}

kestrel::GameObject* UiFactory::Panel(GameObject* parent, const std::string& name, kestrel::Rect rect)
{
    GameObject* o = engine.CreateGameObject(name, parent);
    o->layer = kestrel::UI_LAYER;
    auto* r = o->AddComponent<kestrel::UiRect>();
    r->position = {rect.x, rect.y};
    r->size = {rect.width, rect.height};
    return o;
}

kestrel::Image* UiFactory::Image(GameObject* parent, const std::string& name, kestrel::Rect rect, kestrel::Color color,
                                 Hits hits, const std::string& picture)
{
    GameObject* o = Panel(parent, name, rect);
    auto* image = o->AddComponent<kestrel::Image>();
    image->color = color;
    image->takesHits = hits == Hits::Take;
    image->picture = picture;
    return image;
}

kestrel::Text* UiFactory::Text(GameObject* parent, const std::string& name, kestrel::Rect rect, const std::string& text,
                               float fontSize, kestrel::Color color)
{
    GameObject* o = Panel(parent, name, rect);
    auto* t = o->AddComponent<kestrel::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

kestrel::Button* UiFactory::Button(GameObject* parent, const std::string& name, kestrel::Rect rect, kestrel::Color color,
                                   const std::string& actionName, std::function<void()> action, const std::string& label,
                                   float fontSize)
{
    kestrel::Image* background = Image(parent, name, rect, color, Hits::Take, "button");
    auto* button = background->gameObject()->AddComponent<kestrel::Button>();
    background->gameObject()->AddComponent<TovikButtonScale>();   // 95 % while held, and the click
    button->onClick.Bind(actionName, std::move(action));
    if (!label.empty())
        Text(background->gameObject(), name + "Label", {0, 0, rect.width, rect.height}, label, fontSize);
    return button;
}

}  // namespace TovikKestrel
