/*
 * Subscribes small listeners to a CameraSpawnEvent, fires it with a scratch entity and compares
 * what they recorded with what should have been called. The tests go from one thread to many:
 * order and removal by id, then changes made from inside a running call, then changes from other
 * threads during calls. The fixture builds an engine, a scene and an event for each test, so no
 * listener carries over.
 */
#include "game/camera/CameraSpawnEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

using namespace th;

namespace {

class CameraSpawnEventTest : public testing::Test {
protected:
    static EngineConfig Config() {
        EngineConfig c;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.echoLog = false;
        return c;
    }
    // The scene is constructed from the engine, so the engine must be declared first; it is then
    // also destroyed after the scene.
    Engine engine{Config()};
    Scene rig{engine, 1, "scratch"};
    CameraSpawnEvent event;
};

TEST_F(CameraSpawnEventTest, ListenersAreCalledInOrderWithTheRigAndRemovedById) {
    Entity& cam = rig.CreateEntity("Rig");
    std::vector<std::string> calls;
    EXPECT_FALSE(event.HasListeners());
    auto a = event.Subscribe([&](Entity& QuorvCamera) { calls.push_back("a:" + QuorvCamera.name()); });
    auto b = event.Subscribe([&](Entity& QuorvCamera) { calls.push_back("b:" + QuorvCamera.name()); });
    EXPECT_NE(a, b);
    EXPECT_TRUE(event.HasListeners());
    event.Invoke(cam);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Rig", "b:Rig"}));

    EXPECT_TRUE(event.Unsubscribe(a));
    EXPECT_FALSE(event.Unsubscribe(a));
    EXPECT_FALSE(event.Unsubscribe(12345));
    calls.clear();
    event.Invoke(cam);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:Rig"}));

    // Ids are never reused, so a stale id cannot remove a newer listener.
    event.Unsubscribe(b);
    auto c = event.Subscribe([](Entity&) {});
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    event.Clear();
    EXPECT_FALSE(event.HasListeners());
    // Clear does not restart the ids: the next listener gets a different one from c, which Clear
    // has just removed.
    EXPECT_NE(event.Subscribe([](Entity&) {}), c);
}

TEST_F(CameraSpawnEventTest, AListenerMayUnsubscribeItselfOrAddAnotherWhileBeingCalled) {
    Entity& cam = rig.CreateEntity("Rig");
    int selfCalls = 0, laterCalls = 0;
    CameraSpawnEvent::ListenerId self = 0;
    // Captures self by reference because Subscribe returns the id only after the lambda exists; a
    // copy would still hold 0 when the listener runs.
    self = event.Subscribe([&](Entity&) {
        ++selfCalls;
        event.Unsubscribe(self);
        event.Subscribe([&](Entity&) { ++laterCalls; });
    });
    event.Invoke(cam);  // the running call keeps the list it started with
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 0);
    event.Invoke(cam);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 1);
}

// Several threads subscribe and unsubscribe while the main thread keeps firing. Afterwards exactly the
// listeners that were kept are subscribed, each once: none lost to a concurrent swap, none doubled.
TEST_F(CameraSpawnEventTest, ConcurrentSubscribersNeverLoseOrDuplicateAListener) {
    Entity& cam = rig.CreateEntity("Rig");
    constexpr int kThreads = 6;
    constexpr int kPerThread = 300;
    constexpr int kSlots = kThreads * kPerThread;
    // Sized up front, since atomics cannot be moved when a vector grows. Each subscription has its
    // own slot: t = 2, i = 5 gives 605.
    std::vector<std::atomic<int>> hits(kSlots);
    std::vector<std::vector<CameraSpawnEvent::ListenerId>> kept(kThreads);
    std::atomic<int> running{kThreads};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<CameraSpawnEvent::ListenerId> mine;
            for (int i = 0; i < kPerThread; ++i) {
                const int slot = t * kPerThread + i;
                mine.push_back(event.Subscribe(
                    [&hits, slot](Entity&) { hits[slot].fetch_add(1, std::memory_order_relaxed); }));
                // Every third subscription is taken back at once, every fifth a little later.
                if (i % 3 == 0) {
                    EXPECT_TRUE(event.Unsubscribe(mine.back()));
                    mine.back() = 0;
                }
                // At i = 4 this removes index 2. At i = 14 it skips index 12, already taken back
                // as a multiple of 3. Of 300 subscriptions 100 go at once and 40 later, so each
                // thread keeps 160, 960 in all.
                if (i % 5 == 4 && mine[i - 2] != 0) {
                    EXPECT_TRUE(event.Unsubscribe(mine[i - 2]));
                    mine[i - 2] = 0;
                }
            }
            // 0 marks a removed entry, so this bookkeeping relies on Subscribe not handing out 0
            // as an id.
            std::erase(mine, CameraSpawnEvent::ListenerId{0});
            kept[t] = std::move(mine);
            running.fetch_sub(1, std::memory_order_release);
        });
    }
    int fired = 0;
    while (running.load(std::memory_order_acquire) > 0) {
        event.Invoke(cam);
        ++fired;
    }
    for (auto& th : threads) th.join();

    std::multiset<CameraSpawnEvent::ListenerId> want;
    for (const auto& ids : kept) want.insert(ids.begin(), ids.end());
    std::vector<CameraSpawnEvent::ListenerId> have = event.Listeners();
    EXPECT_EQ(std::multiset<CameraSpawnEvent::ListenerId>(have.begin(), have.end()), want);
    // Had two subscriptions received the same id, both sides of the comparison above could list it
    // twice and still match; the set exposes that.
    EXPECT_EQ(std::set<CameraSpawnEvent::ListenerId>(have.begin(), have.end()).size(), have.size());

    // One more call reaches every kept listener exactly once and no removed one.
    std::vector<int> before(kSlots);
    // Slots collected different counts during the firing loop, so only the increase over one call
    // is judged.
    for (int i = 0; i < kSlots; ++i) before[i] = hits[i].load();
    event.Invoke(cam);
    int reached = 0;
    for (int i = 0; i < kSlots; ++i) {
        const int delta = hits[i].load() - before[i];
        EXPECT_LE(delta, 1) << "slot " << i;
        reached += delta;
    }
    EXPECT_EQ(reached, static_cast<int>(want.size()));
    EXPECT_GT(fired, 0);
}

}  // namespace
