#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace kestrel {

void Transform::SetParent(Transform* newParent, bool keepWorld)
{
    if (newParent == parentTransform || newParent == this)
        return;
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parentTransform) {
        auto& siblings = parentTransform->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentTransform = newParent;
    GameObject::HierarchyChanged();
    if (newParent)
        newParent->childList.push_back(this);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
        localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                      ps.z != 0 ? worldScale.z / ps.z : 0};
    }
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
    Matrix4 local = Matrix4::TRS(localPosition, localRotation, localScale);
    return parentTransform ? parentTransform->LocalToWorld() * local : local;
}

Vector3 Transform::position() const { return parentTransform ? parentTransform->TransformPoint(localPosition) : localPosition; }

Vector3 Transform::TransformPoint(Vector3 local) const
{
    // Up the chain, one scale, rotation and offset at a time: the matrix product applied to one
    // point, without building the matrices.
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parentTransform) {
        if (t->localRotation == Quaternion::Identity() && t->localScale == Vector3::One())
            p += t->localPosition;   // a plain holder: the common case
        else
            p = t->localPosition + t->localRotation * Vector3::Scale(t->localScale, p);
    }
    return p;
}

void Transform::SetPosition(Vector3 world)
{
    // Under plain holders only, the parents' offsets are all there is to undo.
    Vector3 offset;
    for (const Transform* t = parentTransform; t; t = t->parentTransform) {
        if (!(t->localRotation == Quaternion::Identity() && t->localScale == Vector3::One())) {
            localPosition = parentTransform->WorldToLocal().MultiplyPoint(world);
            return;
        }
        offset += t->localPosition;
    }
    localPosition = world - offset;
}

Quaternion Transform::rotation() const
{
    return parentTransform ? parentTransform->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world)
{
    localRotation = parentTransform ? parentTransform->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const
{
    return parentTransform ? Vector3::Scale(parentTransform->lossyScale(), localScale) : localScale;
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
