#pragma once
// The one scheduler of a scene: delayed calls by name and resumable routines. Both belong to a
// component and are dropped when it ends; both wait in game time, so a time scale of 0 freezes them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace th {

class Component;
class Log;
struct Time;

class Scheduler {
public:
    Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void Invoke(Component& owner, std::string operation, float seconds);
    void CancelInvokes(const Component& owner);
    // Runs the routine up to its first wait, then keeps it until it finishes.
    void Start(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);

    // Frame phases (see docs/frame-order.md).
    void ResumeRoutines();
    void RunDueInvokes();

    size_t PendingInvokes() const { return invokes_.size(); }
    size_t RunningRoutines() const { return routines_.size(); }

private:
    struct PendingInvoke {
        std::weak_ptr<Component> owner;
        const Component* ownerId;
        std::string operation;
        double due;
        uint64_t seq;
    };
    struct Running {
        std::weak_ptr<Component> owner;
        const Component* ownerId;
        Routine::Handle handle;
        int64_t startedFrame;
    };

    // Resumes once; returns false when the routine has finished (and reports an escaped exception).
    bool Step(Running& r);
    void Arm(Running& r);
    bool Ready(const Running& r) const;

    const Time& time_;
    Log& log_;
    std::vector<PendingInvoke> invokes_;
    std::vector<Running> routines_;
    uint64_t nextSeq_ = 0;
    // The routine being resumed right now: stopping it from inside must wait until it suspends.
    Routine::Handle current_;
    bool stopCurrent_ = false;
};

}  // namespace th
