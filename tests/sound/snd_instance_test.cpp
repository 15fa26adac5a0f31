// Sound instances: play requests by event type, the list and its limit, play
// handles, stops by handle, object, event and group, pause and resume, the
// channel numbers, the unload guard and releases inside list walks.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDevent.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"

#include "base/memory/address32.h"

#include <cstring>

namespace {

using InstanceTest = snd_test::VoiceTest;

// Fills the list to SND_C_MaxInstances with plays of one event on one object, which shows that
// repeats are not merged: each takes a place of its own.
TEST_F(InstanceTest, The66thTopLevelPlayIsRefusedUntilOneEnds) {
    SoundEvent *event = Play(1);
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < SND_C_MaxInstances; ++i) handles.push_back(SND_fn_lPlayEventOnObjectSnd(7, 2, event, 0));
    for (int32_t handle : handles) ASSERT_GT(handle, 0);
    // The plain number pins the constant, so changing SND_C_MaxInstances fails here.
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 65);
    // A full list answers 0 with report 21, not the -1 given for an event that cannot be played at
    // all.
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(7, 2, event, 0), 0);
    EXPECT_TRUE(m_Reports.Has(21, ""));
    // An explicit stop gives the place back at once, with no update in between.
    SND_fn_vStopInstanceSnd(handles[10]);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handles[10]), 0);
    EXPECT_GT(SND_fn_lPlayEventOnObjectSnd(7, 2, event, 0), 0);
}

// Two answers mean refusal. -1 comes back for a null event, an unloaded event or a library not
// started; 0 comes back when the event type is not played or the tool's play fails. Callers must
// treat both as no sound.
TEST_F(InstanceTest, RefusedRequests) {
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, nullptr, 0), -1);
    SoundEvent *event = Play(0x55);
    // Takes back the loaded mark that Play() left on the event.
    SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 0);
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0), -1);
    EXPECT_TRUE(m_Reports.Has(8, "Sound3D cannot play event 0x55; event is not loaded."));
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, Event(0x56, 12), 0), 0);
    EXPECT_TRUE(m_Reports.Has(22, ""));
    m_Tool.m_FailPlays = true;
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, Play(0x57), 0), 0);
    // The failed plays must leave no instance behind, or refusals would eat into the limit of 65.
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 0);
    SND_fn_vDesInitResourceLayerSnd();
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, Play(0x58), 0), -1); // the library is not started
    // Starts the layer again, so that the fixture can tear down from the state it set up.
    SND_fn_vInitResourceLayerSnd(nullptr);
}

// 0 and -1 are the refusal answers, so the counter must step over them: after -2 comes 1. Negative
// handles are valid, because the counter runs from 2147483647 on to INT32_MIN; a test for handle >
// 0 would reject them.
TEST_F(InstanceTest, HandlesSkipZeroAndMinusOne) {
    SoundEvent *event = Play(1);
    SND_fn_vSetNextPlayHandleSnd(2147483647);
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0), 2147483647);
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0), INT32_MIN);
    SND_fn_vSetNextPlayHandleSnd(-2);
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0), -2);
    EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0), 1);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(-2), 1);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(-1), 0);
}

// These events act at once and leave nothing to follow. The handle is neither 0 nor -1, so the
// caller sees success, yet looking it up finds no instance.
TEST_F(InstanceTest, EventsWithoutInstanceAnswerAHandleNamingNone) {
    SoundEvent *stop = Event(2, EVENT_STOP), *stopAll = Event(3, EVENT_STOP_ALL), *reverb = Event(8, EVENT_REVERB);
    SoundEvent *volume = Event(10, EVENT_CHANGE_VOLUME);
    SND_fn_vSetEventWordSnd(volume, 24, -1);
    for (SoundEvent *event : {stop, stopAll, reverb, volume}) {
        int32_t handle = SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0);
        EXPECT_NE(handle, 0);
        EXPECT_NE(handle, -1);
        EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 0);
    }
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 0);
    EXPECT_TRUE(m_Reports.Has(8, "Cannot set effect until Renderer has been initialized.")); // the reverb reached the tool
}

TEST_F(InstanceTest, PlayingTime) {
    // The two failures differ: -1 for the handle -1, -2 for a handle that names no instance.
    EXPECT_EQ(SND_fn_rGetPlayingTime(-1), -1.0f);
    EXPECT_EQ(SND_fn_rGetPlayingTime(12345), -2.0f);
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(1, 0, Play(1), 0);
    // The tool's position is fixed point and the answer is in float seconds: half of SND_C_One
    // gives 0.5. A negative position passes through in the same way, so -1 can also come from the
    // tool.
    m_Tool.m_Voices[0].r_Position = SND_C_One / 2;
    EXPECT_EQ(SND_fn_rGetPlayingTime(handle), 0.5f);
    m_Tool.m_Voices[0].r_Position = -SND_C_One;
    EXPECT_EQ(SND_fn_rGetPlayingTime(handle), -1.0f);
}

// One stop request meets three instances of the same object and group: one without fade on stop,
// one paused and one that fades. They take the tool's voices 0, 1 and 2 in that order.
TEST_F(InstanceTest, StopsWithoutFadeOnStopLeaveTheSoundUnfollowed) {
    SoundEvent *plain = Play(1, 0), *fading = Play(2, 1);
    int32_t kept = SND_fn_lPlayEventOnObjectSnd(5, 1, plain, 0);
    int32_t paused = SND_fn_lPlayEventOnObjectSnd(5, 1, plain, 0);
    int32_t faded = SND_fn_lPlayEventOnObjectSnd(5, 1, fading, 0);
    SND_fn_vPauseObjectGroup(5, 1); // all three paused...
    SND_fn_vResumeObjectGroup(5, 1);
    SND_fn_vPauseAllButGroup(0); // ... and only one stays paused
    SND_fn_vResumeAllButGroup(0);
    // The pause pairs above cancel out, so the count is set by hand to leave just this instance
    // paused when the stop arrives.
    SND_fn_pstFindInstanceSnd(paused)->l_PauseCount = 1;
    SND_fn_vStopListByObjectSnd(5, 1, 2 * SND_C_One, 0);
    SoundInstance *keptInstance = SND_fn_pstFindInstanceSnd(kept);
    ASSERT_NE(keptInstance, nullptr);
    // Inactive and stopped but still in the list: the instance is kept to watch the sound until it
    // ends, and later stops pass it by.
    EXPECT_EQ(keptInstance->l_Active, 0);
    EXPECT_EQ(keptInstance->l_Stopped, 1);
    EXPECT_TRUE(m_Tool.m_Voices[0].b_Alive); // it plays to its end
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(paused), 0); // a paused one is released
    EXPECT_FALSE(m_Tool.m_Voices[1].b_Alive);
    SoundInstance *fadedInstance = SND_fn_pstFindInstanceSnd(faded);
    ASSERT_NE(fadedInstance, nullptr);
    EXPECT_NE(fadedInstance->h_FadeOut, SND_C_InvalidTimer);
    EXPECT_EQ(fadedInstance->r_FadeOutEnd, 2 * SND_C_One);
    SND_fn_vStopInstanceFadeSnd(faded, 1.0f, 3); // shortens the fade
    // The new end is one second away, well before the two seconds asked for first. The extra
    // hundredth allows for time gone by since the fade began.
    EXPECT_LE(fadedInstance->r_FadeOutEnd, SND_C_One + SND_C_One / 100);
    EXPECT_EQ(fadedInstance->l_FadeOutCurve, 3);
    // Releases the fading instance at once, while the one let go earlier plays on.
    SND_fn_vStopObjectSnd(5, 1);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(faded), 0);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(kept), 1); // still only watched
}

// Three cases on separate grounds: object 4 has no target playing, object 9 has one, and the last
// event names no target.
TEST_F(InstanceTest, StopNGoGoesAtOnceWhenItsTargetIsNotPlaying) {
    SoundEvent *target = Play(1), *go = Play(2);
    SoundEvent *stopNGo = StopNGo(3, target, go, SND_C_One, 0);
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(4, 0, stopNGo, 0);
    ASSERT_GT(handle, 0);
    SoundInstance *instance = SND_fn_pstFindInstanceSnd(handle);
    ASSERT_NE(instance->p_Child, nullptr);
    EXPECT_EQ(instance->p_Child->p_Event, go);
    // Just the go event has reached the tool; the target is not started by the StopNGo.
    EXPECT_EQ(m_Tool.Played(), std::vector<int32_t>{2});
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 1); // the child is not listed

    // With the target playing it waits, fading the target out.
    int32_t targetHandle = SND_fn_lPlayEventOnObjectSnd(9, 0, target, 0);
    int32_t waiting = SND_fn_lPlayEventOnObjectSnd(9, 0, stopNGo, 0);
    SoundInstance *waiter = SND_fn_pstFindInstanceSnd(waiting);
    EXPECT_EQ(waiter->p_Child, nullptr);
    EXPECT_EQ(waiter->l_WaitCount, 1);
    // The wait list holds play handles, so an entry can be checked against the list of instances.
    EXPECT_EQ(waiter->p_WaitHead->l_Handle, targetHandle);
    EXPECT_NE(SND_fn_pstFindInstanceSnd(targetHandle)->h_FadeOut, SND_C_InvalidTimer);
    // A waiting StopNGo answers 0, as nothing of its own sounds yet.
    EXPECT_EQ(SND_fn_rGetPlayingTime(waiting), 0.0f);
    SND_fn_vStopInstanceSnd(waiting); // what it waits for ends with it
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(targetHandle), 0);

    // Without a target event nothing is waited for, even for all of the object.
    SND_fn_lPlayEventOnObjectSnd(9, 0, target, 0);
    int32_t blind = SND_fn_lPlayEventOnObjectSnd(9, 0, StopNGo(4, nullptr, go, SND_C_One, 1), 0);
    EXPECT_NE(SND_fn_pstFindInstanceSnd(blind)->p_Child, nullptr);
}

// The count goes to 1 with the group pause, 2 with the pause of all and back to 1 with the group
// resume. The voice stays paused until the count is 0.
TEST_F(InstanceTest, PauseCountsNest) {
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(1, 3, Play(1), 0);
    SND_fn_vPauseGroup(3);
    SND_fn_vPauseAllSounds();
    SND_fn_vResumeGroup(3);
    SoundInstance *instance = SND_fn_pstFindInstanceSnd(handle);
    EXPECT_EQ(instance->l_PauseCount, 1);
    EXPECT_EQ(instance->l_ResumePending, 0);
    EXPECT_TRUE(m_Tool.m_Voices[0].b_Paused);
    // The last resume brings the count to 0 and marks the resume as pending with a fade of two
    // seconds.
    SND_fn_vResumeAllSoundsFade(2.0f, 1);
    EXPECT_EQ(instance->l_PauseCount, 0);
    EXPECT_EQ(instance->l_ResumePending, 1);
    EXPECT_EQ(instance->l_PauseFadeState, 1);
    EXPECT_EQ(instance->r_PauseFadeDuration, 2 * SND_C_One);
    // The count stops at 0. If it went to -1, the next pause would bring it to 0 and not hold.
    SND_fn_vResumeAllSounds(); // nothing left to resume
    EXPECT_EQ(instance->l_PauseCount, 0);
}

// The third argument of Play() asks for a shared channel. Object 1 in group 0 gets 1 for both
// events, object 2 gets 2, object 1 in group 1 gets 3, and the event that does not ask gets -1.
TEST_F(InstanceTest, ChannelsAreSharedByObjectAndGroup) {
    SoundEvent *shared = Play(1, 1, 1), *other = Play(2, 1, 1), *alone = Play(3, 1, 0);
    int32_t a = SND_fn_lPlayEventOnObjectSnd(1, 0, shared, 0);
    int32_t b = SND_fn_lPlayEventOnObjectSnd(1, 0, other, 0);
    int32_t c = SND_fn_lPlayEventOnObjectSnd(2, 0, shared, 0);
    int32_t d = SND_fn_lPlayEventOnObjectSnd(1, 1, shared, 0);
    int32_t e = SND_fn_lPlayEventOnObjectSnd(1, 0, alone, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(a)->l_Channel, 1);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(b)->l_Channel, 1);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(c)->l_Channel, 2);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(d)->l_Channel, 3);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(e)->l_Channel, -1);
    // One object's instances in one group stand together.
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(a)->p_Next, SND_fn_pstFindInstanceSnd(e));
}

// The guard goes by event, not by object: both instances of 0x42 go although they are on different
// objects, and 0x43 on object 2 plays on.
TEST_F(InstanceTest, TheUnloadGuardReportsAndReleases) {
    SoundEvent *event = Play(0x42);
    SND_fn_lPlayEventOnObjectSnd(1, 0, event, 0);
    SND_fn_lPlayEventOnObjectSnd(2, 0, event, 0);
    int32_t other = SND_fn_lPlayEventOnObjectSnd(2, 0, Play(0x43), 0);
    SND_fn_vStopEventBeforeUnLoadSnd(event);
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 1);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(other), 1);
    EXPECT_TRUE(m_Reports.Has(8, "WARNING: Event 0x42 needed to be stopped because it is beign unloaded. The gamedata "
                                 "should be modified so that never happens again."));
}

// Stopping the StopNGo also releases what it waits for, here the next instance in the list. A walk
// that had saved a pointer to that neighbour would go on from a released instance.
TEST_F(InstanceTest, AListStopSurvivesAStopNGoReleasingItsNeighbour) {
    SoundEvent *event = Play(1), *go = Play(2);
    int32_t first = SND_fn_lPlayEventOnObjectSnd(6, 0, event, 0);
    int32_t second = SND_fn_lPlayEventOnObjectSnd(6, 0, event, 0);
    // The last argument, 1, makes it wait for all matching instances and not just one.
    int32_t waiting = SND_fn_lPlayEventOnObjectSnd(6, 0, StopNGo(3, event, go, SND_C_One, 1), 0);
    // The list: first, the StopNGo, second; it waits for both.
    SoundInstance *head = SND_fn_pstFirstInstanceSnd();
    ASSERT_EQ(head->l_Handle, first);
    ASSERT_EQ(head->p_Next->l_Handle, waiting);
    ASSERT_EQ(head->p_Next->p_Next->l_Handle, second);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(waiting)->l_WaitCount, 2);
    SND_fn_vStopGroupSnd(0);
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 0);
    EXPECT_EQ(m_Tool.Alive(), 0);
}

TEST_F(InstanceTest, AWaitingStopNGoUnderAFadingSwitchLeavesAnEmptyContainer) {
    SoundEvent *target = Play(1), *go = Play(2);
    SoundEvent *stopNGo = StopNGo(3, target, go, SND_C_One, 0);
    SoundEvent *switchEvent = Event(4, EVENT_SWITCH);
    Point(switchEvent, 16, stopNGo); // no table: the default event
    // The target must play on the same object, otherwise the StopNGo would start its go event at
    // once and have something to fade.
    SND_fn_lPlayEventOnObjectSnd(8, 0, target, 0);
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(8, 0, switchEvent, 0);
    SoundInstance *container = SND_fn_pstFindInstanceSnd(handle);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->p_Child, nullptr);
    EXPECT_EQ(container->p_Child->l_Kind, SND_C_StopNGoInstance);
    // The waiting child has no sound to fade, so it is released at once, while the container is
    // kept and still counts as playing. With no child it answers -1 as its time.
    SND_fn_vStopInstanceFadeSnd(handle, 1.0f, 0);
    EXPECT_EQ(container->p_Child, nullptr);
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 1);
    EXPECT_EQ(SND_fn_rGetPlayingTime(handle), -1.0f);
}

TEST_F(InstanceTest, DeactivationTakesTheFirstMatchOfAReferenceKind) {
    SoundEvent *event = Play(1);
    int32_t a = SND_fn_lPlayEventOnObjectRefSnd(4, 1, 0, event, 0);
    int32_t b = SND_fn_lPlayEventOnObjectRefSnd(4, 1, 0, event, 0);
    // -1 as object matches neither instance, so it does not work as a wildcard.
    SND_fn_vDeactivateInstanceSnd(-1, 1, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(a)->l_Active, 1);
    // Matches both, but one call deactivates one instance; a stands first in the list.
    SND_fn_vDeactivateInstanceSnd(4, 1, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(a)->l_Active, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(b)->l_Active, 1);
}

} // namespace
