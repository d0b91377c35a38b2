#pragma once
// Hands what the push client's network thread received to the main thread at the start of every frame.

#include <memory>

#include "engine/core/Engine.h"
#include "engine/push/PushClient.h"

namespace th {

class PushPollSystem : public EngineSystem {
public:
    explicit PushPollSystem(std::shared_ptr<PushClient> client) : client_(std::move(client)) {}
    void BeginFrame(Scene&) override { client_->Poll(); }

private:
    std::shared_ptr<PushClient> client_;
};

}  // namespace th
