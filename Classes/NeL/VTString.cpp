// CVTString blocks and growth; every block change goes through init/quit, so the empty block is never freed.
// Text handed in may lie in the string itself (s += s), so an old block is freed only after the copy.
#include "NeL/VTString.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

CVTString::EmptyRep CVTString::nullrep_ = {{0, 0}, {0, 0, 0, 0}};

namespace {
// A block of capacity c takes (c + 15) rounded down to a multiple of 4 bytes: the two counts,
// c characters and the terminator.
std::size_t blockBytes(unsigned cap) {
    return (static_cast<std::size_t>(cap) + 15) & ~std::size_t{3};
}

// Bigger than this the 32-bit counts and the (length + capacity) growth step could wrap.
[[maybe_unused]] constexpr unsigned kMaxCapacity = 0x7FFFFFF0u;
} // namespace

void CVTString::init(unsigned len, unsigned cap) {
    assert(len <= cap && "CVTString::init: length beyond capacity");
    assert(cap <= kMaxCapacity && "CVTString::init: capacity too large");
    if (cap == 0) {
        rep_ = nullrep();
        return;
    }
    void* block = std::malloc(blockBytes(cap));
    if (!block) throw std::bad_alloc();
    rep_ = static_cast<Rep*>(block);
    rep_->capacity = cap;
    rep_->size = len;
    rep_->str()[len] = '\0';
}

void CVTString::quit() {
    if (rep_ != nullrep()) std::free(rep_);
    rep_ = nullrep();
}

CVTString::CVTString(const char* text)
    : CVTString(text, text ? static_cast<unsigned>(std::strlen(text)) : 0) {}

CVTString::CVTString(const char* text, unsigned len) : rep_(nullrep()) {
    init(len);
    if (len) std::memcpy(rep_->str(), text, len);
}

CVTString::CVTString(const CVTString& other) : CVTString(other.data(), other.length()) {}

CVTString& CVTString::operator=(const CVTString& other) {
    return assign(other.data(), other.length());
}

CVTString& CVTString::operator=(const char* text) {
    return assign(text, text ? static_cast<unsigned>(std::strlen(text)) : 0);
}

unsigned CVTString::find(char c, unsigned start) const {
    if (start >= length()) return npos;
    const void* hit = std::memchr(data() + start, c, length() - start);
    return hit ? static_cast<unsigned>(static_cast<const char*>(hit) - data()) : npos;
}

void CVTString::reserve(unsigned n) {
    if (capacity() >= n) return;
    Rep* old = rep_;
    init(old->size, n);
    std::memcpy(rep_->str(), old->str(), old->size);
    if (old != nullrep()) std::free(old);
}

CVTString& CVTString::assign(const char* text, unsigned len) {
    if (capacity() < len || capacity() > 3 * static_cast<std::uint64_t>(len) + 24) {
        Rep* old = rep_;
        init(len);
        if (len) std::memcpy(rep_->str(), text, len);
        if (old != nullrep()) std::free(old);
    } else {
        if (len) std::memmove(rep_->str(), text, len);
        set_size(len);
    }
    return *this;
}

CVTString& CVTString::append(const char* text, unsigned len) {
    if (len == 0) return *this;
    assert(len <= kMaxCapacity - length() && "CVTString::append: text too long");
    const unsigned oldLen = length();
    const unsigned newLen = oldLen + len;
    if (capacity() < newLen) {
        // Grow to (needed length + old capacity); copy before the old block goes, as text may live in it.
        Rep* old = rep_;
        init(oldLen, newLen + old->capacity);
        std::memcpy(rep_->str(), old->str(), oldLen);
        std::memcpy(rep_->str() + oldLen, text, len);
        if (old != nullrep()) std::free(old);
    } else {
        std::memmove(rep_->str() + oldLen, text, len);
    }
    set_size(newLen);
    return *this;
}

void CVTString::swap(CVTString& other) {
    Rep* mine = rep_;
    rep_ = other.rep_;
    other.rep_ = mine;
}

void CVTString::set_size(unsigned n) {
    assert(n <= capacity() && "CVTString::set_size: beyond capacity");
    if (rep_ == nullrep()) return; // already length 0 with its terminator
    rep_->size = n;
    rep_->str()[n] = '\0';
}

bool operator==(const CVTString& a, const CVTString& b) {
    return a.length() == b.length() && std::memcmp(a.data(), b.data(), a.length()) == 0;
}
bool operator==(const CVTString& a, const char* b) {
    return std::strcmp(a.c_str(), b ? b : "") == 0;
}
bool operator==(const char* a, const CVTString& b) {
    return b == a;
}
bool operator!=(const CVTString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CVTString& b) {
    return !(b == a);
}
bool operator<(const CVTString& a, const CVTString& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

CVTString operator+(const CVTString& a, const CVTString& b) {
    CVTString joined;
    joined.reserve(a.length() + b.length());
    joined.append(a.data(), a.length());
    joined.append(b.data(), b.length());
    return joined;
}
CVTString operator+(const CVTString& a, const char* b) {
    return a + CVTString(b);
}
CVTString operator+(const char* a, const CVTString& b) {
    return CVTString(a) + b;
}
