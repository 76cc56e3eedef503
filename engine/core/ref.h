// Intrusive reference counting and the autorelease pool that the director drains after every frame.
// Objects start with one reference; create() functions hand that reference to the pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vk {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Gives one reference to the current autorelease pool; returns this for chaining.
    Ref* autorelease();
    uint32_t referenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    uint32_t refs_ = 1;
};

// The pool holds one reference per autorelease() call until drain().
class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases everything added so far (objects added while draining wait for the next drain).
    void drain();
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Owning handle for code that keeps a Ref outside the node tree (the caller's retain/release pair).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// An ordered list that keeps one reference to each element (the engine's retained array).
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector&) = delete;
    RefVector& operator=(const RefVector&) = delete;
    ~RefVector() { clear(); }

    void push_back(T* p) {
        p->retain();
        items_.push_back(p);
    }
    // Removes the first occurrence; returns whether it was there.
    bool erase(T* p) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (*it == p) {
                items_.erase(it);
                p->release();
                return true;
            }
        }
        return false;
    }
    void clear() {
        auto items = std::move(items_);
        items_.clear();
        for (T* p : items) p->release();
    }
    bool contains(const T* p) const {
        for (T* q : items_)
            if (q == p) return true;
        return false;
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    // A snapshot that stays valid while callbacks change the list.
    std::vector<T*> snapshot() const { return items_; }

private:
    std::vector<T*> items_;
};

} // namespace vk
