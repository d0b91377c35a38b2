/*
 * Runs the ad server over real HTTP and reads its VAST answers as a player would: ask for an ad,
 * take the addresses out of the document, then fetch the creative, report events or follow
 * wrappers. Recorded events are checked directly in the server's database. Each endpoint test
 * calls StartServer before its first request, passing a function that alters the options where the
 * default behaviour is not wanted. The last two tests need no running server: they parse command
 * lines and load ad catalogues from temporary folders.
 */
#include "server/AdsEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "ServerFixture.h"

namespace {

using th::server::AdFailure;
using th::server::AdsOptionResult;
using th::server::AdsOptions;
using th::server::DbRow;
using th::server::ServerOptions;
using th::server::test::ServerTest;
using th::server::test::TempDir;
using Clock = std::chrono::steady_clock;

// Kept as a std::string so that the tests can append their queries with +.
const std::string kVast = th::server::AdsEndpoint::kVastPath;

// The documents are searched as plain text, not parsed as XML, so the expected parts also fix the
// order of attributes and the spacing.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The first CDATA address after `tag` in a document.
std::string AddressAfter(const std::string& doc, const std::string& tag) {
    // The tag may be just the beginning of a name and has to be followed by a CDATA section. The 9
    // added below is the length of the CDATA opening. A missing tag gives an empty string.
    size_t at = doc.find(tag);
    if (at == std::string::npos) return "";
    size_t start = doc.find("<![CDATA[", at) + 9;
    return doc.substr(start, doc.find("]]>", start) - start);
}

class AdsEndpointTest : public ServerTest {
protected:
    // With no answer a marker text is returned, so the caller's check fails readably instead of
    // reading an empty result. A wrong status is reported, but the body still goes back to the
    // caller.
    std::string Ask(const std::string& format, int expectStatus = 200) {
        auto res = client->Get(kVast + "?unit=u-1&format=" + format + "&keywords=zelpo-ordane-sample");
        if (!res) return "<no answer>";
        EXPECT_EQ(res->status, expectStatus) << res->body;
        return res->body;
    }
    // The path and query of a full address of this server.
    std::string Target(const std::string& url) { return url.substr(url.find('/', 7)); }
};

TEST_F(AdsEndpointTest, AnswersEachFormatWithAVastAdOfTheHouseAds) {
    StartServer();
    std::string interstitial = Ask("interstitial");
    EXPECT_TRUE(Contains(interstitial, "<VAST version=\"4.1\"")) << interstitial;
    EXPECT_TRUE(Contains(interstitial, "<Ad id=\"sawmill-tycoon\">"));
    // The skip offset of 5 s is part of the opening tag, ahead of the 15 s duration.
    EXPECT_TRUE(
        Contains(interstitial, "<Linear skipoffset=\"00:00:05.000\"><Duration>00:00:15.000</Duration>"));
    EXPECT_TRUE(
        Contains(interstitial, "<MediaFile delivery=\"progressive\" type=\"image/png\" width=\"1280\""));
    // The house ads serving a format take turns.
    EXPECT_TRUE(Contains(Ask("interstitial"), "<Ad id=\"river-ferry\">"));
    // The third request returns to the first ad, so two ads share this format and the server keeps
    // its place between requests.
    EXPECT_TRUE(Contains(Ask("interstitial"), "<Ad id=\"sawmill-tycoon\">"));

    std::string rewarded = Ask("rewarded");
    // Linear closes at once, without a skipoffset, so unlike the interstitial a rewarded ad offers
    // no skip.
    EXPECT_TRUE(Contains(rewarded, "<Linear><Duration>00:00:15.000</Duration>")) << rewarded;
    std::string banner = Ask("banner");
    EXPECT_TRUE(Contains(banner, "<NonLinearAds>")) << banner;
    EXPECT_TRUE(Contains(banner, "<StaticResource creativeType=\"image/png\">"));

    // The creative is served from the address in the document.
    std::string media = AddressAfter(interstitial, "<MediaFile");
    // The client wants only path and query. Target starts its search for a slash after the seven
    // characters of the scheme, so it finds the one that begins the path.
    auto image = client->Get(Target(media));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    std::ifstream file(std::string(TIMBERHAUL_SERVER_ADS_DIR) + "/sawmill_tycoon_1280x720.png",
                       std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration. The file is opened in binary mode so that the comparison covers its exact
    // bytes.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(image->body, bytes);
}

TEST_F(AdsEndpointTest, RecordsTrackingEventsAndRefusesStrangeOnes) {
    StartServer();
    std::string doc = Ask("interstitial");
    std::string impression = AddressAfter(doc, "<Impression");
    std::string complete = AddressAfter(doc, "event=\"complete\"");
    // The impression is reported before the completion, and the query orders by id, so the rows
    // must come back in that order.
    ASSERT_TRUE(client->Get(Target(impression)));
    auto res = client->Get(Target(complete));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto rows = server->core().database().Query("SELECT ad, format, unit, event FROM ad_events ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (DbRow{std::string("sawmill-tycoon"), std::string("interstitial"), std::string("u-1"),
                              std::string("impression")}));
    EXPECT_EQ(std::get<std::string>(rows[1][3]), "complete");

    // Among these are an unknown event, ad and format, an empty and a missing unit, and a unit
    // with an encoded line break. Each must be answered with 400, not served or ignored.
    const char* bad[] = {
        "/ads/track?ad=sawmill-tycoon&format=interstitial&unit=u&event=explode",
        "/ads/track?ad=nobody&format=interstitial&unit=u&event=start",
        "/ads/track?ad=sawmill-tycoon&format=video&unit=u&event=start",
        "/ads/track?ad=sawmill-tycoon&format=interstitial&unit=&event=start",
        "/ads/vast?unit=u&format=video",
        "/ads/vast?format=banner",
        "/ads/vast?unit=a%0Ab&format=banner",
        "/ads/wrapper?level=9&ad=sawmill-tycoon&format=interstitial&unit=u",
        "/ads/wrapper?level=0&ad=river-ferry&format=banner&unit=u",
    };
    for (const char* target : bad) {
        auto r = client->Get(target);
        ASSERT_TRUE(r) << target;
        EXPECT_EQ(r->status, 400) << target;
    }
    // The count is still two, so refused events were turned away before anything was stored.
    EXPECT_EQ(server->core().database().Query("SELECT id FROM ad_events").size(), 2u);
    // Length is checked as well as content: a unit of 129 characters is refused.
    auto longUnit = client->Get(kVast + "?format=banner&unit=" + std::string(129, 'u'));
    ASSERT_TRUE(longUnit);
    EXPECT_EQ(longUnit->status, 400);
}

TEST_F(AdsEndpointTest, FillRateIsExactPerFormat) {
    StartServer([](ServerOptions& o) {
        o.ads.interstitial.fill = 0.5;
        o.ads.banner.fill = 0;
    });
    int filled = 0;
    // A share of 0.5 must fill exactly 4 of 8 requests. Choosing at random would meet that only
    // sometimes, so the server has to keep count.
    for (int i = 0; i < 8; ++i) filled += Contains(Ask("interstitial"), "<InLine>");
    EXPECT_EQ(filled, 4);
    // A fill of 0 still answers with status 200 and a valid VAST root that holds no ad. Rewarded,
    // whose fill was not changed, goes on serving.
    std::string empty = Ask("banner");
    EXPECT_TRUE(Contains(empty, "<VAST version=\"4.1\" xmlns=\"http://www.iab.com/VAST\"/>")) << empty;
    EXPECT_TRUE(Contains(Ask("rewarded"), "<InLine>"));
}

TEST_F(AdsEndpointTest, WrappersLeadToTheInlineAd) {
    StartServer([](ServerOptions& o) { o.ads.wrappers = 2; });
    std::string doc = Ask("banner");
    int wrappers = 0;
    // Every round replaces the document with the one its wrapper points to: two wrappers, then the
    // inline ad. The limit of 10 ends the loop if a wrapper should lead back to itself.
    while (Contains(doc, "<Wrapper>") && wrappers < 10) {
        ++wrappers;
        auto next = client->Get(Target(AddressAfter(doc, "<VASTAdTagURI")));
        ASSERT_TRUE(next);
        doc = next->body;
    }
    EXPECT_EQ(wrappers, 2);
    EXPECT_TRUE(Contains(doc, "<Ad id=\"sawmill-tycoon-banner\">")) << doc;
}

TEST_F(AdsEndpointTest, FailuresAndLatencyAsTheCommandLineAsks) {
    StartServer([](ServerOptions& o) {
        o.ads.interstitial.failure = AdFailure::Error;
        o.ads.rewarded.failure = AdFailure::Malformed;
        o.ads.banner.latencyMs = 200;
    });
    EXPECT_TRUE(Contains(Ask("interstitial", 500), "ad server failure"));
    // Ask expects status 200 here, so the fault lies in the document alone: its closing tag is
    // missing.
    std::string malformed = Ask("rewarded");
    EXPECT_FALSE(Contains(malformed, "</VAST>"));
    auto start = Clock::now();
    EXPECT_TRUE(Contains(Ask("banner"), "<InLine>"));
    // Only the lower bound is checked, since the time on top of the 200 ms depends on the machine.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(AdsEndpointTest, AClosedOrStalledAnswerNeverArrivesAndStopsNoShutdown) {
    StartServer([](ServerOptions& o) {
        o.ads.interstitial.failure = AdFailure::Close;
        o.ads.banner.failure = AdFailure::Stall;
        o.ads.rewarded.failure = AdFailure::NoCreative;
    });
    auto closed = client->Get(kVast + "?unit=u&format=interstitial");
    // A closed connection may reach the client as no result or as an empty one, so both are
    // accepted; only a complete answer with a body fails.
    EXPECT_FALSE(closed && closed->status == 200 && !closed->body.empty());
    // NoCreative still delivers an ad, but its media is offered as video/mp4 instead of the images
    // used elsewhere. This request comes before the read timeout is shortened.
    EXPECT_TRUE(Contains(Ask("rewarded"), "type=\"video/mp4\""));

    // The arguments are seconds and microseconds, which makes 300 ms. The check below asks for 250
    // ms to allow for timer inaccuracy, and it shows that the client really waited and was not
    // refused at once.
    client->set_read_timeout(0, 300 * 1000);
    auto start = Clock::now();
    auto stalled = client->Get(kVast + "?unit=u&format=banner");
    EXPECT_FALSE(stalled);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // The stalled handler is still waiting; stopping the server ends its wait at once.
    start = Clock::now();
    // Stop has to wake the waiting handler itself; if it waited for the stall to run out, the
    // limit of two seconds would be passed.
    server->core().Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(AdsOptions, ReadsPerFormatBehaviour) {
    std::string error;
    // "all" sets the three formats to 0.25 and the later "banner=1" overrides one of them. Formats
    // an option does not name keep their defaults, as the banner's failure of None shows.
    auto o = th::server::ParseServerOptions(
        {"--data", "d", "--ads-fill", "all=0.25,banner=1", "--ads-latency", "rewarded=150", "--ads-failure",
         "interstitial=stall", "--ads-wrappers", "3", "--ads-dir", "/tmp/ads"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(o->ads.interstitial.fill, 0.25);
    EXPECT_DOUBLE_EQ(o->ads.rewarded.fill, 0.25);
    EXPECT_DOUBLE_EQ(o->ads.banner.fill, 1);
    EXPECT_EQ(o->ads.rewarded.latencyMs, 150);
    EXPECT_EQ(o->ads.interstitial.failure, AdFailure::Stall);
    EXPECT_EQ(o->ads.banner.failure, AdFailure::None);
    EXPECT_EQ(o->ads.wrappers, 3);
    EXPECT_EQ(o->ads.dir, "/tmp/ads");

    // Each case pairs faulty arguments with text the error must contain. They cover a share above
    // 1, an unknown or absent format, a negative and a fractional latency, an unknown failure, too
    // many wrappers and an empty folder.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--ads-fill", "interstitial=2"},
         "--ads-fill needs a share from 0 to 1 for interstitial, not \"2\""},
        {{"--ads-fill", "video=1"}, "FORMAT interstitial, rewarded, banner or all, not \"video=1\""},
        {{"--ads-fill", "0.5"}, "not \"0.5\""},
        {{"--ads-latency", "banner=-1"}, "--ads-latency"},
        {{"--ads-latency", "banner=1.5"}, "--ads-latency"},
        {{"--ads-failure", "banner=explode"}, "none, error, close, stall, malformed or no-creative"},
        {{"--ads-wrappers", "6"}, "--ads-wrappers"},
        {{"--ads-dir", ""}, "--ads-dir needs a folder"},
    };
    for (const Case& c : cases) {
        // "--data" is supplied every time so that the ads option is the only thing left to
        // complain about.
        std::vector<std::string> args = {"--data", "d"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_FALSE(th::server::ParseServerOptions(args, error)) << c.mentions;
        EXPECT_TRUE(Contains(error, c.mentions)) << error;
    }
}

TEST(HouseAds, ACatalogueThatIsNotValidStopsTheServerNamingWhere) {
    // The length is given explicitly: 8 bytes of PNG signature and 4 dots. It is no real picture,
    // yet it loads at the end of this test, so the signature is enough for the loader.
    const std::string png("\x89PNG\r\n\x1a\n....", 12);
    const std::string good =
        R"({"id": "a", "title": "A", "formats": ["interstitial"], "creative": "a.png", "clickThrough": "https://x.test", "duration": 10})";
    // Several catalogues omit the fields after the faulty one, so the cases also rely on the order
    // of the checks: "id" is judged before a missing title, and "formats" before a missing
    // creative.
    struct Case {
        const char* name;
        std::string catalogue;
        const char* mentions;
    } cases[] = {
        {"not json", "{", "not JSON"},
        {"no list", R"({"ads": 1})", "a list \"ads\""},
        {"empty", R"({"ads": []})", "\"ads\" is empty"},
        {"bad id", R"({"ads": [{"id": "a b"}]})", "ads[0]: \"id\""},
        {"twice", std::string(R"({"ads": [)") + good + "," + good + "]}", "used twice"},
        {"bad format", R"({"ads": [{"id": "a", "title": "A", "formats": ["video"]}]})", "\"formats\""},
        {"escaping file",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["banner"], "creative": "../a.png", "clickThrough": "https://x.test"}]})",
         "plain file name"},
        {"script address",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["banner"], "creative": "a.png", "clickThrough": "javascript:x"}]})",
         "\"clickThrough\""},
        {"no duration",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["rewarded"], "creative": "a.png", "clickThrough": "https://x.test"}]})",
         "\"duration\" is required"},
        {"skip too long",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["interstitial"], "creative": "a.png", "clickThrough": "https://x.test", "duration": 5, "skipOffset": 6}]})",
         "\"skipOffset\" is longer"},
        {"missing file",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["banner"], "creative": "b.png", "clickThrough": "https://x.test"}]})",
         "b.png: cannot be read"},
        {"not an image",
         R"({"ads": [{"id": "a", "title": "A", "formats": ["banner"], "creative": "t.png", "clickThrough": "https://x.test"}]})",
         "neither a PNG nor a JPEG"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps files from carrying over. The unnamed streams close at
        // the end of their statements, so everything is on disk before Load reads it. The text in
        // t.png shows that content decides the image type, not the name.
        TempDir dir;
        std::ofstream(dir.path() / "a.png", std::ios::binary) << png;
        std::ofstream(dir.path() / "t.png") << "hello";
        std::ofstream(dir.path() / "house_ads.json") << c.catalogue;
        try {
            th::server::HouseAds::Load(dir.path());
            // Reached only when Load did not throw, which is the failure here.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(Contains(e.what(), c.mentions)) << c.name << ": " << e.what();
        }
    }
    // The same entry and picture load when used alone, so the refusals above come from what each
    // case changed.
    TempDir dir;
    std::ofstream(dir.path() / "a.png", std::ios::binary) << png;
    std::ofstream(dir.path() / "house_ads.json") << std::string(R"({"ads": [)") + good + "]}";
    EXPECT_EQ(th::server::HouseAds::Load(dir.path()).ads().size(), 1u);
}

}  // namespace
