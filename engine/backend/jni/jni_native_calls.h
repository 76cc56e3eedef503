// Native calls through JNI: static Java methods of the host application looked up by class, name
// and signature on the thread's JNIEnv. On Android the engine's; on Linux an embedded JVM (EmbeddedJvm).
#pragma once

#include "engine/base/native_call.h"

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

namespace vk {

class JniNativeCalls : public NativeCalls {
public:
    // Every call is made on env, so it must come from the thread that makes them all (the engine's
    // main thread, attached to the VM).
    explicit JniNativeCalls(JNIEnv* env) : env_(env) {}

    bool findStaticMethod(StaticMethod& out, const char* className, const char* name,
                          const char* signature) override;
    NativeObject newStringUTF(const char* utf8) override;
    void callStaticVoid(const StaticMethod& method, std::initializer_list<NativeObject> args) override;
    int64_t callStaticLong(const StaticMethod& method, std::initializer_list<NativeObject> args) override;
    void deleteLocalRef(NativeObject object) override;

private:
    // A Java exception left pending would make every later JNI call undefined: report and clear it.
    bool clearException(const char* what, const char* detail);
    JNIEnv* env_;
};

// A Java VM inside this process, for running the JNI path off Android (tests, tools).
class EmbeddedJvm {
public:
    // Starts the VM with the class path and extra options ("-Xmx64m"). A process can hold one VM in
    // its life (JNI allows no second one, even after the first is destroyed). Null, with the reason
    // in error, when the VM cannot start.
    static std::unique_ptr<EmbeddedJvm> start(const std::string& classPath,
                                              const std::vector<std::string>& options, std::string& error);
    // The VM is left running: destroying it would forbid any later one in this process.
    ~EmbeddedJvm() = default;
    JavaVM* vm() const { return vm_; }
    JNIEnv* env() const { return env_; }

private:
    EmbeddedJvm(JavaVM* vm, JNIEnv* env) : vm_(vm), env_(env) {}
    JavaVM* vm_;
    JNIEnv* env_;
};

} // namespace vk
