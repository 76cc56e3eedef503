// The native-call interface's default: a host that has none of the methods the game asks for.
// The JNI backend installs the real one; the game then finds "not found" and goes on.
#include "engine/base/native_call.h"

namespace vk {
namespace {
class NoNativeCalls : public NativeCalls {
public:
    bool findStaticMethod(StaticMethod&, const char*, const char*, const char*) override { return false; }
    NativeObject newStringUTF(const char*) override { return nullptr; }
    void callStaticVoid(const StaticMethod&, std::initializer_list<NativeObject>) override {}
    int64_t callStaticLong(const StaticMethod&, std::initializer_list<NativeObject>) override { return 0; }
    void deleteLocalRef(NativeObject) override {}
};

NativeCalls*& installed() {
    static NativeCalls* calls = nullptr;
    return calls;
}
} // namespace

NativeCalls& noNativeCalls() {
    static NoNativeCalls none;
    return none;
}

NativeCalls& nativeCalls() {
    return installed() ? *installed() : noNativeCalls();
}

void setNativeCalls(NativeCalls* calls) {
    installed() = calls;
}

} // namespace vk
