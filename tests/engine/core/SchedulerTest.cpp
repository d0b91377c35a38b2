// Delayed calls by name and routines: game time, frame order, and how they end.
#include <algorithm>

#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

using SchedulerTest = CoreTest;

TEST_F(SchedulerTest, InvokeByNameWaitsGameTimeAndFreezesAtTimeScaleZero) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    p->Invoke("Ping", 0.5f);
    Take();
    // Together with the single frame after the freeze, these make the 30 running frames that fill
    // the 0.5 s.
    Frames(29);
    EXPECT_FALSE(Journaled("Ping"));
    engine.time().timeScale = 0;
    Frames(100);
    EXPECT_FALSE(Journaled("Ping"));
    engine.time().timeScale = 1;
    Frames(1);
    // The number after @ counts frozen frames too: 1 + 29 + 100 + 1 = 131.
    EXPECT_TRUE(Journaled("a.Ping@131"));
}

TEST_F(SchedulerTest, InvokeOfUnknownOperationIsLoggedNotCrashing) {
    Scene& s = Load("probe.json");
    // The name is looked up when Invoke is called, not when the delay ends, so the log has the
    // message without a frame being run.
    s.Find("A")->GetComponent<Probe>()->Invoke("Nope", 1);
    EXPECT_TRUE(engine.log().Contains("has no operation 'Nope'"));
}

TEST_F(SchedulerTest, DelayedCallsEndWithTheirComponent) {
    Scene& s = Load("probe.json");
    Frames(1);
    s.Find("A")->GetComponent<Probe>()->Invoke("Ping", 0.1f);
    // Destroy takes effect at the end of a frame, so the call is still pending here. The 20 frames
    // run well past its 0.1 s.
    s.Destroy(*s.Find("A"));
    Frames(20);
    EXPECT_EQ(s.scheduler().PendingInvokes(), 0u);
    EXPECT_FALSE(Journaled("Ping"));
}

TEST_F(SchedulerTest, RoutinesRunToFirstWaitAtOnceThenResumeAfterUpdate) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    Take();
    // The routine's first part runs inside StartRoutine, so its first entry is there before the
    // next frame.
    p->StartRoutine(p->Countdown(1.0f));
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.routine-begin"}));
    Frames(59);
    EXPECT_FALSE(Journaled("routine-end"));
    Frames(1);
    auto j = Take();
    // One frame before the start plus 60 for the 1 s wait gives frame 61.
    auto it = std::find(j.begin(), j.end(), "a.routine-end@61");
    ASSERT_NE(it, j.end());
    // after Update, before LateUpdate
    EXPECT_EQ(*(it - 1), "a.Update");
    EXPECT_EQ(*(it + 1), "a.LateUpdate");
}

TEST_F(SchedulerTest, RoutinesStopWhenTheEntityIsDeactivated) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    p->StartRoutine(p->EveryFrame());
    Frames(2);
    EXPECT_EQ(s.scheduler().RunningRoutines(), 1u);
    s.Find("A")->SetActive(false);
    // Deactivating the entity ends the routine at once, without waiting for a frame, and
    // activating it again does not bring it back.
    EXPECT_EQ(s.scheduler().RunningRoutines(), 0u);
    s.Find("A")->SetActive(true);
    Take();
    Frames(2);
    EXPECT_FALSE(Journaled("tick"));
}

}  // namespace
