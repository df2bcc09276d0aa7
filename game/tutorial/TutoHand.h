#pragma once
// The tutorial's pointer hand with its instruction text. It glides from one screen point to another
// and starts over, or rests on a button when both points are the same; its animation states say what
// the finger does there. The match controller also uses it as its waiting notice.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace kestrel {
class Image;
class Text;
}

namespace TovikKestrel {

class TutoHand : public kestrel::Behaviour<TutoHand> {
public:
    // Where the fingertip sits in the hand picture's rectangle, as fractions of its size.
    static constexpr float TIP_X = 0.5f;
    static constexpr float TIP_Y = 0.1f;

    kestrel::Ref<kestrel::GameObject> HandAnimationHolder;   // the hand picture, moved in screen points
    kestrel::Ref<kestrel::Text> text;
    kestrel::Ref<kestrel::Image> textBackground;
    kestrel::Ref<kestrel::Animator> animator;
    kestrel::Vector3 fromScreenPoint;
    kestrel::Vector3 toScreenPoint;
    float _speed = 1;      // screen units per second
    float MoveTime = 1;    // seconds for one trip from start to end; set by the designer
    bool isShow = false;
    bool onInterface = true;   // the points are on interface elements, not on the board
    std::string currentAnimation;   // the state last asked for

    // Sets the text and a path between the world positions of two scene objects, seen through the
    // main camera; the speed makes one trip take MoveTime.
    void init(const std::string& message, kestrel::GameObject* fromTransform, kestrel::GameObject* toTransform);
    // Sets the text and a path between two screen points; the speed stays. Equal points rest the
    // hand on one place.
    void init(const std::string& message, kestrel::Vector3 fromPoint, kestrel::Vector3 toPoint);
    void Show();
    void Hide();
    void SetAnimation(const std::string& state);
    void SetText(const std::string& value);

    // The screen point the fingertip is at now.
    kestrel::Vector3 ScreenPoint() const { return point; }
    // The centre of an interface element's rectangle, as a screen point.
    static kestrel::Vector3 ScreenPointOf(const kestrel::GameObject* element);

    void Start() override;
    void Update() override;
    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    void PlaceHand();
    void PlaceText();
    kestrel::Vector3 point;
};

}  // namespace TovikKestrel
