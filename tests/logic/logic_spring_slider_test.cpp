// The spring slider in the level-object scene: the hero's filter and value,
// the return home after a short pull (telling nobody), the switch-on at full
// travel and the progress reports on the way back, the switch-off and wait
// at home, the drive message's delay, and the saved state.
#include <cmath>
#include <limits>
#include <vector>

#include "GlobalStateLayout.h"
#include "IO_SpringSliderLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/IOObject.h"
#include "logic/objects/PullObject.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/SpringSlider.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using S = SlotsIO_SpringSlider;

// Drives a spring slider by hand and reads what it tells others. Slider() builds and initialises
// one, an injected 110 starts its slide track in slot 2, PullTo() stands in for a hero holding it
// for a frame, and Taken() empties an object's message queue. Because queues keep their messages
// between frames, a test must empty them before it counts what a later frame sends.
class SpringSlider : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        BindFunction(IO_SpringSlider_C_MessageRow, IO_SpringSlider_MessageTrack);
        // Only this function is kept, since the tests tell a running slide by comparing track slot
        // 2 with it.
        slide = BindFunction(IO_SpringSlider_C_SlideRow, IO_SpringSlider_SlideTrack);
        BindFunction(IO_SpringSlider_C_SaveAndLeaveRow, IO_SpringSlider_SaveAndLeaveTrack);
        holder = NativeObject({});
        switched = NativeObject({});
        linked = NativeObject({});
        listener = NativeObject({});
    }
    // A slider at the origin with a full travel of 2 m and a 1 s return
    // (2 m/s: 0.1 m a frame), one switched and one linked object; started.
    OBJ_tdst_GameObject *Slider(int32_t key = -1, bool noStop = true) {
        OBJ_tdst_GameObject *slider = ModelObject<S>(0, {IO_SpringSlider_StartTrack});
        AI_tdst_Instance *s = AI_InstanceOf(slider);
        S::OwnerKey(s) = key;
        S::mf_MaxTravel(s) = 2.0f;
        S::mf_ReturnTime(s) = 1.0f;
        S::mi_NoStopAtEnd(s) = noStop;
        // The objects sit in slots 3 and 1 with the earlier slots left empty, so a slider that
        // stopped at the first empty slot would tell nobody and fail the tests.
        S::mo_Switched(s, 3) = AIModel_Ref(switched);
        S::mo_Linked(s, 1) = AIModel_Ref(linked);
        // The init track takes no argument and works on the current context, so the slider has to
        // be made current first. The travel must be set by then, as init checks it.
        ContextScope scope(slider);
        IO_SpringSlider_InitTrack();
        return slider;
    }
    // Held at x (m from home) for one frame, then let go.
    void PullTo(OBJ_tdst_GameObject *slider, float x) {
        const MATH_tdst_Vector at{x, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(slider, &at);
        AI_EvalFunc_OBJHierarchyAttach_C(slider, holder);
        Frame();
        AI_EvalFunc_OBJHierarchyDetach_C(slider);
        // The position is set again so that the release starts exactly at x, whatever the
        // attachment and the frame did to it.
        AI_EvalFunc_OBJPosSet_C(slider, &at);
    }
    // The messages waiting at the object, oldest first, taken out.
    static std::vector<AI_tdst_Message> Taken(OBJ_tdst_GameObject *object) {
        std::vector<AI_tdst_Message> messages;
        // Each read takes the newest message out, which is what ends the loop. Inserting at the
        // front turns the order back to oldest first.
        while (AI_EvalFunc_MSGCount_C(object) > 0)
            messages.insert(messages.begin(), *AI_EvalFunc_MSGGetLast_C(object));
        return messages;
    }
    static float X(OBJ_tdst_GameObject *slider) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(slider, &at);
        return at.x;
    }
    AI_tdst_Function *slide = nullptr;
    OBJ_tdst_GameObject *holder = nullptr, *switched = nullptr, *linked = nullptr, *listener = nullptr;
};

TEST_F(SpringSlider, theHerosFilterFollowsProgressStateAndTheRestrictedListAndItsValueIsWhole) {
    OBJ_tdst_GameObject *slider = Slider();
    AI_tdst_Instance *s = AI_InstanceOf(slider);
    // The allowed actions are 4 and 6, with gaps around them, so the search has to pass over
    // unused slots to find the 6.
    S::mi_AllowedAction(s, 2) = 4;
    S::mi_AllowedAction(s, 5) = 6;
    const struct {
        const char *what;
        float progress;
        int32_t state, restrict, wanted, answer;
    } cases[] = {{"free, on the way", 0.5f, 0, 0, 3, 3},
                 {"at full travel", 1.0f, 0, 0, 3, 9},
                 {"beyond it", 1.3f, 7, 0, 3, 9},
                 {"home after a full travel", 0.0f, 8, 0, 3, 9},
                 {"restricted, allowed", 0.2f, 0, 1, 4, 4},
                 {"restricted, the last allowed", 0.2f, 0, 1, 6, 6},
                 {"restricted, not allowed", 0.2f, 0, 1, 3, 9},
                 {"restricted at full travel", 1.0f, 0, 1, 4, 9}};
    // Progress and state are tested as well as the list: at home with state 8 the answer is still
    // the fallback 9, and at full travel even the listed action 4 gives 9.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        S::mf_Progress(s) = c.progress;
        S::mi_SliderState(s) = c.state;
        S::mi_RestrictActions(s) = c.restrict;
        // Starts at -1, which no case expects, so a filter that leaves the result unwritten fails.
        int32_t out = -1;
        PullObject_fn_iFilterMove(slider, &out, c.wanted, 9);
        EXPECT_EQ(out, c.answer);
    }
    int32_t out = -1;
    PullObject_fn_iFilterMove(nullptr, &out, 3, 9);
    EXPECT_EQ(out, 9) << "nothing held: the fallback";
    // A negative value tells truncation from rounding down: -2.7 gives -2, where rounding down
    // would give -3.
    S::mf_HeroValue(s) = -2.7f;
    IO_Object_fn_GetValue284(slider, &out);
    EXPECT_EQ(out, -2) << "converted toward zero";
}

TEST_F(SpringSlider, releasedShortOfFullTravelItReturnsHomeAndTellsNobody) {
    OBJ_tdst_GameObject *slider = Slider();
    AI_tdst_Instance *s = AI_InstanceOf(slider);
    Frame();
    Inject(slider, 110);
    Frame();
    ASSERT_EQ(s->apst_TrackFunction[2], slide);
    // 1.5 m of a 2 m travel is a progress of 0.75, short of the full travel that would switch the
    // objects on.
    PullTo(slider, 1.5f);
    EXPECT_FLOAT_EQ(S::mf_Progress(s), 0.75f);
    Inject(slider, 252);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(X(slider), 1.5f) << "still within 0.5 s of the release";
    int frames = 0;
    // The slide track clears its own slot on arrival. From 1.5 m at 0.1 m a frame that takes at
    // least 15 frames, and the limit of 40 stops the loop if the slider never gets home.
    while (s->apst_TrackFunction[2] && frames < 40)
        Frame(), ++frames;
    EXPECT_EQ(X(slider), 0.0f);
    EXPECT_GE(frames, 15) << "0.1 m a frame";
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr) << "home: the slide track ends";
    EXPECT_EQ(S::mi_ReturnEnabled(s), 0);
    EXPECT_EQ(S::mi_SliderState(s), 0);
    EXPECT_TRUE(Taken(switched).empty());
    EXPECT_TRUE(Taken(linked).empty());
}

TEST_F(SpringSlider, aFullTravelSwitchesOnThenReportsTheReturnAndSwitchesOffAtHomeAfterTheWait) {
    SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
    // The slider has no reference to this listener; its reports reach it through the registry's
    // lists, which are enabled just above.
    IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    OBJ_tdst_GameObject *slider = Slider();
    AI_tdst_Instance *s = AI_InstanceOf(slider);
    // The number comes back in the second integer of the listener's report, which shows whose
    // report it is.
    S::mi_EventNumber(s) = 41;
    S::mi_WaitAtHome(s) = 1;
    S::mf_HomeWait(s) = 0.35f;
    Frame();
    Inject(slider, 110);
    Frame();
    PullTo(slider, 1.0f);
    EXPECT_TRUE(Taken(linked).empty()) << "no report before a full travel";
    PullTo(slider, 2.0f);
    std::vector<AI_tdst_Message> on = Taken(switched);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].i_Id, 110);
    EXPECT_EQ(on[0].st_Sender.ul_Word, AIModel_Ref(slider));
    on = Taken(linked);
    ASSERT_EQ(on.size(), 1u) << "the switch-on, not yet a report: the reach "
                                "comes after this frame's reports";
    EXPECT_EQ(on[0].i_Id, 2);
    EXPECT_EQ(on[0].i_Int1, 206);
    EXPECT_EQ(S::mi_Reached(s), 1);
    PullTo(slider, 2.0f);
    EXPECT_TRUE(Taken(switched).empty()) << "switched on once";
    // Holding the slider at full travel for another frame may already send reports. They are
    // thrown away so that the checks after the release see only the return.
    Taken(linked);
    Taken(listener);

    Inject(slider, 252);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_TRUE(Taken(linked).empty()) << "nothing within 0.5 s of the release";
    EXPECT_TRUE(Taken(listener).empty());
    // The first moving frame takes the slider from 2.0 m to 1.9 m, so both reports carry 1.9 / 2.0
    // = 0.95.
    Frame();
    std::vector<AI_tdst_Message> reports = Taken(linked);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].i_Id, 213);
    EXPECT_EQ(reports[0].i_Int1, 1);
    EXPECT_NEAR(reports[0].f_Float1, 0.95f, 1e-5f);
    std::vector<AI_tdst_Message> heard = Taken(listener);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].i_Int1, 352);
    EXPECT_EQ(heard[0].i_Int2, 41);
    EXPECT_NEAR(heard[0].f_Float1, 0.95f, 1e-5f);
    EXPECT_NEAR(heard[0].f_Float2, 1.0f, 1e-5f);

    int frames = 0;
    // The switched object is not emptied in this loop. The single message expected on the first
    // waiting frame therefore also proves that it was sent nothing on the way home.
    while (X(slider) != 0.0f && frames < 40) {
        Frame();
        ++frames;
        Taken(linked);
        Taken(listener);
    }
    int waiting = 0;
    while (s->apst_TrackFunction[2] && waiting < 20) {
        Frame();
        ++waiting;
        std::vector<AI_tdst_Message> off = Taken(switched);
        ASSERT_EQ(off.size(), 1u) << "again on every frame of the wait";
        EXPECT_EQ(off[0].i_Id, 111);
        off = Taken(linked);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0].i_Int1, 253);
    }
    EXPECT_EQ(waiting, 5) << "0.35 s of waiting: the frame at home and four more";
    // Once the wait is over the reach and the state are cleared, so another full travel can switch
    // the objects on again.
    EXPECT_EQ(S::mi_Reached(s), 0);
    EXPECT_EQ(S::mi_SliderState(s), 0);
    EXPECT_EQ(S::mi_WaitAtHome(s), 0) << "a wait is used once";
    EXPECT_TRUE(Taken(listener).empty()) << "no report at home";
}

TEST_F(SpringSlider, aDriveMessageRestartsTheSlideAndDelaysTheReturn) {
    OBJ_tdst_GameObject *slider = Slider();
    AI_tdst_Instance *s = AI_InstanceOf(slider);
    Frame();
    Inject(slider, 110);
    Frame();
    PullTo(slider, 1.0f);
    Inject(slider, 252);
    for (int i = 0; i < 8; ++i)
        Frame();
    // Eight frames of at most 0.1 m cannot cover the whole metre, so the slider is on its way here
    // but not yet home.
    const float moved = X(slider);
    EXPECT_LT(moved, 1.0f) << "returning";
    // Emptying the slot by hand imitates a slide that has ended, so only the drive message can
    // bring the track back.
    s->apst_TrackFunction[2] = nullptr;
    Inject(slider, 213);
    Frame();
    EXPECT_EQ(s->apst_TrackFunction[2], slide) << "the slide track runs again";
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(X(slider), moved) << "held back 0.5 s after the drive";
    Frame();
    Frame();
    EXPECT_LT(X(slider), moved);

    // The same message is sent with the slot empty again and only the state changed, so the
    // different outcome comes from state 7.
    S::mi_SliderState(s) = 7;
    s->apst_TrackFunction[2] = nullptr;
    Inject(slider, 213);
    Frame();
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr) << "a slider stopped at full travel ignores the drive";
}

TEST_F(SpringSlider, theSavedStateFlagsAndTimesAreAppliedAndDamagedOnesRefused) {
    // Both sliders use key 77, so the second one loads what the first one saved.
    OBJ_tdst_GameObject *first = Slider(77);
    AI_tdst_Instance *a = AI_InstanceOf(first);
    S::mi_SliderState(a) = 8;
    S::mi_Enabled(a) = S::mi_Reached(a) = S::mi_WaitAtHome(a) = 1;
    S::mf_HeldTime(a) = 3.5f;
    S::mf_HomeTime(a) = 4.25f;
    const MATH_tdst_Vector away{0.5f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(first, &away);
    IO_SpringSlider_fn_SaveState(first);
    {
        ContextScope scope(first);
        const IO_tdst_SavedState saved = IO_RestoreState(77, "");
        // The state and the flags share one integer: state 8 plus one bit for each of the three
        // flags set above, 0x1308 in all.
        EXPECT_EQ(saved.i_Integer, 8 + 0x100 + 0x200 + 0x1000);
        // The slider stands at 0.5 m of 2 m, hence 0.25. The saved vector carries this and the
        // times instead of a place in the world.
        EXPECT_FLOAT_EQ(saved.st_Position.z, 0.25f) << "the progress";
    }
    OBJ_tdst_GameObject *second = Slider(77);
    AI_tdst_Instance *b = AI_InstanceOf(second);
    IO_SpringSlider_fn_LoadState(second);
    EXPECT_EQ(S::mi_SliderState(b), 8);
    EXPECT_EQ(S::mi_Enabled(b), 1);
    EXPECT_EQ(S::mi_Reached(b), 1);
    EXPECT_EQ(S::mi_WaitAtHome(b), 1);
    // These two flags were not set on the first slider, so they must come back clear and not be
    // switched on by a neighbouring bit.
    EXPECT_EQ(S::mi_ReturnEnabled(b), 0);
    EXPECT_EQ(S::mi_Disabled(b), 0);
    EXPECT_FLOAT_EQ(S::mf_HeldTime(b), 3.5f);
    EXPECT_FLOAT_EQ(S::mf_HomeTime(b), 4.25f);
    EXPECT_EQ(X(second), 0.0f) << "the slider stays home";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each record has a single fault. The third uses a flag that the good save also contains, so
    // refusing it shows that one bad time rejects the whole record.
    const struct {
        const char *what;
        int32_t integer;
        MATH_tdst_Vector times;
    } damaged[] = {{"an unknown state", 5, {0.0f, 0.0f, 0.0f}},
                   {"an unknown flag", 0x2000, {0.0f, 0.0f, 0.0f}},
                   {"a time not a number", 0x100, {nan, 0.0f, 0.0f}}};
    int32_t key = 90;
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.what);
        // Every case gets its own key, 91 to 93, so no slider can load the record of another case.
        OBJ_tdst_GameObject *slider = Slider(++key);
        {
            ContextScope scope(slider);
            IO_SaveState(key, "", d.integer, &d.times);
        }
        AI_tdst_Instance *s = AI_InstanceOf(slider);
        // A value that is in none of the records: finding it unchanged after the load proves that
        // the times were not touched, not even reset to zero.
        S::mf_HeldTime(s) = 1.0f;
        IO_SpringSlider_fn_LoadState(slider);
        EXPECT_STREQ(AIModel_LastTrace(), "IO_SpringSlider : the saved state is not a slider's, the "
                                          "slider starts afresh");
        EXPECT_EQ(S::mi_SliderState(s), 0);
        EXPECT_EQ(S::mi_Enabled(s), 0);
        EXPECT_FLOAT_EQ(S::mf_HeldTime(s), 1.0f);
    }
}

TEST_F(SpringSlider, aFullTravelOfZeroIsTracedAndNeverReached) {
    // Built without Slider(), which would set a travel of 2 m. Here the travel is left unset
    // before init runs.
    OBJ_tdst_GameObject *slider = ModelObject<S>(0, {IO_SpringSlider_StartTrack});
    AI_tdst_Instance *s = AI_InstanceOf(slider);
    S::mo_Switched(s, 0) = AIModel_Ref(switched);
    {
        ContextScope scope(slider);
        IO_SpringSlider_InitTrack();
    }
    EXPECT_STREQ(AIModel_LastTrace(), "IO_SpringSlider : the full travel is not "
                                      "positive, the slider never reaches it");
    Frame();
    Inject(slider, 110);
    Frame();
    PullTo(slider, 3.0f);
    // Even 3 m of pull counts as no progress, so no division by the zero travel shows up and the
    // switch-on never comes.
    EXPECT_EQ(S::mf_Progress(s), 0.0f);
    EXPECT_EQ(S::mi_Reached(s), 0);
    EXPECT_TRUE(Taken(switched).empty());
}

} // namespace
