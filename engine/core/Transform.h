#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and the object's children.
#include <vector>

#include "engine/core/Math.h"

namespace kestrel {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner(owner) {}

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();

    GameObject* gameObject() const { return owner; }
    Transform* parent() const { return parentTransform; }
    const std::vector<Transform*>& children() const { return childList; }
    int childCount() const { return int(childList.size()); }
    Transform* GetChild(int i) const { return childList.at(i); }

    // Re-parents; with keepWorld the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool keepWorld = true);
    void SetAsLastSibling();

    Matrix4 LocalToWorld() const;
    Matrix4 WorldToLocal() const { return LocalToWorld().InverseAffine(); }
    Vector3 position() const;
    // A point of this transform's local space in world space.
    Vector3 TransformPoint(Vector3 local) const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    void LookAt(Vector3 target);
    bool IsChildOf(const Transform* ancestor) const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
};

}  // namespace kestrel
