// Reference counting and the autorelease pool.
// The pool is never destroyed, so objects it still holds at exit stay reachable rather than leaked.
#include "engine/core/ref.h"

#include <cassert>

namespace vk {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refs_ > 0 && "retain() on an object that is being destroyed");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release() without a matching reference");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> objects;
    objects.swap(objects_);
    for (Ref* object : objects)
        object->release();
}

} // namespace vk
