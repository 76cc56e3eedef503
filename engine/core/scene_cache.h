// The bookkeeping the texture and sprite-frame caches share (texture.h tells why): named entries,
// each marked with the scene that last took it and whether the cache still holds a reference to it.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vk::internal {

// Called by every new scene, before its layers are built.
void noteSceneMade();
// The scenes made so far: the mark of what the newest scene took.
uint64_t sceneGeneration();

// A cache derives from it. T is a Ref that counts in `int weakEntries_` the entries listing it
// without holding it (T befriends SceneCache<T> for it), and whose destructor calls its cache's
// forget while that count is above zero (the cache befriends T for it).
template <class T> class SceneCache {
public:
    // The object of a name, taken by the newest scene; null when not listed.
    T* find(const std::string& name) {
        auto it = entries_.find(name);
        if (it == entries_.end()) return nullptr;
        take(it->second);
        return it->second.object;
    }

    // Lists and holds the object under the name, for the newest scene; replaces what was there.
    void add(const std::string& name, T* object) {
        if (!object) return;
        object->retain(); // before the old entry goes: it may be the same object
        const Entry entry{object, sceneGeneration(), true};
        auto [it, inserted] = entries_.try_emplace(name, entry);
        if (inserted) return;
        letGo(std::exchange(it->second, entry));
    }

    // Lets go of what the newest scene did not take; what is still held elsewhere stays listed.
    void removeUnused() {
        // Listed first, let go of after: an object's last release takes its entries out of the list.
        std::vector<T*> released;
        for (auto& [name, e] : entries_) {
            if (!e.held || e.generation == sceneGeneration()) continue;
            e.held = false;
            ++e.object->weakEntries_;
            released.push_back(e.object);
        }
        for (T* object : released)
            object->release();
    }

    // Forgets every entry; objects still in use live on with their holders.
    void removeAll() {
        auto entries = std::move(entries_);
        entries_.clear();
        // Unlisted first: an object held under one name and listed under another may go with its release.
        for (auto& [name, e] : entries)
            if (!e.held) --e.object->weakEntries_;
        for (auto& [name, e] : entries)
            if (e.held) e.object->release();
    }

    size_t size() const { return entries_.size(); } // the names it lists, held or not

protected:
    // A listed object that is not held is going: its entries go with it.
    void forget(const T* object) {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = !it->second.held && it->second.object == object ? entries_.erase(it) : std::next(it);
    }

private:
    struct Entry {
        T* object;
        uint64_t generation; // of the scene that last took it
        bool held;           // the cache holds a reference
    };

    static void take(Entry& e) {
        e.generation = sceneGeneration();
        if (e.held) return;
        e.object->retain();
        --e.object->weakEntries_;
        e.held = true;
    }

    static void letGo(const Entry& e) {
        if (e.held) {
            e.object->release();
        } else {
            --e.object->weakEntries_;
        }
    }

    std::map<std::string, Entry> entries_;
};

} // namespace vk::internal
