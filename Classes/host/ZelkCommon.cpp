// The host calls: each looks the static method up, calls it and releases every local reference it made,
// so the calls can come every frame without filling the host's reference table.
#include "host/ZelkCommon.h"

#include "engine/base/native_call.h"

#include <algorithm>
#include <limits>

ZelkCommon* ZelkCommon::sm_pSharedZelkCommon = nullptr;

namespace {
void callVoid(const char* className, const char* name) {
    vk::NativeCalls& calls = vk::nativeCalls();
    vk::StaticMethod method;
    if (!calls.findStaticMethod(method, className, name, "()V")) return;
    calls.callStaticVoid(method, {});
    calls.deleteLocalRef(method.classRef);
}

// Free sizes only grow past 2 GiB on bigger devices; clamping keeps "plenty" from reading as "none".
int32_t callSize(const char* className, const char* name) {
    vk::NativeCalls& calls = vk::nativeCalls();
    vk::StaticMethod method;
    if (!calls.findStaticMethod(method, className, name, "()J")) return 0;
    const int64_t bytes = calls.callStaticLong(method, {});
    calls.deleteLocalRef(method.classRef);
    return static_cast<int32_t>(
        std::clamp<int64_t>(bytes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

ZelkCommon::ZelkCommon() {
    sm_pSharedZelkCommon = this;
}

ZelkCommon::~ZelkCommon() {
    sm_pSharedZelkCommon = nullptr;
}

ZelkCommon* ZelkCommon::sharedZelkCommon() {
    if (!sm_pSharedZelkCommon) new ZelkCommon();
    return sm_pSharedZelkCommon;
}

void ZelkCommon::openURL(const char* url) {
    vk::NativeCalls& calls = vk::nativeCalls();
    vk::StaticMethod method;
    if (!calls.findStaticMethod(method, kUtilClass, "openURL", "(Ljava/lang/String;)V")) return;
    // A string that could not be made leaves the host with an error pending: no call may follow it.
    if (vk::NativeObject text = url ? calls.newStringUTF(url) : nullptr) {
        calls.callStaticVoid(method, {text});
        calls.deleteLocalRef(text);
    }
    calls.deleteLocalRef(method.classRef);
}

void ZelkCommon::Vibration() {
    callVoid(kActivityClass, "Vibration");
}

int32_t ZelkCommon::getAvailableSpace() {
    return callSize(kUtilClass, "getAvailableSpace");
}

int32_t ZelkCommon::getAvailableMemory() {
    return callSize("android/os/Debug", "getNativeHeapFreeSize");
}

void ZelkCommon::gc() {
    callVoid("java/lang/System", "gc");
}
