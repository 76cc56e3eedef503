// The information page's two addresses: defaults, and the environment's values when they are web
// addresses; anything else must never reach the host, which would open it with any handler.
#include "host/HostUrls.h"

#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Each test starts with the two page variables unset and leaves them unset, because the
// environment belongs to the whole process and a leftover value would change what a later test
// reads. A test sets a variable, asks HostUrls for the page, then looks at log_: an accepted value
// leaves it empty, a refused one adds a line.
class HostUrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(HostUrls::kHomePageVariable);
        unsetenv(HostUrls::kStorePageVariable);
    }
    void TearDown() override {
        unsetenv(HostUrls::kHomePageVariable);
        unsetenv(HostUrls::kStorePageVariable);
    }
    vk::testing::LogCapture log_;
};

TEST_F(HostUrlsTest, DefaultsAreWebAddresses) {
    EXPECT_EQ(HostUrls::homePage(), HostUrls::kDefaultHomePage);
    EXPECT_EQ(HostUrls::storePage(), HostUrls::kDefaultStorePage);
    EXPECT_TRUE(HostUrls::isWebAddress(HostUrls::kDefaultHomePage));
    EXPECT_TRUE(HostUrls::isWebAddress(HostUrls::kDefaultStorePage));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(HostUrlsTest, EnvironmentOverridesEachPage) {
    setenv(HostUrls::kHomePageVariable, "http://mirror.example/vk", 1);
    // The upper-case scheme is accepted and comes back unchanged, so the check ignores case but
    // does not rewrite the address.
    setenv(HostUrls::kStorePageVariable, "HTTPS://store.example/app?id=1", 1);
    EXPECT_EQ(HostUrls::homePage(), "http://mirror.example/vk");
    EXPECT_EQ(HostUrls::storePage(), "HTTPS://store.example/app?id=1");
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(HostUrlsTest, EmptyVariableMeansUnset) {
    setenv(HostUrls::kHomePageVariable, "", 1);
    EXPECT_EQ(HostUrls::homePage(), HostUrls::kDefaultHomePage);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(HostUrlsTest, OtherValuesFallBackWithOneLine) {
    // Other schemes, web schemes with no host, a space or line break inside, no scheme at all, and
    // a leading space.
    const char* refused[] = {
        "file:///etc/passwd",
        "intent://scan/#Intent;end",
        "javascript:alert(1)",
        "ftp://example.org/",
        "https://",
        "https:///path",
        "http://a b.example/",
        "https://example.org/\n",
        "example.org/download",
        " https://example.org/",
    };
    for (const char* value : refused) {
        SCOPED_TRACE(value);
        // log_ lives for the whole test, so without this the count below would include earlier
        // values' lines.
        log_.clear();
        setenv(HostUrls::kStorePageVariable, value, 1);
        EXPECT_EQ(HostUrls::storePage(), HostUrls::kDefaultStorePage);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find(HostUrls::kStorePageVariable), std::string::npos) << log_.lines()[0];
    }
}

} // namespace
