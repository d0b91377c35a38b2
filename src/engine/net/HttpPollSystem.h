#pragma once
// Hands finished HTTP transfers to the main thread at the start of every frame.

#include <memory>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace th {

class HttpPollSystem : public EngineSystem {
public:
    explicit HttpPollSystem(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}
    void BeginFrame(Scene&) override { client_->Poll(); }

private:
    std::shared_ptr<HttpClient> client_;
};

}  // namespace th
