// JNI look-ups and calls. Every failure leaves no pending exception and no local reference behind,
// so the caller's "find, call, release" pattern holds on the failure paths too.
//
// Cannot do: calls from threads other than the one whose JNIEnv it was given; object or array
// results (the game needs none).
#include "engine/backend/jni/jni_native_calls.h"

#include "engine/base/log.h"

namespace vk {
namespace {
// Every argument goes into the object slot of its jvalue, so only methods whose parameters are all
// objects can be called this way; an int or long parameter would read the wrong union member.
std::vector<jvalue> toJava(std::initializer_list<NativeObject> args) {
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (NativeObject a : args) {
        jvalue v;
        v.l = static_cast<jobject>(a);
        values.push_back(v);
    }
    return values;
}
} // namespace

// Answers whether an exception was pending, which callStaticLong uses to decide if its result
// means anything.
bool JniNativeCalls::clearException(const char* what, const char* detail) {
    if (!env_->ExceptionCheck()) return false;
    env_->ExceptionClear();
    log("java: %s %s threw", what, detail ? detail : "");
    return true;
}

bool JniNativeCalls::findStaticMethod(StaticMethod& out, const char* className, const char* name,
                                      const char* signature) {
    if (!className || !name || !signature) return false;
    jclass cls = env_->FindClass(className);
    if (!cls) {
        clearException("FindClass", className); // NoClassDefFoundError
        return false;
    }
    jmethodID method = env_->GetStaticMethodID(cls, name, signature);
    if (!method) {
        clearException("GetStaticMethodID", name); // NoSuchMethodError
        // Since out is not filled on this path, the caller has no handle to release the class
        // with.
        env_->DeleteLocalRef(cls);
        return false;
    }
    // The class reference now belongs to the caller, who hands it to deleteLocalRef. The method id
    // is not a reference and needs no release.
    out.classRef = cls;
    out.method = method;
    return true;
}

NativeObject JniNativeCalls::newStringUTF(const char* utf8) {
    if (!utf8) return nullptr;
    jstring s = env_->NewStringUTF(utf8);
    if (!s) clearException("NewStringUTF", nullptr); // OutOfMemoryError
    return s;
}

void JniNativeCalls::callStaticVoid(const StaticMethod& method, std::initializer_list<NativeObject> args) {
    if (!method.classRef || !method.method) return;
    const std::vector<jvalue> values = toJava(args);
    // The variant ending in A takes an array, which suits an argument count known only at run
    // time. The values have to match the signature used in the look-up; JNI does not check them
    // here.
    env_->CallStaticVoidMethodA(static_cast<jclass>(method.classRef), static_cast<jmethodID>(method.method),
                                values.data());
    // The exception stops here: the caller sees a normal return, and only the log tells that the
    // method threw.
    clearException("static void call", nullptr);
}

int64_t JniNativeCalls::callStaticLong(const StaticMethod& method, std::initializer_list<NativeObject> args) {
    if (!method.classRef || !method.method) return 0;
    const std::vector<jvalue> values = toJava(args);
    const jlong result = env_->CallStaticLongMethodA(static_cast<jclass>(method.classRef),
                                                     static_cast<jmethodID>(method.method), values.data());
    // After a throw the result is undefined, so this is checked before the value is used.
    if (clearException("static long call", nullptr)) return 0;
    return result;
}

void JniNativeCalls::deleteLocalRef(NativeObject object) {
    if (object) env_->DeleteLocalRef(static_cast<jobject>(object));
}

std::unique_ptr<EmbeddedJvm> EmbeddedJvm::start(const std::string& classPath,
                                                const std::vector<std::string>& options, std::string& error) {
    // -Xrs leaves SIGINT and friends to the program (SDL turns them into a quit).
    std::vector<std::string> all = {"-Djava.class.path=" + classPath, "-Xrs"};
    all.insert(all.end(), options.begin(), options.end());
    // Sized once all is complete, because each optionString points into a string of all; adding to
    // all later could move them. One extra option gives three entries: the class path, -Xrs and
    // the extra one.
    std::vector<JavaVMOption> vmOptions(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        vmOptions[i].optionString = const_cast<char*>(all[i].c_str());
        vmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail with an error, where JNI_TRUE would let
    // certain unknown options pass silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // The thread that makes this call becomes attached to the VM, and env is valid on that thread
    // only.
    const jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        error = "cannot start the Java VM (JNI error " + std::to_string(rc) + ")";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<EmbeddedJvm>(new EmbeddedJvm(vm, env));
}

} // namespace vk
