/*
 * Turns the text of a VAST answer into a VastDocument or an error text. ReadVast parses the XML,
 * checks the root and version, and reads the first Ad through ReadInline or ReadWrapper, whose
 * helpers fill one shared document as they go. A helper that meets a value it cannot accept throws
 * Failure, which ReadVast catches, keeping the text and clearing the half-filled document. Lesser
 * flaws, such as a tracking address that is not a web address, are dropped without an error.
 * VastTracking::Merge works apart from the reading and adds one set of tracking addresses to
 * another under the same limits.
 */
#include "engine/ads/VastDocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/core/WebAddress.h"
#include "engine/net/Url.h"

namespace th {

namespace {

// Returns a view into `s`, so the caller's text must outlive it; blank text gives an empty view.
std::string_view Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// For log lines: no control characters (a newline in an ad title must not forge a log line), and no
// more than kMaxVastText bytes, cut at a UTF-8 character boundary.
std::string CleanText(std::string_view s) {
    s = Trim(s);
    std::string out;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    if (out.size() > kMaxVastText) {
        // The text is longer than the limit, so out[cut] exists. Stepping back over continuation
        // bytes (10xxxxxx) stops at a character's first byte, and that character is dropped whole:
        // if a three-byte character starts one byte before the limit, the result is one byte
        // shorter than the limit.
        size_t cut = kMaxVastText;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

// A missing node reads as empty text in pugixml, so callers may pass the result of child()
// unchecked.
std::string TextOf(const pugi::xml_node& node) {
    return std::string(Trim(node.text().get()));
}

// Only web addresses are ever fetched; everything else in an address list is left out.
void AddAddress(std::vector<std::string>& list, const pugi::xml_node& node) {
    std::string url = TextOf(node);
    // Once the list is full, further addresses are dropped and the earlier ones stay.
    if (list.size() < kMaxVastAddresses && IsWebAddress(url)) list.push_back(url);
}

bool IsImageType(std::string_view type) {
    std::string t;
    for (char c : Trim(type)) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "image/png" || t == "image/jpeg" || t == "image/jpg";
}

// Call it only for a type IsImageType has accepted: whatever is not PNG becomes "image/jpeg",
// which also turns "image/jpg" into the standard name.
std::string ImageType(std::string_view type) {
    std::string t;
    for (char c : Trim(type)) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "image/png" ? "image/png" : "image/jpeg";
}

void ReadTrackingEvents(const pugi::xml_node& events, VastTracking& tracking) {
    for (pugi::xml_node t : events.children("Tracking")) {
        std::string name = CleanText(t.attribute("event").value());
        if (name.empty()) continue;
        // Limits the number of distinct event names, as AddAddress limits the addresses under one
        // name. A name already in the map still takes more addresses when the map is full.
        if (tracking.events.size() >= kMaxVastAddresses && !tracking.events.count(name)) continue;
        AddAddress(tracking.events[name], t);
    }
}

// Carries a message from any depth of the reading helpers up to ReadVast. It does not derive from
// std::exception, so it needs its own catch there.
struct Failure {
    std::string text;
};

// A time or a percentage of `duration`; `where` names the attribute for the message.
double ReadOffset(std::string_view text, std::optional<double> duration, const std::string& where) {
    text = Trim(text);
    if (!text.empty() && text.back() == '%') {
        std::string_view number = text.substr(0, text.size() - 1);
        double percent = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), percent);
        // The whole text before the % sign must be a number. from_chars also accepts "nan", which
        // the range test refuses because it is written as a negated "inside the range".
        if (ec != std::errc() || end != number.data() + number.size() || !(percent >= 0 && percent <= 100))
            throw Failure{where + ": \"" + CleanText(text) + "\" is not a percentage from 0 to 100"};
        if (!duration) throw Failure{where + ": a percentage needs the ad's duration"};
        // "25%" of a 40 s ad gives 10 s.
        return *duration * percent / 100;
    }
    std::optional<double> seconds = ParseVastTime(text);
    if (!seconds)
        throw Failure{where + ": \"" + CleanText(text) + "\" is not a time (HH:MM:SS or HH:MM:SS.mmm)"};
    if (*seconds > kMaxVastSeconds)
        throw Failure{where + ": " + CleanText(text) + " is longer than " +
                      std::to_string(static_cast<int>(kMaxVastSeconds)) + " s"};
    return *seconds;
}

double ReadDuration(std::string_view text, const std::string& where) {
    std::optional<double> seconds = ParseVastTime(Trim(text));
    if (!seconds)
        throw Failure{where + ": \"" + CleanText(text) + "\" is not a time (HH:MM:SS or HH:MM:SS.mmm)"};
    // Unlike an offset, a duration of zero is refused.
    if (*seconds <= 0 || *seconds > kMaxVastSeconds)
        throw Failure{where + ": " + CleanText(text) + " is not a duration from 0 to " +
                      std::to_string(static_cast<int>(kMaxVastSeconds)) + " s"};
    return *seconds;
}

// The creative's own tracking, clicks, image and times, when the creative has an image.
bool ReadLinear(const pugi::xml_node& linear, const std::string& where, VastDocument& out) {
    pugi::xml_node image;
    for (pugi::xml_node m : linear.child("MediaFiles").children("MediaFile"))
        if (IsImageType(m.attribute("type").value()) && !TextOf(m).empty()) {
            image = m;
            break;
        }
    // Nothing has been written to `out` yet, so ReadInline can go on to the next candidate. Once
    // an image is chosen, a bad address or duration throws instead, and no later creative is
    // tried.
    if (!image) return false;
    out.creativeUrl = TextOf(image);
    out.creativeType = ImageType(image.attribute("type").value());
    if (!IsWebAddress(out.creativeUrl))
        throw Failure{where + "/MediaFiles/MediaFile: the address is not http(s)"};
    pugi::xml_node duration = linear.child("Duration");
    if (!duration) throw Failure{where + ": a linear creative needs a <Duration>"};
    // Read before the skip offset, because a percentage there is taken of this duration.
    out.durationSeconds = ReadDuration(TextOf(duration), where + "/Duration");
    if (pugi::xml_attribute skip = linear.attribute("skipoffset"))
        out.skipOffsetSeconds = ReadOffset(skip.value(), out.durationSeconds, where + "@skipoffset");
    ReadTrackingEvents(linear.child("TrackingEvents"), out.tracking);
    pugi::xml_node clicks = linear.child("VideoClicks");
    std::string through = TextOf(clicks.child("ClickThrough"));
    // A click-through that is not a web address only leaves the ad without one; a bad creative
    // address ends the reading.
    if (IsWebAddress(through)) out.clickThrough = through;
    for (pugi::xml_node c : clicks.children("ClickTracking")) AddAddress(out.tracking.clickTracking, c);
    return true;
}

// Works as ReadLinear does, with false meaning that no image was found and `out` is unchanged. The
// duration is optional here and stays unset when the attribute is missing.
bool ReadNonLinear(const pugi::xml_node& ads, const std::string& where, VastDocument& out) {
    for (pugi::xml_node nl : ads.children("NonLinear")) {
        pugi::xml_node image;
        for (pugi::xml_node r : nl.children("StaticResource"))
            if (IsImageType(r.attribute("creativeType").value()) && !TextOf(r).empty()) {
                image = r;
                break;
            }
        if (!image) continue;
        out.creativeUrl = TextOf(image);
        out.creativeType = ImageType(image.attribute("creativeType").value());
        if (!IsWebAddress(out.creativeUrl))
            throw Failure{where + "/NonLinear/StaticResource: the address is not http(s)"};
        if (pugi::xml_attribute d = nl.attribute("minSuggestedDuration"))
            out.durationSeconds = ReadDuration(d.value(), where + "/NonLinear@minSuggestedDuration");
        std::string through = TextOf(nl.child("NonLinearClickThrough"));
        if (IsWebAddress(through)) out.clickThrough = through;
        for (pugi::xml_node c : nl.children("NonLinearClickTracking"))
            AddAddress(out.tracking.clickTracking, c);
        // These events belong to the enclosing NonLinearAds element, not to the single NonLinear
        // that was picked.
        ReadTrackingEvents(ads.child("TrackingEvents"), out.tracking);
        return true;
    }
    return false;
}

void ReadInline(const pugi::xml_node& inl, const std::string& where, VastDocument& out) {
    out.kind = VastDocument::Kind::Inline;
    out.adSystem = CleanText(inl.child("AdSystem").text().get());
    out.adTitle = CleanText(inl.child("AdTitle").text().get());
    for (pugi::xml_node i : inl.children("Impression")) AddAddress(out.tracking.impressions, i);
    int index = 0;
    for (pugi::xml_node c : inl.child("Creatives").children("Creative")) {
        // Counted from 1 and including skipped creatives, so a message points at the element's
        // place in the document, as in "Creatives/Creative[2]/Linear".
        ++index;
        std::string at = where + "/Creatives/Creative[" + std::to_string(index) + "]";
        // The first creative with an image wins, and within one Creative the linear form is tried
        // before the non-linear one.
        if (pugi::xml_node linear = c.child("Linear"); linear && ReadLinear(linear, at + "/Linear", out))
            return;
        if (pugi::xml_node nl = c.child("NonLinearAds"); nl && ReadNonLinear(nl, at + "/NonLinearAds", out))
            return;
    }
    throw Failure{where + ": no usable creative (the ad has no PNG or JPEG image)"};
}

// Takes only the next address and the tracking. It gathers tracking from all the wrapper's
// creatives, where ReadInline stops at the first usable one.
void ReadWrapper(const pugi::xml_node& wrapper, const std::string& where, VastDocument& out) {
    out.kind = VastDocument::Kind::Wrapper;
    out.adSystem = CleanText(wrapper.child("AdSystem").text().get());
    pugi::xml_node tag = wrapper.child("VASTAdTagURI");
    if (!tag) throw Failure{where + ": a wrapper needs a <VASTAdTagURI>"};
    out.adTagUri = TextOf(tag);
    if (!IsWebAddress(out.adTagUri)) throw Failure{where + "/VASTAdTagURI: the address is not http(s)"};
    for (pugi::xml_node i : wrapper.children("Impression")) AddAddress(out.tracking.impressions, i);
    for (pugi::xml_node c : wrapper.child("Creatives").children("Creative")) {
        if (pugi::xml_node linear = c.child("Linear")) {
            ReadTrackingEvents(linear.child("TrackingEvents"), out.tracking);
            for (pugi::xml_node t : linear.child("VideoClicks").children("ClickTracking"))
                AddAddress(out.tracking.clickTracking, t);
        }
        if (pugi::xml_node nl = c.child("NonLinearAds"))
            ReadTrackingEvents(nl.child("TrackingEvents"), out.tracking);
    }
}

// Line and column (from 1) of a byte offset, for parse errors.
std::string Position(std::string_view text, ptrdiff_t offset) {
    size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

}  // namespace

// Existing addresses keep their places and the other's follow until a list is full. Duplicates are
// kept.
void VastTracking::Merge(const VastTracking& other) {
    auto append = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
        for (const auto& a : from)
            if (to.size() < kMaxVastAddresses) to.push_back(a);
    };
    append(impressions, other.impressions);
    append(clickTracking, other.clickTracking);
    // The name is tested before events[name] runs, since that lookup would itself add the name to
    // a full map.
    for (const auto& [name, list] : other.events)
        if (events.size() < kMaxVastAddresses || events.count(name)) append(events[name], list);
}

size_t VastTracking::AddressCount() const {
    size_t n = impressions.size() + clickTracking.size();
    for (const auto& [name, list] : events) n += list.size();
    return n;
}

// Expects trimmed text and sets no upper limit beyond two hour digits; callers compare the result
// with kMaxVastSeconds. "1:02:03.5" gives 3600 + 120 + 3 + 0.5 = 3723.5.
std::optional<double> ParseVastTime(std::string_view s) {
    // HH:MM:SS with one or two hour digits, then an optional fraction of up to three digits.
    auto digits = [&](size_t at, size_t count, int& value) {
        // Checks the length first, so a text that ends early is refused and not read past its end.
        if (at + count > s.size()) return false;
        value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
            value = value * 10 + (s[i] - '0');
        }
        return true;
    };
    size_t firstColon = s.find(':');
    if (firstColon == std::string_view::npos || firstColon < 1 || firstColon > 2) return std::nullopt;
    int h = 0, m = 0, sec = 0;
    if (!digits(0, firstColon, h)) return std::nullopt;
    size_t at = firstColon + 1;
    if (!digits(at, 2, m) || at + 2 >= s.size() || s[at + 2] != ':') return std::nullopt;
    at += 3;
    if (!digits(at, 2, sec)) return std::nullopt;
    at += 2;
    if (m > 59 || sec > 59) return std::nullopt;
    double fraction = 0;
    if (at < s.size()) {
        if (s[at] != '.') return std::nullopt;
        size_t count = s.size() - at - 1;
        int f = 0;
        if (count < 1 || count > 3 || !digits(at + 1, count, f)) return std::nullopt;
        // The divisor follows the number of digits, so ".5" is 5 / 10 = 0.5 while ".05" is 5 / 100
        // = 0.05.
        fraction = f / (count == 1 ? 10.0 : count == 2 ? 100.0 : 1000.0);
    }
    return h * 3600.0 + m * 60.0 + sec + fraction;
}

VastReadResult ReadVast(std::string_view text) {
    VastReadResult result;
    try {
        pugi::xml_document doc;
        // No DTD processing is ever done by pugixml, so a document cannot pull in outside entities.
        pugi::xml_parse_result parsed =
            doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
        if (!parsed) {
            result.error =
                std::string("not XML: ") + parsed.description() + " at " + Position(text, parsed.offset);
            return result;
        }
        pugi::xml_node root = doc.document_element();
        if (std::strcmp(root.name(), "VAST") != 0) {
            result.error = "not a VAST document: the root element is <" + CleanText(root.name()) + ">";
            return result;
        }
        std::string version = CleanText(root.attribute("version").value());
        // Only the major number is judged: "3" and "4.2" pass, while "30" fails for want of a dot
        // after its first digit.
        if (version.empty() || version[0] < '2' || version[0] > '4' ||
            (version.size() > 1 && version[1] != '.')) {
            result.error = "VAST@version: \"" + version + "\" is not a VAST version from 2 to 4";
            return result;
        }
        // Further Ad elements are ignored.
        pugi::xml_node ad = root.child("Ad");
        if (!ad) {
            // The document stays as constructed, so callers must tell no fill from an ad by its
            // contents, not by `ok`.
            result.ok = true;  // an empty document: no fill
            return result;
        }
        result.document.adId = CleanText(ad.attribute("id").value());
        if (pugi::xml_node inl = ad.child("InLine")) {
            ReadInline(inl, "VAST/Ad/InLine", result.document);
        } else if (pugi::xml_node wrapper = ad.child("Wrapper")) {
            ReadWrapper(wrapper, "VAST/Ad/Wrapper", result.document);
        } else {
            result.error = "VAST/Ad: neither <InLine> nor <Wrapper>";
            return result;
        }
        result.ok = true;
    } catch (const Failure& f) {
        result.ok = false;
        result.error = f.text;
        // Drops what the helpers had stored before the throw.
        result.document = {};
    } catch (const std::exception& e) {
        // Reached by standard library exceptions, such as memory running out while text is copied.
        result.ok = false;
        result.error = std::string("the VAST document could not be read: ") + e.what();
        result.document = {};
    }
    return result;
}

}  // namespace th
