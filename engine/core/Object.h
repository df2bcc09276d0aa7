#pragma once
// Base of everything that lives in a scene, and Ref<T>, the handle that knows when its object is gone.
// A destroyed object compares equal to none from the moment it is actually destroyed.
#include <cstdint>
#include <memory>

namespace kestrel {

struct ObjectControl {
    void* self = nullptr;   // the live object; null once destroyed
};

class Object {
public:
    Object() : control(std::make_shared<ObjectControl>(ObjectControl{this})) {}
    Object(const Object&) : Object() {}                // a copy is a new object with its own identity
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { control->self = nullptr; }

    const std::shared_ptr<ObjectControl>& Control() const { return control; }

private:
    std::shared_ptr<ObjectControl> control;
};

// Holds an object without owning it. Reads as none once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : control(object ? object->Control() : nullptr), cached(object) {}
    template <class U>
    Ref(const Ref<U>& other) : control(other.RawControl()), cached(other.Get()) {}

    T* Get() const { return control && control->self ? cached : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    const std::shared_ptr<ObjectControl>& RawControl() const { return control; }

private:
    std::shared_ptr<ObjectControl> control;
    T* cached = nullptr;
};

}  // namespace kestrel
