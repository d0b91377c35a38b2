#include "engine/core/MainThreadQueue.h"

namespace th {

void MainThreadQueue::Post(Step step) {
    if (!step) return;
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return steps_.size();
}

int MainThreadQueue::RunPending() {
    std::vector<Step> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(steps_);
    }
    int failed = 0;
    for (auto& step : batch) {
        try {
            step();
        } catch (...) {
            ++failed;
        }
    }
    // Released here, on the main thread, so that what the steps held (ad handles, component handles) is
    // never freed on the thread that posted them.
    batch.clear();
    return failed;
}

}  // namespace th
