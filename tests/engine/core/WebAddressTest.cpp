#include "engine/core/WebAddress.h"

#include <gtest/gtest.h>

#include "WebAddressCases.h"
#include "engine/core/Engine.h"

namespace {

using th::AddressKind;
using th::test::kWebAddressCases;

TEST(WebAddress, TableOfCases) {
    for (const auto& c : kWebAddressCases) {
        SCOPED_TRACE(c.url);
        std::string full = th::WebAddressProblem(c.url, AddressKind::Full);
        std::string base = th::WebAddressProblem(c.url, AddressKind::Base);
        EXPECT_EQ(full.empty(), c.full) << full;
        EXPECT_EQ(base.empty(), c.base) << base;
        const std::string& words = c.full ? base : full;
        EXPECT_NE(words.find(c.problem), std::string::npos) << words;
        // A refusal never repeats the address: it may carry a password.
        if (!words.empty() && std::string(c.url).size() > 8) {
            EXPECT_EQ(words.find(c.url), std::string::npos);
        }
    }
}

TEST(WebAddress, OpenUrlFollowsTheRule) {
    th::EngineConfig config;
    config.echoLog = false;
    th::Engine engine(config);
    for (const auto& c : kWebAddressCases) {
        SCOPED_TRACE(c.url);
        size_t before = engine.openedUrls().size();
        engine.log().TakeCaptured();
        engine.OpenURL(c.url);
        EXPECT_EQ(engine.openedUrls().size(), before + (c.full ? 1 : 0));
        if (!c.full) {
            EXPECT_TRUE(engine.log().Contains("OpenURL refused"));
            if (std::string(c.url).size() > 8) {
                EXPECT_FALSE(engine.log().Contains(c.url));
            }
        }
    }
}

// A NUL inside the address would cut it short wherever it is handed on as C text ("https://good.example"
// opened instead of the whole address the rule was asked about).
TEST(WebAddress, ANulInsideIsRefusedByTheRuleAndByOpenUrl) {
    const std::string withNul("https://example.com/a\0b", 23);
    EXPECT_NE(th::WebAddressProblem(withNul).find("control character"), std::string::npos);
    th::EngineConfig config;
    config.echoLog = false;
    th::Engine engine(config);
    engine.OpenURL(withNul);
    EXPECT_TRUE(engine.openedUrls().empty());
    EXPECT_TRUE(engine.log().Contains("OpenURL refused: it holds a control character"));
}

}  // namespace
