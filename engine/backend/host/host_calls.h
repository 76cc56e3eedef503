// The desktop host's side of the native-call interface: static "Java" methods are C++ handlers
// registered by class name, method name and JNI signature, so the game's host bridge runs unchanged.
#pragma once

#include "engine/base/native_call.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vk {

class HostCalls : public NativeCalls {
public:
    // The strings a call was given, in order; null where an argument was not one of our strings.
    using Args = std::vector<const std::string*>;
    using VoidHandler = std::function<void(const Args&)>;
    using LongHandler = std::function<int64_t(const Args&)>;

    HostCalls() = default;
    ~HostCalls() override;
    HostCalls(const HostCalls&) = delete;
    HostCalls& operator=(const HostCalls&) = delete;

    // Registers (or replaces) a method that returns nothing, or a 64-bit integer.
    void registerVoid(const std::string& className, const std::string& name, const std::string& signature,
                      VoidHandler fn);
    void registerLong(const std::string& className, const std::string& name, const std::string& signature,
                      LongHandler fn);

    bool findStaticMethod(StaticMethod& out, const char* className, const char* name,
                          const char* signature) override;
    NativeObject newStringUTF(const char* utf8) override;
    void callStaticVoid(const StaticMethod& method, std::initializer_list<NativeObject> args) override;
    int64_t callStaticLong(const StaticMethod& method, std::initializer_list<NativeObject> args) override;
    void deleteLocalRef(NativeObject object) override;

    // Local references handed out and not yet deleted (class references and strings).
    size_t liveLocalRefs() const { return locals_.size(); }

private:
    struct Method {
        VoidHandler onVoid;
        LongHandler onLong;
    };
    struct Local {
        std::string text; // a string's contents; empty for a class reference
    };
    Args resolve(std::initializer_list<NativeObject> args) const;
    const Method* methodOf(const StaticMethod& m) const;
    NativeObject addLocal(std::string text);

    std::map<std::tuple<std::string, std::string, std::string>, std::unique_ptr<Method>> methods_;
    std::map<NativeObject, std::unique_ptr<Local>> locals_;
};

// The host's services as the desktop (or a headless run) provides them.
struct HostServices {
    std::function<void(const std::string& url)> openUrl;
    std::function<void()> vibrate;
    std::function<int64_t()> freeStorageBytes;
    std::function<int64_t()> freeMemoryBytes;
};

// The platform's own classes the game calls besides the host's.
inline constexpr const char* kPlatformDebugClass = "android/os/Debug";
inline constexpr const char* kPlatformSystemClass = "java/lang/System";

// Registers the calls the game's host bridge makes: utilClass.openURL(String), activityClass.Vibration(),
// utilClass.getAvailableSpace(), the platform's getNativeHeapFreeSize() and gc() (which does nothing).
void installHostHandlers(HostCalls& calls, const std::string& utilClass, const std::string& activityClass,
                         HostServices services);

} // namespace vk
