/*
 * Creates interface objects on the UI layer and gives them the components they need. Canvas makes
 * a root, which the other builders can take as parent. Image and Text start from Panel, which sets
 * the object's rectangle, and Button combines an Image with an optional Text. The returned
 * pointers let callers adjust an element after it is built.
 */
#include "game/scenes/UiFactory.h"

#include <utility>

#include "ui/TovikButtonScale.h"

namespace TovikKestrel {

using kestrel::GameObject;

kestrel::GameObject* UiFactory::Canvas(std::string name, int sortingOrder)
{
    GameObject* o = engine.CreateGameObject(std::move(name));
    o->layer = kestrel::UI_LAYER;
    o->AddComponent<kestrel::Canvas>()->sortingOrder = sortingOrder;
    auto* r = o->AddComponent<kestrel::UiRect>();
    r->size = {kestrel::REFERENCE_WIDTH, kestrel::REFERENCE_HEIGHT};
    return o;
}

kestrel::GameObject* UiFactory::Panel(GameObject* parent, std::string name, kestrel::Rect rect)
{
    GameObject* o = engine.CreateGameObject(std::move(name), parent);
    o->layer = kestrel::UI_LAYER;
    auto* r = o->AddComponent<kestrel::UiRect>();
    r->position = {rect.x, rect.y};
    r->size = {rect.width, rect.height};
    return o;
}

kestrel::Image* UiFactory::Image(GameObject* parent, std::string name, kestrel::Rect rect, kestrel::Color color,
                                 Hits hits, std::string picture)
{
    GameObject* o = Panel(parent, std::move(name), rect);
    auto* image = o->AddComponent<kestrel::Image>();
    image->color = color;
    image->takesHits = hits == Hits::Take;
    image->picture = std::move(picture);
    return image;
}

kestrel::Text* UiFactory::Text(GameObject* parent, std::string name, kestrel::Rect rect, std::string text,
                               float fontSize, kestrel::Color color)
{
    GameObject* o = Panel(parent, std::move(name), rect);
    auto* t = o->AddComponent<kestrel::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

kestrel::Button* UiFactory::Button(GameObject* parent, std::string name, kestrel::Rect rect, kestrel::Color color,
                                   std::string actionName, std::function<void()> action, std::string label,
                                   float fontSize)
{
    // Worked out before name is moved into Image, after which its content can't be relied on.
    // "ReviewNotNow" gives "ReviewNotNowLabel".
    std::string labelName = label.empty() ? std::string() : name + "Label";
    // The background must take hits, since it carries the Button component on the same object.
    kestrel::Image* background = Image(parent, std::move(name), rect, color, Hits::Take, "button");
    auto* button = background->gameObject()->AddComponent<kestrel::Button>();
    background->gameObject()->AddComponent<TovikButtonScale>();   // 95 % while held, and the click
    button->onClick.Bind(std::move(actionName), std::move(action));
    // The label is a child of the background, so its rectangle starts at 0, 0 and spans the whole
    // button. Buttons that show only an icon, such as the review stars, pass no label and get no
    // text object.
    if (!label.empty())
        Text(background->gameObject(), std::move(labelName), {0, 0, rect.width, rect.height}, std::move(label), fontSize);
    return button;
}

}  // namespace TovikKestrel
