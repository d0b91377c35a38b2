/*
 * Keeps an ordered list of item sources and calls them afresh at each Collect, so no items are
 * cached here.
 */
#include "engine/ui/OverlayLayer.h"

#include <algorithm>

namespace th {

int OverlayLayer::AddSource(Source source) {
    // Ids count up and are not reused after a removal.
    int id = nextId_++;
    sources_.push_back({id, std::move(source)});
    return id;
}

void OverlayLayer::RemoveSource(int id) {
    std::erase_if(sources_, [id](const Entry& e) { return e.id == id; });
}

std::vector<OverlayItem> OverlayLayer::Collect(Vec2 screenSize) const {
    std::vector<OverlayItem> items;
    for (const auto& e : sources_)
        if (e.source) e.source(screenSize, items);
    return items;
}

}  // namespace th
