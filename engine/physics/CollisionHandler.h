#pragma once
// The contact callbacks a component receives by also deriving from CollisionHandler. The physics
// system calls them after each fixed step on every such component of both objects, disabled ones too.
namespace kestrel {

class Collider;
class GameObject;

// One side's view of a contact. The pointers are valid for the duration of the call only.
struct Collision {
    Collider* collider = nullptr;       // the other object's collider
    GameObject* gameObject = nullptr;   // the other object
    Collider* thisCollider = nullptr;   // this side's collider of the pair
};

class CollisionHandler {
public:
    virtual ~CollisionHandler() = default;
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
};

}  // namespace kestrel
