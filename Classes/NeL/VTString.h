// CVTString: the data layer's byte string, one pointer to a counted block or to the shared empty block.
// Its growth rules keep repeated appends cheap and give a tight block back when a much shorter text arrives.
#pragma once

#include <cstdint>

class CVTString {
public:
    // "Not found" from find(): all bits set.
    static constexpr unsigned npos = 0xFFFFFFFFu;

    constexpr CVTString() : rep_(nullrep()) {}
    CVTString(const char* text);
    CVTString(const char* text, unsigned len);
    CVTString(const CVTString& other);
    ~CVTString() { quit(); }

    CVTString& operator=(const CVTString& other);
    CVTString& operator=(const char* text);
    CVTString& operator+=(const CVTString& other) { return append(other.data(), other.length()); }

    unsigned length() const { return rep_->size; }
    unsigned capacity() const { return rep_->capacity; }
    const char* c_str() const { return rep_->str(); }
    const char* data() const { return rep_->str(); }
    char* start() { return rep_->str(); }
    const char* finish() const { return rep_->str() + rep_->size; }

    // First position >= start holding c; npos when start >= length() or c is absent.
    unsigned find(char c, unsigned start = 0) const;

    void reserve(unsigned n);
    CVTString& assign(const char* text, unsigned len);
    CVTString& append(const char* text, unsigned len);
    void swap(CVTString& other);

    // Sets the length (at most the capacity) and writes the terminator after it.
    void set_size(unsigned n);

private:
    // The block header; the characters and their terminator follow it in the same allocation.
    struct Rep {
        std::uint32_t size;
        std::uint32_t capacity;
        char* str() { return reinterpret_cast<char*>(this) + sizeof(Rep); }
        const char* str() const { return reinterpret_cast<const char*>(this) + sizeof(Rep); }
    };
    // The shared empty representation: length 0, capacity 0, text "". Never freed, never written.
    struct EmptyRep {
        Rep rep;
        char text[4];
    };
    static EmptyRep nullrep_;
    static constexpr Rep* nullrep() { return &nullrep_.rep; }

    // A block for len characters with room for cap (the shared empty one when cap is 0).
    void init(unsigned len) { init(len, len); }
    void init(unsigned len, unsigned cap);
    void quit();

    Rep* rep_;
};

bool operator==(const CVTString& a, const CVTString& b);
bool operator==(const CVTString& a, const char* b);
bool operator==(const char* a, const CVTString& b);
bool operator!=(const CVTString& a, const char* b);
bool operator!=(const char* a, const CVTString& b);
// Byte-wise order of the C texts: it orders the catalogue's maps.
bool operator<(const CVTString& a, const CVTString& b);

CVTString operator+(const CVTString& a, const CVTString& b);
CVTString operator+(const CVTString& a, const char* b);
CVTString operator+(const char* a, const CVTString& b);
