#pragma once
// Base of everything that lives in a scene, and Ref<T>, the handle that knows when its object is gone.
// A destroyed object compares equal to none from the moment it is actually destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/core/BlockPool.h"

namespace kestrel {

struct ObjectControl {
    void* self = nullptr;   // the live object; null once destroyed
};

class Object {
public:
    Object() : control(std::allocate_shared<ObjectControl>(PoolAllocator<ObjectControl>(), ObjectControl{this})) {}
    Object(const Object&) : Object() {}                // a copy is a new object with its own identity
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { control->self = nullptr; }

    // Every scene object and component, of whatever class, takes its memory from BlockPool: a
    // projectile made in a frame reuses the blocks of one destroyed earlier. The destructor is
    // virtual, so a delete passes the size of the class that was made. Over-aligned classes use
    // the heap's aligned form.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Free(block, size); }
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept
    {
        ::operator delete(block, size, alignment);
    }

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
