#pragma once
// What the ad units share: the engine's ads client, the ad unit id to use, and the hand-over of the
// client's callbacks (delivered on its worker thread) to the main thread.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Engine.h"

namespace th {

class AdsClient;

// The engine's ads client, or nullptr in an engine built without one.
AdsClient* FindAdsClient(Engine& engine);

// The unit id a unit loads with: the setting `settingKey` when settings.json gives one, else the id the
// scene set on the unit.
std::string AdUnitId(Engine& engine, std::string_view settingKey, const std::string& sceneId);

// A callback that may be called on any thread: it only posts `handler` to the main thread, which runs it
// on `unit` if the unit is still alive then (its scene may have ended meanwhile). The arguments are
// copied into the posted step.
template <class C, class... A>
auto OnMainThread(C& unit, void (C::*handler)(A...)) {
    std::weak_ptr<C> self = std::static_pointer_cast<C>(unit.shared_from_this());
    MainThreadQueue* main = &unit.engine().mainThread();
    return [self, main, handler](A... args) {
        main->Post([self, handler, ... copies = std::decay_t<A>(std::forward<A>(args))]() mutable {
            std::shared_ptr<C> live = self.lock();
            if (live && live->IsAlive()) ((*live).*handler)(std::move(copies)...);
        });
    };
}

}  // namespace th
