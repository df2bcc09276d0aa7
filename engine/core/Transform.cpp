#include "engine/core/Transform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

void Transform::SetParent(Transform* newParent, bool keepWorld)
{
    if (newParent == parentTransform || newParent == this)
        return;
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    const bool wasActive = gameObject()->activeInHierarchy();
    if (parentTransform) {
        auto& siblings = parentTransform->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentTransform = newParent;
    if (newParent)
        newParent->childList.push_back(this);
    const bool nowActive = owner->activeSelf() && (!newParent || newParent->gameObject()->activeInHierarchy());
    if (nowActive != wasActive) {
        GameObject::HierarchyChanged();
        if (nowActive)
            owner->engine().Activated();   // no hooks run, but a waiting Start may be due now
    }
    Moved();
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0});
    }
}

namespace {
// Bit for bit, so that writing -0 over 0 still counts as a change.
template <class T>
bool Same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

void Transform::SetLocalPosition(Vector3 value)
{
    if (Same(value, localPos))
        return;   // agents at rest are placed where they stand every frame
    localPos = value;
    Moved();
}

void Transform::SetLocalRotation(Quaternion value)
{
    if (Same(value, localRot))
        return;
    localRot = value;
    Moved();
}

void Transform::SetLocalScale(Vector3 value)
{
    if (Same(value, localScl))
        return;
    localScl = value;
    Moved();
}

void Transform::Moved()
{
    // A kept world pose implies kept poses all the way up (ComputeWorld takes the parent's first),
    // so below a transform that is already marked everything is marked too.
    if (!worldKnown)
        return;
    worldKnown = false;
    ++poseVersion;
    for (Transform* child : childList)
        child->Moved();
}

void Transform::ComputeWorld() const
{
    // The same arithmetic as walking the chain at every read, so a kept value is bit for bit the
    // value a fresh walk gives.
    if (parentTransform) {
        const WorldPose& up = parentTransform->World();
        world.position = parentTransform->TransformPoint(localPos);
        world.rotation = up.rotation * localRot;
        world.scale = Vector3::Scale(up.scale, localScl);
    } else {
        world = {localPos, localRot, localScl};
    }
    worldKnown = true;
}

void Transform::SetAsLastSibling()
{
    if (!parentTransform)
        return;
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

Matrix4 Transform::LocalToWorld() const
{
    Matrix4 local = Matrix4::TRS(localPos, localRot, localScl);
    return parentTransform ? parentTransform->LocalToWorld() * local : local;
}

Vector3 Transform::TransformPoint(Vector3 local) const
{
    // Up the chain, one scale, rotation and offset at a time: the matrix product applied to one
    // point, without building the matrices.
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parentTransform) {
        if (t->localRot == Quaternion::Identity() && t->localScl == Vector3::One())
            p += t->localPos;   // a plain holder: the common case
        else
            p = t->localPos + t->localRot * Vector3::Scale(t->localScl, p);
    }
    return p;
}

void Transform::SetPosition(Vector3 world)
{
    // Under plain holders only, the parents' offsets are all there is to undo.
    Vector3 offset;
    for (const Transform* t = parentTransform; t; t = t->parentTransform) {
        if (!(t->localRot == Quaternion::Identity() && t->localScl == Vector3::One())) {
            SetLocalPosition(parentTransform->WorldToLocal().MultiplyPoint(world));
            return;
        }
        offset += t->localPos;
    }
    SetLocalPosition(world - offset);
}

void Transform::SetRotation(Quaternion world)
{
    SetLocalRotation(parentTransform ? parentTransform->rotation().Inverse() * world : world);
}

void Transform::LookAt(Vector3 target)
{
    Vector3 dir = target - position();
    if (dir.SqrMagnitude() > 1e-12f)
        SetRotation(Quaternion::LookRotation(dir));
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == ancestor)
            return true;
    return false;
}

}  // namespace kestrel
