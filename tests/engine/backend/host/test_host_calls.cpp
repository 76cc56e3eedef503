// The desktop host's native calls: the registry and its local references, the URL filter and the
// opener that must never go through a shell, and the size queries.
#include "engine/backend/host/host_calls.h"
#include "engine/backend/host/host_services.h"
#include "tests/support/backend_support.h"

#include <sys/statvfs.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

// Native calls are looked up by class, method and signature, then run against services that only
// record what they were asked to do. A successful lookup hands out a class reference, and strings
// are references too; the caller releases both, and the live count shows whether it did. The URL
// tests swap the process spawn for a recorder, except one that starts a real child through PATH.
// The size tests compare the real figures with the system's own.
constexpr const char* kUtil = "org/example/Util";
constexpr const char* kActivity = "org/example/Activity";

// The services write into the fixture's own members through the captured this. Each test gets a
// new fixture, so the URL list and the vibration count start empty.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        HostServices s;
        s.openUrl = [this](const std::string& url) { urls.push_back(url); };
        s.vibrate = [this] { ++vibrations; };
        // This is 4,886,718,345, too big for 32 bits. A result cut to its low half would come back
        // as 591,751,049, so the check on the returned value would catch it.
        s.freeStorageBytes = [] { return int64_t{0x1'2345'6789}; };
        s.freeMemoryBytes = [] { return int64_t{42}; };
        installHostHandlers(calls, kUtil, kActivity, std::move(s));
    }
    HostCalls calls;
    std::vector<std::string> urls;
    int vibrations = 0;
};

// Every call follows the same order: find the method, call it, release the class reference. The
// release must come before m is used for the next lookup, because that overwrites classRef and the
// old reference could no longer be freed.
TEST_F(Registry, CallsReachTheirHandlersWithTheirArguments) {
    StaticMethod m;
    ASSERT_TRUE(calls.findStaticMethod(m, kUtil, "openURL", "(Ljava/lang/String;)V"));
    NativeObject url = calls.newStringUTF("https://example.org/a?b=c");
    calls.callStaticVoid(m, {url});
    calls.deleteLocalRef(url);
    calls.deleteLocalRef(m.classRef);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://example.org/a?b=c"}));

    ASSERT_TRUE(calls.findStaticMethod(m, kActivity, "Vibration", "()V"));
    calls.callStaticVoid(m, {});
    calls.deleteLocalRef(m.classRef);
    EXPECT_EQ(vibrations, 1);

    ASSERT_TRUE(calls.findStaticMethod(m, kUtil, "getAvailableSpace", "()J"));
    EXPECT_EQ(calls.callStaticLong(m, {}), 0x1'2345'6789) << "all 64 bits reach the caller";
    calls.deleteLocalRef(m.classRef);
    // This class and the one below are not among the names given to installHostHandlers; it
    // registers them by itself.
    ASSERT_TRUE(calls.findStaticMethod(m, kPlatformDebugClass, "getNativeHeapFreeSize", "()J"));
    EXPECT_EQ(calls.callStaticLong(m, {}), 42);
    calls.deleteLocalRef(m.classRef);
    // The gc call has no result to compare. The test shows that the lookup succeeds and that the
    // call is accepted.
    ASSERT_TRUE(calls.findStaticMethod(m, kPlatformSystemClass, "gc", "()V"));
    calls.callStaticVoid(m, {});
    calls.deleteLocalRef(m.classRef);
    // Five class references and one string were made above, and all six must be gone.
    EXPECT_EQ(calls.liveLocalRefs(), 0u);
}

// A failed lookup has to leave both fields of m null, so the caller has nothing to release. The
// rows miss in turn on the class, the method and the signature, and the last passes a null class
// name.
TEST_F(Registry, LookupsThatFailMakeNoReference) {
    struct Case {
        const char *cls, *name, *sig;
    };
    for (const Case c : {Case{"org/example/Missing", "openURL", "(Ljava/lang/String;)V"},
                         Case{kUtil, "closeURL", "(Ljava/lang/String;)V"},
                         Case{kUtil, "openURL", "()V"}, // the signature is part of the name
                         Case{kActivity, "Vibration", "()J"}, Case{nullptr, "gc", "()V"}}) {
        StaticMethod m;
        EXPECT_FALSE(calls.findStaticMethod(m, c.cls, c.name, c.sig))
            << (c.cls ? c.cls : "null") << "." << c.name << c.sig;
        EXPECT_EQ(m.classRef, nullptr);
        EXPECT_EQ(m.method, nullptr);
    }
    EXPECT_EQ(calls.liveLocalRefs(), 0u);
    EXPECT_TRUE(urls.empty());
}

TEST_F(Registry, LocalReferencesLiveUntilDeleted) {
    std::vector<NativeObject> refs;
    for (int i = 0; i < 1000; ++i)
        refs.push_back(calls.newStringUTF("x"));
    EXPECT_EQ(calls.liveLocalRefs(), 1000u);
    for (NativeObject r : refs)
        calls.deleteLocalRef(r);
    EXPECT_EQ(calls.liveLocalRefs(), 0u);
    // Null text gives a null reference and so adds nothing to the live count.
    EXPECT_EQ(calls.newStringUTF(nullptr), nullptr);

    // The capture starts after the thousand normal releases, so the one line it holds can come
    // only from the repeated one.
    test::LogCapture log;
    calls.deleteLocalRef(refs.front()); // a second release is reported, not a crash
    EXPECT_EQ(log.lines().size(), 1u);
}

// Vibration is registered as returning nothing, so asking it for a long yields 0 without running
// the handler. The second call passes a method pointer that no lookup returned. Each refusal logs
// one line, hence two.
TEST_F(Registry, AMethodCalledTheWrongWayDoesNothing) {
    StaticMethod m;
    ASSERT_TRUE(calls.findStaticMethod(m, kActivity, "Vibration", "()V"));
    test::LogCapture log;
    EXPECT_EQ(calls.callStaticLong(m, {}), 0);
    StaticMethod forged;
    forged.method = &forged;
    calls.callStaticVoid(forged, {});
    EXPECT_EQ(vibrations, 0);
    EXPECT_EQ(log.lines().size(), 2u);
    calls.deleteLocalRef(m.classRef);
}

TEST(UrlFilter, OnlyWebPagesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.org", true},
        {"https://example.org/path?q=1#top", true},
        {"HTTPS://EXAMPLE.ORG", true}, // schemes are case-insensitive
        {"https://", false},           // nothing to open
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {" https://example.org", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> spawned;
        test::LogCapture log;
        // The recorder takes the place of starting a process and returns 1, which the opener
        // treats as a successful start. A refused URL must never get this far, so the number of
        // recorded spawns is checked along with the result.
        UrlOpener opener([&](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return 1;
        });
        EXPECT_EQ(opener.open(c.url), c.opened) << c.url;
        EXPECT_EQ(spawned.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(log.lines().size(), c.opened ? 0u : 1u) << c.url;
    }
}

TEST(UrlFilter, TheUrlReachesTheOpenerAsOneUntouchedArgument) {
    // The URL is full of characters a shell would act on: separators, substitutions, a pipe and
    // both quotes. It must arrive as the single argument after the program name, with nothing
    // escaped or removed.
    const std::string url = "https://example.org/a;rm -rf ~;$(touch /tmp/x)`id`|cat&'\"";
    std::vector<std::string> argv;
    UrlOpener opener([&](const std::vector<std::string>& a) {
        argv = a;
        return 1;
    });
    ASSERT_TRUE(opener.open(url));
    EXPECT_EQ(argv, (std::vector<std::string>{"xdg-open", url}));
}

// The real spawn: a fake xdg-open first in PATH writes its arguments to a file. A shell between us
// and it would have run the $(...) and split the URL at the ';'.
TEST(UrlFilter, TheRealOpenerStartsXdgOpenWithoutAShell) {
    test::ScratchDir dir("opener");
    const std::string marker = dir.file("ran-a-shell");
    const std::string out = dir.file("argv.txt");
    {
        // The inner scope closes the script before it is run. Until then its text may still be in
        // the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(dir.file("xdg-open"));
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n";
    }
    std::filesystem::permissions(dir.file("xdg-open"), std::filesystem::perms::owner_all);
    const char* oldPath = getenv("PATH");
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (dir.path().string() + ":" + saved).c_str(), 1);

    // A shell would create the marker by either route, the command after ';' or the substitution,
    // so one missing file rules out both.
    const std::string url = "https://example.org/?a=1;touch " + marker + "&b=$(touch " + marker + ")";
    const bool opened = UrlOpener().open(url);
    // PATH is put back before the assertion, which would otherwise leave the test early with the
    // changed value still set for later tests.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(opened);
    // The opener does not wait; the test does, for the one child it started.
    int status = 0;
    // The loop ends when waitpid returns -1 because no child is left. Only then is the argument
    // file known to be complete.
    while (waitpid(-1, &status, 0) > 0) {
    }
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), url + "\n") << "exactly one argument, unchanged";
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the URL was run";
}

TEST(Sizes, FreeStorageIsTheFileSystemsAndFailsSafely) {
    test::ScratchDir dir("space");
    struct statvfs fs;
    ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
    // f_bavail counts blocks open to ordinary users, in units of f_frsize. Both are widened before
    // multiplying: 10,000,000 blocks of 4096 bytes is 40,960,000,000, beyond 32 bits.
    const int64_t expected = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    const int64_t got = freeStorageBytes(dir.path().string());
    // Other programs write meanwhile: within 1 GiB of what statvfs said a moment ago.
    EXPECT_GT(got, 0);
    EXPECT_LT(std::llabs(got - expected), int64_t(1) << 30);

    test::LogCapture log;
    // A path that can't be queried counts as no free space and logs one line, so callers get 0 and
    // not a negative error value.
    EXPECT_EQ(freeStorageBytes(dir.file("missing/folder")), 0);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_GT(freeMemoryBytes(), 0);
}

} // namespace
} // namespace vk
