// What the JNI tests of the host bridge share: one embedded JVM per test process, the engine's JNI
// native calls behind a wrapper that accounts for every local reference, and access to Java static fields.
#pragma once

#include "engine/backend/jni/jni_native_calls.h"
#include "engine/base/native_call.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace host_test {

// The VM of this process, started on first use with the Java host the test program was built with (a
// process can start only one VM).
inline vk::EmbeddedJvm* jvm() {
    static std::unique_ptr<vk::EmbeddedJvm> vm = [] {
        std::string error;
        auto started = vk::EmbeddedJvm::start(VK_HOST_CLASSES, {"-Xcheck:jni"}, error);
        if (!started) ADD_FAILURE() << error;
        return started;
    }();
    return vm.get();
}

// Forwards to the real JNI calls and keeps the set of local references handed out, so a reference
// the caller never deletes, or deletes twice, is caught.
class CountingCalls : public vk::NativeCalls {
public:
    explicit CountingCalls(JNIEnv* env) : real_(env) {}

    bool findStaticMethod(vk::StaticMethod& out, const char* className, const char* name,
                          const char* signature) override {
        ++lookups;
        if (!real_.findStaticMethod(out, className, name, signature)) return false;
        live.insert(out.classRef);
        return true;
    }
    vk::NativeObject newStringUTF(const char* utf8) override {
        vk::NativeObject s = real_.newStringUTF(utf8);
        if (s) live.insert(s);
        return s;
    }
    void callStaticVoid(const vk::StaticMethod& method,
                        std::initializer_list<vk::NativeObject> args) override {
        ++calls;
        real_.callStaticVoid(method, args);
    }
    int64_t callStaticLong(const vk::StaticMethod& method,
                           std::initializer_list<vk::NativeObject> args) override {
        ++calls;
        return real_.callStaticLong(method, args);
    }
    void deleteLocalRef(vk::NativeObject object) override {
        if (live.erase(object) == 0) ++strayDeletes;
        real_.deleteLocalRef(object);
    }

    std::set<vk::NativeObject> live; // made and not yet deleted
    int lookups = 0, calls = 0, strayDeletes = 0;

private:
    vk::JniNativeCalls real_;
};

// Static fields of a host class, read and written from the test.
class JavaClass {
public:
    JavaClass(JNIEnv* env, const char* name) : env_(env), class_(env->FindClass(name)) {
        if (!class_) {
            env_->ExceptionClear();
            ADD_FAILURE() << "class " << name << " is not on the class path";
        }
    }
    ~JavaClass() {
        if (class_) env_->DeleteLocalRef(class_);
    }
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    int getInt(const char* field) const { return env_->GetStaticIntField(class_, id(field, "I")); }
    void setInt(const char* field, int value) const {
        env_->SetStaticIntField(class_, id(field, "I"), value);
    }
    void setLong(const char* field, int64_t value) const {
        env_->SetStaticLongField(class_, id(field, "J"), value);
    }
    // A String field's text; "<null>" for null.
    std::string getString(const char* field) const {
        auto s = static_cast<jstring>(env_->GetStaticObjectField(class_, id(field, "Ljava/lang/String;")));
        if (!s) return "<null>";
        const char* utf = env_->GetStringUTFChars(s, nullptr);
        std::string text = utf ? utf : "";
        env_->ReleaseStringUTFChars(s, utf);
        env_->DeleteLocalRef(s);
        return text;
    }
    void setString(const char* field, const char* value) const {
        jstring s = value ? env_->NewStringUTF(value) : nullptr;
        env_->SetStaticObjectField(class_, id(field, "Ljava/lang/String;"), s);
        if (s) env_->DeleteLocalRef(s);
    }

private:
    jfieldID id(const char* field, const char* type) const {
        return env_->GetStaticFieldID(class_, field, type);
    }
    JNIEnv* env_;
    jclass class_;
};

// Runs each test with CountingCalls installed; checks afterwards that every reference was released.
class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm(), nullptr);
        env = jvm()->env();
        calls = std::make_unique<CountingCalls>(env);
        vk::setNativeCalls(calls.get());
    }
    void TearDown() override {
        vk::setNativeCalls(nullptr);
        if (!calls) return;
        EXPECT_TRUE(calls->live.empty()) << calls->live.size() << " local reference(s) left behind";
        EXPECT_EQ(calls->strayDeletes, 0) << "a reference was deleted that was not live";
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    }

    JNIEnv* env = nullptr;
    std::unique_ptr<CountingCalls> calls;
};

} // namespace host_test
