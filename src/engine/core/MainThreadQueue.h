#pragma once
// Work handed to the main thread from other threads (the ads client delivers its results on threads of
// its own, as the phone SDK it stands in for does; the push client keeps a queue of its own, emptied by its
// Poll, as the HTTP client does). Any thread may Post; the engine runs
// what was posted once a frame, right after the engine systems' BeginFrame, so a posted step touches
// game state at a fixed point of the frame and never concurrently with it.
//
// A posted step must hold only weak handles to components: it may run after its scene has ended.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace th {

class MainThreadQueue {
public:
    using Step = std::function<void()>;

    // Any thread.
    void Post(Step step);
    // Steps posted and not yet run. Any thread.
    size_t Pending() const;

    // Main thread: runs every step posted before the call, in posting order. Steps posted while they run
    // wait for the next call. A step that throws is dropped, and the rest still run; the count of such
    // steps is returned so the caller can report them.
    int RunPending();

private:
    mutable std::mutex mutex_;
    std::vector<Step> steps_;
};

}  // namespace th
