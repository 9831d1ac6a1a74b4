/*
 * Tests that current_endpoints reads address overrides from the environment only once overriding
 * has been allowed. The same fake environment stays installed throughout, so the opt-in is the
 * only thing that changes between the two readings. Both results are separate values, which lets
 * the second be compared with the first.
 */
#include "runtime/endpoints.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "support/endpoint_overrides.h"
#include "support/fake_env.h"

namespace tallowbox::runtime {
namespace {

TEST(Endpoints, TheEnvironmentCountsOnlyAfterTheOptIn) {
    testing::FakeEnv env;
    env.values = {
        {"TALLOWBOX_API_BASE", "https://127.0.0.1:1/"},        {"TALLOWBOX_STORAGE_BASE", "https://127.0.0.1:2//"},
        {"TALLOWBOX_STORAGE_SUFFIX", "evil.invalid"},          {"TALLOWBOX_GITHUB_API_BASE", "https://127.0.0.1:3"},
        {"TALLOWBOX_GITHUB_WEB_BASE", "https://127.0.0.1:4/"}, {"TALLOWBOX_CA_FILE", "/tmp/other-ca.pem"},
    };
    platform::ScopedPlatform scoped{{.env = &env}};

    // The application: compiled-in values and the system's authorities, whatever the environment says.
    Endpoints shipped = current_endpoints();
    EXPECT_EQ(shipped.api_base, "https://api.tallowbox.gg");
    EXPECT_EQ(shipped.storage_base, "https://releases.tallowbox.gg");
    EXPECT_EQ(shipped.storage_suffix, "r2.cloudflarestorage.com");
    EXPECT_EQ(shipped.github_api_base, "https://api.github.com");
    EXPECT_EQ(shipped.github_web_base, "https://github.com");
    EXPECT_EQ(shipped.ca_file, "");

    // Allows overrides for the rest of the test; the variables were already set above and had no
    // effect until now.
    testing::ScopedEndpointOverrides overrides;
    Endpoints overridden = current_endpoints();
    EXPECT_EQ(overridden.api_base, "https://127.0.0.1:1");
    // Trailing slashes are trimmed however many there are: the variable ends in two, the one for
    // api_base in one.
    EXPECT_EQ(overridden.storage_base, "https://127.0.0.1:2");
    EXPECT_EQ(overridden.storage_suffix, "evil.invalid");
    EXPECT_EQ(overridden.github_api_base, "https://127.0.0.1:3");
    EXPECT_EQ(overridden.github_web_base, "https://127.0.0.1:4");
    EXPECT_EQ(overridden.ca_file, "/tmp/other-ca.pem");
    // No variable was set for the site address, so it keeps its compiled-in value.
    EXPECT_EQ(overridden.site_url, shipped.site_url);
}

}  // namespace
}  // namespace tallowbox::runtime
