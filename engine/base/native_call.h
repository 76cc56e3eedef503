// The native-call interface to the host application: static methods looked up by class name, method
// name and JNI signature, called with opaque object handles, local references released by the caller.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace vk {

using NativeObject = void*; // a local reference (a Java string or class); null = none

struct StaticMethod {
    NativeObject classRef = nullptr; // local reference to the class; release with deleteLocalRef
    void* method = nullptr;          // method id
};

class NativeCalls {
public:
    virtual ~NativeCalls() = default;
    // className uses slashes ("java/lang/System"). False (and no references made) when not found.
    virtual bool findStaticMethod(StaticMethod& out, const char* className, const char* name,
                                  const char* signature) = 0;
    virtual NativeObject newStringUTF(const char* utf8) = 0;
    virtual void callStaticVoid(const StaticMethod& method, std::initializer_list<NativeObject> args) = 0;
    virtual int64_t callStaticLong(const StaticMethod& method, std::initializer_list<NativeObject> args) = 0;
    virtual void deleteLocalRef(NativeObject object) = 0;
};

// The implementation the running program installed (a no-op one that finds nothing by default).
NativeCalls& nativeCalls();
void setNativeCalls(NativeCalls* calls); // null restores the default
// The default: finds no method, makes no object, calls return 0. For backends without a host.
NativeCalls& noNativeCalls();

} // namespace vk
