/*
 * Polls the store's status once a frame and keeps one text with a countdown, which an overlay
 * source draws. BeginFrame alone changes the text; Build only reads it and adds nothing while it
 * is empty. The source captures this object, so the destructor has to remove it.
 */
#include "app/SaveNotice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"

namespace th {

SaveNotice::SaveNotice(const PrefStore& store, OverlayLayer& overlay) : store_(store), overlay_(overlay) {
    source_ = overlay_.AddSource([this](Vec2 screen, std::vector<OverlayItem>& out) { Build(screen, out); });
}

SaveNotice::~SaveNotice() {
    overlay_.RemoveSource(source_);
}

void SaveNotice::BeginFrame(Scene& scene) {
    const PrefStore::SaveStatus status = store_.Status();
    // Comparing the count of stops, not just the flag, shows one notice per stop: while saving
    // stays off, later frames fall through to the countdown.
    if (!status.saving && status.stops != shownStops_) {
        shownStops_ = status.stops;
        text_ = std::string("Progress cannot be saved: ") + StoreFaultWords(status.fault);
        secondsLeft_ = kStoppedSeconds;
    } else if (status.saving && !wasSaving_) {
        text_ = "Progress is saved again";
        secondsLeft_ = kResumedSeconds;
    } else if (!text_.empty()) {
        secondsLeft_ -= scene.engine().time().unscaledDeltaTime;
        if (secondsLeft_ <= 0) text_.clear();
    }
    // Starts out true, so a store that saves from the first frame does not announce that saving
    // resumed.
    wasSaving_ = status.saving;
}

void SaveNotice::Build(Vec2 screen, std::vector<OverlayItem>& out) const {
    if (text_.empty() || screen.x <= 0 || screen.y <= 0) return;
    // Sized to a 720-pixel-high window, centred below the top row of controls (the menu's title, the
    // run's countdown), where it covers nothing that is pressed.
    const float scale = std::max(0.5f, screen.y / 720.0f);
    const float fontSize = 20 * scale;
    size_t letters = 0;
    for (unsigned char c : text_)
        if ((c & 0xC0) != 0x80) ++letters;  // UTF-8 lead bytes
    // Allows half the font size per letter plus padding: "Progress is saved again" has 23 letters,
    // so at 720 pixels high the box is 23 * 10 + 32 = 262 wide.
    const float width = std::min(screen.x - 16 * scale, letters * fontSize * 0.5f + 32 * scale);
    const float height = 40 * scale;
    const float top = screen.y - 96 * scale;
    Rect box{{(screen.x - width) / 2, top - height}, {(screen.x + width) / 2, top}};
    OverlayItem back;
    back.kind = OverlayItem::Kind::Fill;
    back.rect = box;
    back.color = Color(0.08f, 0.09f, 0.11f, 0.82f);
    back.name = "saveNotice.back";
    out.push_back(std::move(back));
    OverlayItem label;
    label.kind = OverlayItem::Kind::Label;
    label.rect = box;
    label.color = Color(1.0f, 0.86f, 0.55f, 1.0f);
    label.text = text_;
    label.fontSize = fontSize;
    label.name = "saveNotice.text";
    out.push_back(std::move(label));
}

}  // namespace th
