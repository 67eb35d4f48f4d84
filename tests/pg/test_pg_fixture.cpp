// SPDX-License-Identifier: GPL-3.0-or-later
// A GoogleTest program declared with POSTGRES finds the running private server through
// TW_TEST_PG_ENV, whichever case CTest runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string> readEnvFile(const char* path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

TEST(PgFixture, EnvFileNamesTheServer) {
    const char* path = std::getenv("TW_TEST_PG_ENV");
    ASSERT_NE(path, nullptr) << "TW_TEST_PG_ENV is not set";
    const auto values = readEnvFile(path);
    for (const char* key : {"TW_TEST_PG_HOST", "TW_TEST_PG_PORT", "TW_TEST_PG_USER",
                            "TW_TEST_PG_PASSWORD", "TW_TEST_PG_SOCKET", "TW_TEST_PG_URI"}) {
        const auto found = values.find(key);
        ASSERT_NE(found, values.end()) << key << " missing from " << path;
        EXPECT_FALSE(found->second.empty()) << key;
    }
    EXPECT_EQ(values.at("TW_TEST_PG_URI"), "postgresql://" + values.at("TW_TEST_PG_USER") + ":" +
                                               values.at("TW_TEST_PG_PASSWORD") + "@" +
                                               values.at("TW_TEST_PG_HOST") + ":" +
                                               values.at("TW_TEST_PG_PORT") + "/postgres");
}

TEST(PgFixture, QtStillRunsOffscreen) {
    // POSTGRES adds to the environment every test program gets; it must not replace it.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_NE(platform, nullptr);
    EXPECT_STREQ(platform, "offscreen");
}

}  // namespace
