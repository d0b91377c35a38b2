#pragma once
// A small notice over the game when progress stops reaching the save file ("Progress cannot be saved: the
// disk is full"), shown for a few seconds once for each time saving stops, and a shorter one when saving
// works again. The store's log line says the same with the details; the game plays on either way.
//
// An engine system the app installs after the store and the overlay layer; main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SystemRegistry.h"
#include "engine/ui/OverlayLayer.h"

namespace th {

class PrefStore;

class SaveNotice : public EngineSystem {
public:
    // Both must outlive the notice (the app installs them first, so they end after it).
    SaveNotice(const PrefStore& store, OverlayLayer& overlay);
    ~SaveNotice() override;
    SaveNotice(const SaveNotice&) = delete;
    SaveNotice& operator=(const SaveNotice&) = delete;

    void BeginFrame(Scene& scene) override;

    // How long each notice stays, in real seconds (a paused game still shows it).
    static constexpr float kStoppedSeconds = 8;
    static constexpr float kResumedSeconds = 4;

    // The words on screen now, "" while nothing is shown.
    const std::string& text() const { return text_; }

private:
    void Build(Vec2 screen, std::vector<OverlayItem>& out) const;

    const PrefStore& store_;
    OverlayLayer& overlay_;
    int source_ = 0;
    uint64_t shownStops_ = 0;  // the store's count of stops when the last stop notice went up
    bool wasSaving_ = true;
    std::string text_;
    float secondsLeft_ = 0;
};

}  // namespace th
