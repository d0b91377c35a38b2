/*
 * Runs a component's waiting work: named operations due at a game time, and coroutines that
 * suspend between steps. Start resumes a routine at once and keeps it only if it suspends;
 * ResumeRoutines later asks Ready, resumes through Step and records the new wait through Arm.
 * Entries hold a weak owner to notice an ended component, and a raw pointer for identity
 * comparison. Work may add or stop other work while it runs, so both lists can change during a
 * pass.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace th {

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

// The name is looked up now so that a wrong one is logged at the call, and again when it comes
// due. At time 10, a delay of 2.5 gives a due time of 12.5.
void Scheduler::Invoke(Component& owner, std::string operation, float seconds) {
    if (!owner.type().FindOperation(operation, ArgKind::None)) {
        log_.Error("Invoke: " + owner.TypeName() + " has no operation '" + operation + "' without arguments");
        return;
    }
    invokes_.push_back(
        {owner.weak_from_this(), &owner, std::move(operation), time_.time + seconds, nextSeq_++});
}

void Scheduler::CancelInvokes(const Component& owner) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.ownerId == &owner; });
}

void Scheduler::RunDueInvokes() {
    // Due calls in order of due time, then of scheduling; a call scheduled by a call runs in a later
    // frame at the earliest.
    std::vector<PendingInvoke> due;
    // Due entries leave invokes_ before the first call, since a call may add to that vector and
    // invalidate its iterators.
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->due <= time_.time + 1e-9) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& p : due) {
        auto c = p.owner.lock();
        if (!c || !c->IsAlive()) continue;
        const OperationInfo* op = c->type().FindOperation(p.operation, ArgKind::None);
        if (op) op->call(*c, Json());
    }
}

void Scheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return;
    Running r{owner.weak_from_this(), &owner, routine.Release(), time_.frameCount};
    if (!Step(r)) return;
    Arm(r);
    routines_.push_back(std::move(r));
}

void Scheduler::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.ownerId == &owner && r.handle) {
            // Destroying a coroutine while it executes is undefined behaviour, so only a flag is
            // set here; the handle stays listed and Step destroys it after the routine suspends.
            if (r.handle == current_) {
                stopCurrent_ = true;
                continue;
            }
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const Running& r) { return !r.handle; });
}

bool Scheduler::Step(Running& r) {
    // A routine may start another, which nests Step, so the outer routine's state is saved and put
    // back afterwards.
    Routine::Handle outer = current_;
    bool outerStop = stopCurrent_;
    current_ = r.handle;
    stopCurrent_ = false;
    r.handle.resume();
    bool stopped = stopCurrent_;
    current_ = outer;
    stopCurrent_ = outerStop;
    auto& p = r.handle.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log_.Error(std::string("routine ended by an exception: ") + e.what());
        } catch (...) {
            log_.Error("routine ended by an unknown exception");
        }
    }
    if (r.handle.done() || stopped) {
        r.handle.destroy();
        r.handle = {};
        return false;
    }
    return true;
}

void Scheduler::Arm(Running& r) {
    auto& p = r.handle.promise();
    if (p.waitArmed) return;
    p.waitArmed = true;
    // At time 12, a wait of 0.5 seconds wakes at 12.5.
    if (p.wait == Routine::WaitKind::Seconds) p.wakeTime = time_.time + p.seconds;
    r.startedFrame = time_.frameCount;
}

bool Scheduler::Ready(const Running& r) const {
    const auto& p = r.handle.promise();
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::NextFrame:
            return time_.frameCount > r.startedFrame;
        case Routine::WaitKind::Seconds:
            return time_.time >= p.wakeTime - 1e-9;
        case Routine::WaitKind::Until:
            // An empty condition never becomes ready.
            return p.until && p.until();
    }
    return true;
}

void Scheduler::ResumeRoutines() {
    // Routines started during this pass land past n and wait for the next one; the second bound
    // covers a list shortened by StopRoutines.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (!r.handle) continue;
        auto owner = r.owner.lock();
        if (!owner || !owner->IsAlive()) {
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        if (!Ready(r)) continue;
        Routine::Handle h = r.handle;
        // The step may reallocate routines_ and leave r dangling, so it works on a copy.
        Running copy = r;
        if (!Step(copy)) {
            // Step may have added routines and moved the vector; find ours again by handle.
            for (auto& x : routines_)
                if (x.handle == h) x.handle = {};
            continue;
        }
        Arm(copy);
        // Brings the startedFrame that Arm set in the copy back into the list.
        for (auto& x : routines_)
            if (x.handle == h) x = copy;
    }
    std::erase_if(routines_, [](const Running& r) { return !r.handle; });
}

}  // namespace th
