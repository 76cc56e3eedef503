// JNI native calls against a real embedded OpenJDK VM and a small Java class of ours (JniProbe),
// which records each call in static fields that the tests read back through JNI.
#include "engine/backend/jni/jni_native_calls.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vk {
namespace {

// Calls go from C++ through JniNativeCalls into a live Java VM, and the tests read the outcome
// back from the probe class with plain JNI. The VM is shared by all tests, so the fixture clears
// the probe's static fields before each one. The reference tests put a counting table of JNI
// functions between the code and the VM, which shows leaks that the results alone would hide. The
// name uses slashes because FindClass takes that form.
constexpr const char* kProbe = "org/vinylkeys/test/JniProbe";

// One VM per process (JNI allows no second), started by the first test that needs it. A small heap
// makes leaked references show up as an OutOfMemoryError within a few hundred large strings.
JNIEnv* realEnv() {
    // A failed start is remembered as well: the static keeps the null pointer, so later tests fail
    // at once in SetUp and do not try to start a VM again.
    static std::unique_ptr<EmbeddedJvm> jvm = [] {
        std::string error;
        auto vm = EmbeddedJvm::start(VK_JNI_CLASS_PATH, {"-Xmx64m"}, error);
        if (!vm) std::fprintf(stderr, "%s\n", error.c_str());
        return vm;
    }();
    return jvm ? jvm->env() : nullptr;
}

class Jni : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, which is why TearDown
    // checks both pointers before using them.
    void SetUp() override {
        env = realEnv();
        ASSERT_NE(env, nullptr);
        probe = env->FindClass(kProbe);
        ASSERT_NE(probe, nullptr);
        env->CallStaticVoidMethod(probe, env->GetStaticMethodID(probe, "reset", "()V"));
    }
    void TearDown() override {
        // The test thread was not called from Java, so no return to Java frees its local
        // references. Without this, each test would leave one behind.
        if (env && probe) env->DeleteLocalRef(probe);
    }
    // The "I" here and the "J" in longField must match the type the field has in Java; with the
    // wrong letter the lookup finds no field and leaves an exception pending.
    int intField(const char* name) {
        return env->GetStaticIntField(probe, env->GetStaticFieldID(probe, name, "I"));
    }
    long long longField(const char* name) {
        return env->GetStaticLongField(probe, env->GetStaticFieldID(probe, name, "J"));
    }
    // A null field comes back as the text "(null)", so a comparison fails with a readable message.
    // The characters are copied before they are released, since the pointer is invalid afterwards,
    // and the string reference goes last.
    std::string lastUrl() {
        auto s = static_cast<jstring>(
            env->GetStaticObjectField(probe, env->GetStaticFieldID(probe, "lastUrl", "Ljava/lang/String;")));
        if (!s) return "(null)";
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string out(chars);
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        return out;
    }
    JNIEnv* env = nullptr;
    jclass probe = nullptr;
};

TEST_F(Jni, ArgumentsReachJava) {
    JniNativeCalls calls(env);
    StaticMethod m;
    ASSERT_TRUE(calls.findStaticMethod(m, kProbe, "openURL", "(Ljava/lang/String;)V"));
    // The two bytes C3 A9 are one accented letter. JNI reads modified UTF-8, which encodes this
    // letter the same way as standard UTF-8, so the bytes must survive the round trip.
    const std::string url = "https://example.org/caf\xC3\xA9?a=1&b=$(x);c";
    NativeObject text = calls.newStringUTF(url.c_str());
    ASSERT_NE(text, nullptr);
    calls.callStaticVoid(m, {text});
    // Releasing the local reference does not destroy the string: the probe's static field still
    // holds it, so lastUrl can read it afterwards.
    calls.deleteLocalRef(text);
    calls.deleteLocalRef(m.classRef);
    EXPECT_EQ(lastUrl(), url);
    EXPECT_EQ(intField("urlCalls"), 1);

    ASSERT_TRUE(calls.findStaticMethod(m, kProbe, "Vibration", "()V"));
    calls.callStaticVoid(m, {});
    calls.callStaticVoid(m, {});
    calls.deleteLocalRef(m.classRef);
    EXPECT_EQ(intField("vibrations"), 2);
}

TEST_F(Jni, LongResultsKeepAll64BitsForTheCallerToNarrow) {
    JniNativeCalls calls(env);
    struct Case {
        const char* method;
        int64_t value;
    };
    // Neither value fits in 32 bits: the first is above 4 billion and the second is below the
    // smallest int, so cutting either one would change it.
    for (const Case c : {Case{"getAvailableSpace", 0x1'2345'6789}, Case{"negativeSize", -5'000'000'000}}) {
        StaticMethod m;
        ASSERT_TRUE(calls.findStaticMethod(m, kProbe, c.method, "()J")) << c.method;
        EXPECT_EQ(calls.callStaticLong(m, {}), c.value) << c.method;
        calls.deleteLocalRef(m.classRef);
    }
}

// While a Java exception is pending, most JNI functions must not be called. Each call therefore
// has to clear its own before it returns, and a long method that throws gives 0. The last call, to
// Vibration, shows that the VM is still usable.
TEST_F(Jni, JavaExceptionsAreClearedAndLaterCallsWork) {
    JniNativeCalls calls(env);
    test::LogCapture log;
    StaticMethod fails, failsLong, vibrate;
    ASSERT_TRUE(calls.findStaticMethod(fails, kProbe, "fails", "()V"));
    ASSERT_TRUE(calls.findStaticMethod(failsLong, kProbe, "failsLong", "()J"));
    ASSERT_TRUE(calls.findStaticMethod(vibrate, kProbe, "Vibration", "()V"));
    calls.callStaticVoid(fails, {});
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(calls.callStaticLong(failsLong, {}), 0);
    EXPECT_FALSE(env->ExceptionCheck());
    calls.callStaticVoid(vibrate, {});
    EXPECT_EQ(intField("vibrations"), 1);
    EXPECT_EQ(log.lines().size(), 2u) << "one line per exception";
    for (StaticMethod* m : {&fails, &failsLong, &vibrate})
        calls.deleteLocalRef(m->classRef);
}

// ---- counting local references ----

// A JNIEnv whose functions count the local references made and deleted, then forward to the real
// one. Every function the code under test may use is listed; any other one aborts the test.
class CountingEnv {
public:
    explicit CountingEnv(JNIEnv* real) {
        // The table entries are lambdas without captures, since only those convert to plain
        // function pointers. They reach the object through this static pointer, so only one
        // CountingEnv can be in use at a time.
        current_ = this;
        real_ = real;
        void (*trap)() = [] {
            std::fprintf(stderr, "a JNI function the counting env does not forward was called\n");
            std::abort();
        };
        // The table is filled as a row of pointer-sized slots, reserved ones included, before the
        // real entries are set. Done in the other order, this would overwrite the forwarding
        // functions.
        for (size_t i = 0; i < sizeof table_ / sizeof trap; ++i)
            std::memcpy(reinterpret_cast<char*>(&table_) + i * sizeof trap, &trap, sizeof trap);
        table_.FindClass = [](JNIEnv*, const char* name) {
            jclass c = real_->FindClass(name);
            // The comparison adds 1 for a class that was found and 0 for null, so a failed lookup
            // does not count as a reference.
            current_->live += c != nullptr;
            return c;
        };
        // A method ID is not a reference and is never released, so it is forwarded without
        // counting.
        table_.GetStaticMethodID = [](JNIEnv*, jclass c, const char* n, const char* s) {
            return real_->GetStaticMethodID(c, n, s);
        };
        table_.NewStringUTF = [](JNIEnv*, const char* s) {
            jstring r = real_->NewStringUTF(s);
            current_->live += r != nullptr;
            return r;
        };
        // Only the form that takes an array of jvalue is forwarded. The variadic C++ helpers go
        // through a different table entry and would hit the trap.
        table_.CallStaticVoidMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            ++current_->calls;
            real_->CallStaticVoidMethodA(c, m, a);
        };
        table_.CallStaticLongMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            ++current_->calls;
            return real_->CallStaticLongMethodA(c, m, a);
        };
        table_.DeleteLocalRef = [](JNIEnv*, jobject o) {
            // JNI lets null be deleted with no effect, so null must not lower the count.
            current_->live -= o != nullptr;
            real_->DeleteLocalRef(o);
        };
        table_.ExceptionCheck = [](JNIEnv*) { return real_->ExceptionCheck(); };
        table_.ExceptionClear = [](JNIEnv*) { real_->ExceptionClear(); };
        env_.functions = &table_;
    }
    // The forwarding functions use current_ without a check, so this object must outlive whatever
    // calls through it. The tests declare it before JniNativeCalls, which makes it the last of the
    // two to be destroyed.
    ~CountingEnv() { current_ = nullptr; }
    JNIEnv* env() { return &env_; }
    int live = 0;  // local references made through this env and not yet deleted
    int calls = 0; // static method calls that reached Java

private:
    static inline CountingEnv* current_ = nullptr;
    static inline JNIEnv* real_ = nullptr;
    JNINativeInterface_ table_{};
    JNIEnv env_{};
};

TEST_F(Jni, FailedLookupsGiveFalseAndLeaveNothingBehind) {
    CountingEnv counting(env);
    JniNativeCalls calls(counting.env());
    struct Case {
        const char *cls, *name, *sig;
    };
    // The first two rows fail at the class, the second because dots are not accepted. The other
    // three find the class and then fail at the method, so a reference has already been made and
    // must be released: live goes to 1 and back to 0. The last row names a field, not a method.
    for (const Case c : {Case{"org/vinylkeys/test/Missing", "openURL", "(Ljava/lang/String;)V"},
                         Case{"org.vinylkeys.test.JniProbe", "openURL", "(Ljava/lang/String;)V"},
                         Case{kProbe, "closeURL", "(Ljava/lang/String;)V"}, Case{kProbe, "openURL", "()V"},
                         Case{kProbe, "lastUrl", "()V"}}) {
        StaticMethod m;
        EXPECT_FALSE(calls.findStaticMethod(m, c.cls, c.name, c.sig)) << c.cls << "." << c.name << c.sig;
        EXPECT_EQ(m.classRef, nullptr);
        EXPECT_EQ(m.method, nullptr);
        // The check uses the real env, which sees the state of the same thread without passing
        // through the counting table.
        EXPECT_FALSE(env->ExceptionCheck()) << "no exception is left pending";
        EXPECT_EQ(counting.live, 0) << c.cls << "." << c.name << c.sig;
        // The caller's usual pattern after a failed look-up calls nothing.
        calls.callStaticVoid(m, {});
        EXPECT_EQ(calls.callStaticLong(m, {}), 0);
    }
    EXPECT_EQ(counting.calls, 0);
}

// Each round makes three references, a class, a string and a class again, and must end with none.
// With two calls a round, 5000 rounds give the 10000 calls expected at the end, half of them to
// openURL.
TEST_F(Jni, FindCallReleaseLeavesNoLocalReference) {
    CountingEnv counting(env);
    JniNativeCalls calls(counting.env());
    for (int i = 0; i < 5000; ++i) {
        StaticMethod m;
        ASSERT_TRUE(calls.findStaticMethod(m, kProbe, "openURL", "(Ljava/lang/String;)V"));
        NativeObject text = calls.newStringUTF("https://example.org/");
        calls.callStaticVoid(m, {text});
        calls.deleteLocalRef(text);
        calls.deleteLocalRef(m.classRef);
        ASSERT_TRUE(calls.findStaticMethod(m, kProbe, "getAvailableSpace", "()J"));
        calls.callStaticLong(m, {});
        calls.deleteLocalRef(m.classRef);
        // The test stops at the first round that leaks, so the message gives the round where it
        // began.
        ASSERT_EQ(counting.live, 0) << "after round " << i;
    }
    EXPECT_EQ(counting.calls, 10000);
    EXPECT_EQ(intField("urlCalls"), 5000);
}

// Without a local frame, a leaked string stays reachable; 400 strings of 1 MB outgrow the 64 MB heap.
TEST_F(Jni, LargeStringsInALoopDoNotFillTheHeap) {
    JniNativeCalls calls(env);
    // This is 1,048,576 plain ASCII characters, so characters and bytes are the same number.
    const std::string big(1 << 20, 'u');
    for (int i = 0; i < 400; ++i) {
        StaticMethod m;
        ASSERT_TRUE(calls.findStaticMethod(m, kProbe, "openURL", "(Ljava/lang/String;)V"));
        NativeObject text = calls.newStringUTF(big.c_str());
        ASSERT_NE(text, nullptr) << "the heap ran out at round " << i;
        calls.callStaticVoid(m, {text});
        calls.deleteLocalRef(text);
        calls.deleteLocalRef(m.classRef);
    }
    EXPECT_EQ(intField("urlCalls"), 400);
    // 400 strings of 1,048,576 bytes make 419,430,400, which shows that every string arrived at
    // full length.
    EXPECT_EQ(longField("urlBytes"), 400LL << 20);
}

} // namespace
} // namespace vk
