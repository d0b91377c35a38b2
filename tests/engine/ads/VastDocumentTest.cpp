// Reading VAST documents as ad servers send them, and everything a hostile or broken one may send.

#include <gtest/gtest.h>

#include <string>

#include "engine/ads/VastDocument.h"

namespace th {
namespace {

// Wraps the given creatives in a complete inline ad. The head carries two impressions, one of them
// a javascript: address that the reader has to drop, so a document built here yields one
// impression unless `extra` adds more. `extra` lands between the impressions and the creatives.
std::string Inline(const std::string& creatives, const std::string& extra = "") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<VAST version="4.1" xmlns="http://www.iab.com/VAST">
  <Ad id="house-7">
    <InLine>
      <AdSystem version="1">Timber Haul House Ads</AdSystem>
      <AdTitle>Sawmill Tycoon</AdTitle>
      <Impression id="i1"><![CDATA[http://ads.test/imp?a=1]]></Impression>
      <Impression>javascript:alert(1)</Impression>
      )" + extra +
           R"(
      <Creatives>)" +
           creatives + R"(</Creatives>
    </InLine>
  </Ad>
</VAST>)";
}

// A linear creative with traps in it: a video listed before the image, a second "start" address
// that is not a web address, and spaces inside the CDATA of "complete". Other tests edit copies of
// it by searching for exact text such as "00:00:03" and replacing the first match. Changing those
// strings here makes find return npos, and replace then throws std::out_of_range.
const std::string kLinear = R"(
        <Creative id="c1">
          <Linear skipoffset="00:00:03">
            <Duration>00:00:15.500</Duration>
            <TrackingEvents>
              <Tracking event="start">http://ads.test/t?e=start</Tracking>
              <Tracking event="complete"><![CDATA[ https://ads.test/t?e=complete ]]></Tracking>
              <Tracking event="closeLinear">http://ads.test/t?e=close</Tracking>
              <Tracking event="start">file:///etc/passwd</Tracking>
            </TrackingEvents>
            <VideoClicks>
              <ClickThrough>https://store.test/sawmill</ClickThrough>
              <ClickTracking>http://ads.test/t?e=click</ClickTracking>
            </VideoClicks>
            <MediaFiles>
              <MediaFile delivery="progressive" type="video/mp4" width="640" height="360">http://ads.test/v.mp4</MediaFile>
              <MediaFile delivery="progressive" type="image/png" width="640" height="360">http://ads.test/c.png</MediaFile>
            </MediaFiles>
          </Linear>
        </Creative>)";

TEST(VastDocument, InlineLinearImageAdWithTrackingAndClicks) {
    VastReadResult r = ReadVast(Inline(kLinear));
    ASSERT_TRUE(r.ok) << r.error;
    const VastDocument& d = r.document;
    EXPECT_EQ(d.kind, VastDocument::Kind::Inline);
    EXPECT_EQ(d.adId, "house-7");
    EXPECT_EQ(d.adSystem, "Timber Haul House Ads");
    EXPECT_EQ(d.adTitle, "Sawmill Tycoon");
    // The video is passed over for the image; only web addresses are kept for tracking.
    EXPECT_EQ(d.creativeUrl, "http://ads.test/c.png");
    EXPECT_EQ(d.creativeType, "image/png");
    EXPECT_EQ(d.clickThrough, "https://store.test/sawmill");
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(d.durationSeconds);
    EXPECT_DOUBLE_EQ(*d.durationSeconds, 15.5);
    ASSERT_TRUE(d.skipOffsetSeconds);
    EXPECT_DOUBLE_EQ(*d.skipOffsetSeconds, 3);
    // The javascript: impression is gone, yet the document as a whole was accepted: a bad tracking
    // address costs only itself.
    EXPECT_EQ(d.tracking.impressions, std::vector<std::string>{"http://ads.test/imp?a=1"});
    EXPECT_EQ(d.tracking.events.at("start"), std::vector<std::string>{"http://ads.test/t?e=start"});
    // The spaces around the address inside the CDATA have been trimmed.
    EXPECT_EQ(d.tracking.events.at("complete"), std::vector<std::string>{"https://ads.test/t?e=complete"});
    EXPECT_EQ(d.tracking.events.at("closeLinear"), std::vector<std::string>{"http://ads.test/t?e=close"});
    EXPECT_EQ(d.tracking.clickTracking, std::vector<std::string>{"http://ads.test/t?e=click"});
}

// The second place an image can come from: a StaticResource, whose type is in `creativeType` and
// whose length is the suggested minimum duration.
TEST(VastDocument, NonLinearStaticResourceAndPercentSkipOffset) {
    VastReadResult r = ReadVast(Inline(R"(
        <Creative><NonLinearAds>
          <TrackingEvents><Tracking event="close">http://ads.test/t?e=close</Tracking></TrackingEvents>
          <NonLinear width="320" height="50" minSuggestedDuration="00:00:10">
            <StaticResource creativeType="image/jpeg"><![CDATA[http://ads.test/b.jpg]]></StaticResource>
            <NonLinearClickThrough>http://store.test/b</NonLinearClickThrough>
            <NonLinearClickTracking>http://ads.test/t?e=click</NonLinearClickTracking>
          </NonLinear>
        </NonLinearAds></Creative>)"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.document.creativeUrl, "http://ads.test/b.jpg");
    EXPECT_EQ(r.document.creativeType, "image/jpeg");
    EXPECT_EQ(r.document.clickThrough, "http://store.test/b");
    // Taken from minSuggestedDuration, as this creative has no Duration element. The fallback of 0
    // makes a missing value fail here.
    EXPECT_DOUBLE_EQ(r.document.durationSeconds.value_or(0), 10);
    EXPECT_FALSE(r.document.skipOffsetSeconds);
    EXPECT_EQ(r.document.tracking.events.at("close").size(), 1u);

    std::string percent = kLinear;
    // 8 is the length of "00:00:03", the first and only match in kLinear.
    percent.replace(percent.find("00:00:03"), 8, "20%");
    r = ReadVast(Inline(percent));
    ASSERT_TRUE(r.ok) << r.error;
    // 20% of the 15.5 s duration is 3.1 s, so a percentage is resolved against the ad's length
    // while reading.
    EXPECT_DOUBLE_EQ(r.document.skipOffsetSeconds.value_or(-1), 3.1);
}

// A wrapper is accepted without any creative of its own. It brings the address of the next
// document and its own tracking, which is kept as for an inline ad.
TEST(VastDocument, WrapperAndEmptyDocument) {
    VastReadResult r = ReadVast(R"(<VAST version="4.0"><Ad id="w"><Wrapper>
        <AdSystem>Exchange</AdSystem>
        <VASTAdTagURI><![CDATA[ http://next.test/vast?x=1 ]]></VASTAdTagURI>
        <Impression>http://next.test/imp</Impression>
        <Creatives><Creative><Linear><TrackingEvents>
          <Tracking event="complete">http://next.test/complete</Tracking>
        </TrackingEvents></Linear></Creative></Creatives>
      </Wrapper></Ad></VAST>)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.document.kind, VastDocument::Kind::Wrapper);
    EXPECT_EQ(r.document.adTagUri, "http://next.test/vast?x=1");
    EXPECT_EQ(r.document.tracking.impressions.size(), 1u);
    EXPECT_EQ(r.document.tracking.events.at("complete").size(), 1u);

    // A document without an ad reads successfully and is reported as NoFill, not as an error. An
    // Error address beside the missing ad makes no difference.
    for (const char* empty :
         {R"(<VAST version="4.2"/>)", R"(<VAST version="3.0"><Error>http://x.test/e</Error></VAST>)"}) {
        r = ReadVast(empty);
        ASSERT_TRUE(r.ok) << empty << ": " << r.error;
        EXPECT_EQ(r.document.kind, VastDocument::Kind::NoFill) << empty;
    }
}

struct BadCase {
    const char* name;
    std::string text;
    const char* error;  // a part of the expected message
};

// Most documents here are kLinear with a single thing changed, so the expected message can come
// only from that change. Each replace gives the length of the text it removes, which has to match
// the searched string.
TEST(VastDocument, UnusableDocumentsSayWhatAndWhere) {
    std::string video = kLinear;
    // The first media file is already a video, so after this change neither of the two is an
    // image.
    video.replace(video.find(R"(<MediaFile delivery="progressive" type="image/png")"),
                  std::string(R"(<MediaFile delivery="progressive" type="image/png")").size(),
                  R"(<MediaFile delivery="progressive" type="video/webm")");
    std::string fileCreative = kLinear;
    // A creative address that is not http(s) refuses the whole document, unlike a tracking
    // address, which is merely dropped.
    fileCreative.replace(fileCreative.find("http://ads.test/c.png"), 21, "file:///etc/hosts");
    std::string noDuration = kLinear;
    noDuration.replace(noDuration.find("<Duration>00:00:15.500</Duration>"), 33, "");
    std::string badDuration = kLinear;
    // 61 minutes is out of range, so this fails as a time before its length matters.
    badDuration.replace(badDuration.find("00:00:15.500"), 12, "00:61:00");
    std::string longDuration = kLinear;
    // Well formed as a time, but 99 hours is 356400 s, far over the 600 s limit. It therefore has
    // to fail with a different message from the row before.
    longDuration.replace(longDuration.find("00:00:15.500"), 12, "99:00:00");
    std::string badSkip = kLinear;
    // Has the form of a percentage but lies above 100.
    badSkip.replace(badSkip.find("00:00:03"), 8, "150%");

    // The expected texts name the element at fault as well as the reason. Positions in a path
    // count from 1, so the first creative is Creative[1].
    const BadCase cases[] = {
        {"not xml", "HTTP/1.1 200 OK\r\n<html", "not XML"},
        {"truncated", R"(<VAST version="4.0"><Ad><InLine>)", "not XML"},
        {"html", "<html><body>oops</body></html>", "root element is <html>"},
        {"no version", "<VAST><Ad/></VAST>", "VAST@version"},
        {"version 9", R"(<VAST version="9.0"/>)", "VAST@version"},
        {"neither", R"(<VAST version="4.0"><Ad id="x"/></VAST>)", "neither <InLine> nor <Wrapper>"},
        {"video only", Inline(video), "no usable creative"},
        {"no creatives", Inline(""), "no usable creative"},
        {"file creative", Inline(fileCreative),
         "Creative[1]/Linear/MediaFiles/MediaFile: the address is not http(s)"},
        {"no duration", Inline(noDuration), "Linear: a linear creative needs a <Duration>"},
        {"bad duration", Inline(badDuration), "Linear/Duration: \"00:61:00\" is not a time"},
        {"long duration", Inline(longDuration), "not a duration from 0 to 600 s"},
        {"bad skip", Inline(badSkip), "@skipoffset: \"150%\" is not a percentage"},
        {"wrapper without target", R"(<VAST version="4.0"><Ad><Wrapper/></Ad></VAST>)",
         "needs a <VASTAdTagURI>"},
        {"wrapper to a file",
         R"(<VAST version="4.0"><Ad><Wrapper><VASTAdTagURI>file:///x</VASTAdTagURI></Wrapper></Ad></VAST>)",
         "VASTAdTagURI: the address is not http(s)"},
        {"empty", "", "not XML"},
    };
    for (const BadCase& c : cases) {
        VastReadResult r = ReadVast(c.text);
        // Not fatal, so one wrong row does not hide the others; the name in the message tells
        // which row failed.
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(VastDocument, HostileTextIsCleanedAndBounded) {
    std::string many;
    // With the one valid impression from Inline this makes 501 web addresses. The test expects
    // exactly kMaxVastAddresses to be kept, so it holds only while that limit is no higher than
    // 501.
    for (int i = 0; i < 500; ++i)
        many += "<Impression>http://ads.test/i" + std::to_string(i) + "</Impression>";
    std::string title(5000, 'x');
    std::string doc = Inline(kLinear, many);
    // The title becomes 5021 characters with a line break in it. Printed as it stands, its second
    // part would look like a separate log line beginning with ERROR.
    doc.replace(doc.find("Sawmill Tycoon"), 14, "Line one\nERROR forged" + title);
    VastReadResult r = ReadVast(doc);
    ASSERT_TRUE(r.ok) << r.error;
    // Addresses over the limit are dropped and the document is still accepted.
    EXPECT_EQ(r.document.tracking.impressions.size(), kMaxVastAddresses);
    EXPECT_EQ(r.document.adTitle.find('\n'), std::string::npos);
    EXPECT_LE(r.document.adTitle.size(), kMaxVastText);

    // Deep nesting and an entity bomb's shape: read without recursion into our code, entities unexpanded.
    std::string deep = R"(<VAST version="4.0">)";
    // 100000 elements opened and never closed. Only the refusal is checked, not its wording; what
    // matters is that the call returns at all.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    r = ReadVast(deep);
    EXPECT_FALSE(r.ok);
    r = ReadVast(R"(<?xml version="1.0"?><!DOCTYPE v [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>
                  <VAST version="4.0"><Ad><InLine><AdTitle>&b;</AdTitle></InLine></Ad></VAST>)");
    EXPECT_FALSE(r.ok);
    // The refusal is for the missing creative, not for the DOCTYPE or the entities, so the
    // document was read to its end.
    EXPECT_NE(r.error.find("no usable creative"), std::string::npos) << r.error;
}

// Hours may have one or two digits, minutes and seconds stop at 59, and a fraction may not be
// empty or longer than three digits. Nothing may follow, not even a space. For example,
// "00:01:05.250" is 60 + 5.25 = 65.25 s.
TEST(VastDocument, Times) {
    struct Case {
        const char* text;
        // A negative number marks the refused texts, which leaves 0 free as a real time.
        double seconds;  // < 0: not a time
    } cases[] = {{"00:00:05", 5},   {"00:01:05.250", 65.25}, {"1:00:00", 3600}, {"00:00:07.5", 7.5},
                 {"00:00:60", -1},  {"00:60:00", -1},        {"00:00", -1},     {"000:00:01", -1},
                 {"00:00:01.", -1}, {"00:00:01.1234", -1},   {"aa:00:01", -1},  {"", -1},
                 {"-1:00:00", -1},  {"00:00:05 ", -1}};
    for (const Case& c : cases) {
        std::optional<double> t = ParseVastTime(c.text);
        // A refused text gives an empty optional, not a zero that could pass for a valid time.
        if (c.seconds < 0) {
            EXPECT_FALSE(t) << c.text;
        } else {
            ASSERT_TRUE(t) << c.text;
            EXPECT_DOUBLE_EQ(*t, c.seconds) << c.text;
        }
    }
}

}  // namespace
}  // namespace th
