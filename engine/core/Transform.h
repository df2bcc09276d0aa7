#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and the object's children.
// The world position, rotation and scale are kept once computed: a write through a setter (or a new
// parent) marks the object and everything under it, and the next read of a marked one computes
// again. Reads of an unmarked object cost a load; the frame reads world points far more often than
// it moves objects.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace kestrel {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner(owner) {}

    Vector3 localPosition() const { return localPos; }
    Quaternion localRotation() const { return localRot; }
    Vector3 localScale() const { return localScl; }
    void SetLocalPosition(Vector3 value);
    void SetLocalRotation(Quaternion value);
    void SetLocalScale(Vector3 value);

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
    Vector3 position() const { return World().position; }
    // A point of this transform's local space in world space.
    Vector3 TransformPoint(Vector3 local) const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const { return World().rotation; }
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const { return World().scale; }
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    void LookAt(Vector3 target);
    bool IsChildOf(const Transform* ancestor) const;

    // Moves on whenever the world pose may have changed: a write here or above, a new parent. Two
    // equal readings mean the world pose (and every world point of this transform) is what it was,
    // so a value computed from it can be kept. Reading it computes the pose, which is what makes
    // the next change reach this transform.
    uint64_t PoseVersion() const
    {
        World();
        return poseVersion;
    }

private:
    friend class GameObject;
    friend class Engine;
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::One();
    };
    const WorldPose& World() const
    {
        if (!worldKnown)
            ComputeWorld();
        return world;
    }
    void ComputeWorld() const;
    void Moved();   // marks this transform and its whole subtree
    GameObject* owner;
    Vector3 localPos;
    Quaternion localRot;
    Vector3 localScl = Vector3::One();
    mutable WorldPose world;
    mutable bool worldKnown = false;
    uint64_t poseVersion = 0;   // counts the marks
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
};

}  // namespace kestrel
