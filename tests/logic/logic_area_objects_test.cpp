// The area objects in the combat arena (its actor manager, enemies and
// grid): the message selectors, the hurting volume's period, messages and
// hurt message kinds, and the grid blocker's marks.
#include <gtest/gtest.h>

#include <cstring>

#include "IO_GridBlockerLayout.h"
#include "IO_HurtVolumeLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIgrid.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/Enemy.h"
#include "logic/objects/GridBlocker.h"
#include "logic/objects/HurtVolume.h"
#include "logic/objects/MessageSelector.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using H = SlotsIO_HurtVolume;
using G = SlotsIO_GridBlocker;

// Exercises the message selectors, the hurting volume and the grid blocker by sending messages,
// running frames and reading back variables, queues and grid cells. A volume's start track runs in
// its first frame, after which on and off messages install and remove the hurt track in track 2.
// Victims must be in the actor manager to be hurt, and their queues are emptied by the act of
// counting. The shared helpers build objects with a box, which must be set before the first frame
// that tests it.
class AreaObjects : public CombatArena {
protected:
    // Writes twelve floats: minimum at 0, maximum at 3, and the same six again from 6. The corners
    // are relative to the object's position, so moving the object later needs no new box.
    static void SetBox(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) {
        std::memcpy(object->pst_BV, &min, sizeof min);
        std::memcpy(object->pst_BV + 3, &max, sizeof max);
        std::memcpy(object->pst_BV + 6, object->pst_BV, 6 * sizeof(float)); // the box copy the corner reads use
    }
    void SetUp() override {
        CombatArena::SetUp();
        BindFunction(IO_HurtVolume_C_MessageRow, IO_HurtVolume_MessageTrack);
        // Kept so that a test can compare it with track 2, which holds this function while a
        // volume is active and null while it is not.
        hurtRow = BindFunction(IO_HurtVolume_C_HurtRow, IO_HurtVolume_HurtTrack);
    }
    // A hurting volume at the point, a box 2 across from 1 below its
    // position to 2 above; its start on track 0, its data set before its first frame.
    OBJ_tdst_GameObject *Volume(const MATH_tdst_Vector &at, int32_t key = -1) {
        OBJ_tdst_GameObject *volume = ModelObject<H>(0, {IO_HurtVolume_StartTrack});
        Place(volume, at);
        volume->ul_ControlFlags |= OBJ_C_ControlFlag_InActiveList; // in the world, as the box tests ask
        SetBox(volume, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 2.0f});
        H::OwnerKey(Vars(volume)) = key;
        H::mf_Damage(Vars(volume)) = 5.0f;
        return volume;
    }
    // A managed actor that keeps its messages: no script reads them.
    OBJ_tdst_GameObject *Victim(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *victim = NativeObject({});
        Place(victim, at);
        victim->ul_ControlFlags |= OBJ_C_ControlFlag_InActiveList;
        return victim;
    }
    // The hurt messages (id 1) waiting at the actor, taken out.
    static int Hurts(OBJ_tdst_GameObject *actor) {
        int hurts = 0;
        // Taking the last message also removes it, which is what ends the loop. Messages with
        // other ids are thrown away too, so a second call in the same frame gives 0.
        while (AI_EvalFunc_MSGCount_C(actor) > 0)
            hurts += AI_EvalFunc_MSGGetLast_C(actor)->i_Id == 1;
        return hurts;
    }
    AI_tdst_Function *hurtRow = nullptr;
};

// A selector up to 16 bits is compared with the id alone, so 110 accepts any first integer. Above
// that, the low half is the id and the high half the first integer: 2 | (206 << 16) takes id 2
// with 206, and refuses the two swapped.
TEST_F(AreaObjects, aSelectorMatchesItsIdAndAboveSixteenBitsItsFirstInteger) {
    const struct {
        int32_t selector, id, int1;
        bool matches;
    } cases[] = {{2 | (206 << 16), 2, 206, true},
                 {2 | (206 << 16), 2, 207, false},
                 {2 | (206 << 16), 206, 2, false},
                 {2 | (206 << 16), 110, 206, false},
                 {110, 110, 0, true},
                 {110, 110, 77, true},
                 {110, 111, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << c.id << " " << c.int1);
        AI_tdst_Message message{};
        message.i_Id = c.id;
        message.i_Int1 = c.int1;
        EXPECT_EQ(IO_SelectorMatches(c.selector, message), c.matches);
    }
    // The default selector stands for none given and yields the fallback. Any other value is kept.
    EXPECT_EQ(IO_SelectorOr(IO_C_DefaultSelector, 111), 111);
    EXPECT_EQ(IO_SelectorOr(42, 111), 42);
}

TEST_F(AreaObjects, aHurtingVolumeHurtsAtMostOncePerPeriodWhateverTheNumberInside) {
    // The box spans x from 1 to 3 and y from -1 to 1 here, so a and b are inside and the one at x
    // = 9 is not.
    OBJ_tdst_GameObject *volume = Volume({2.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *a = Victim({2.0f, 0.0f, 0.0f}), *b = Victim({2.5f, 0.5f, 0.0f}),
                        *far = Victim({9.0f, 0.0f, 0.0f});
    for (OBJ_tdst_GameObject *e : {a, b, far})
        Actor_Manager_AddActor(actorManager, 1, e);
    H::mf_Period(Vars(volume)) = 1.0f;
    // The start track has to run before the switch-on message is sent. It also fills in the hurt
    // kind.
    Frame();
    EXPECT_EQ(H::mi_HurtKind(Vars(volume)), 12) << "kind 12 when none given";
    EXPECT_EQ(Vars(volume)->apst_TrackFunction[2], nullptr) << "inactive";
    Send(volume, 110, 0);
    int hurtsA = 0, hurtsB = 0, hurtsFar = 0;
    // At about 0.1 s a frame this is 2.5 s, which takes in the hurts at 1 s and 2 s and stops
    // short of a third. The queues are emptied every frame and the counts added up.
    for (int i = 0; i < 25; ++i) {
        Frame();
        hurtsA += Hurts(a), hurtsB += Hurts(b), hurtsFar += Hurts(far);
    }
    EXPECT_EQ(hurtsA, 2) << "at 1 s and at 2 s: the first period runs from time 0";
    EXPECT_EQ(hurtsB, 2);
    EXPECT_EQ(hurtsFar, 0);
    Send(volume, 2, 207);
    // About 1.5 s, longer than the period of 1 s, so a volume still active would have hurt again.
    for (int i = 0; i < 15; ++i)
        Frame();
    EXPECT_EQ(Hurts(a), 0) << "code 207 switches it off";
    EXPECT_EQ(H::mi_Active(Vars(volume)), 0);
}

TEST_F(AreaObjects, aHurtingVolumeWithItsOwnSelectorsAndItsSavedState) {
    OBJ_tdst_GameObject *volume = Volume({2.0f, 0.0f, 0.0f}, 55);
    // With custom messages on, the volume's own two selectors replace the usual ones: 110 no
    // longer switches it on, and it goes off at id 104.
    H::mi_CustomMessages(Vars(volume)) = 1;
    H::mi_OnMessage(Vars(volume)) = 2 | (206 << 16);
    H::mi_OffMessage(Vars(volume)) = 104;
    Frame();
    Send(volume, 110, 0);
    Send(volume, 2, 207);
    Frame();
    EXPECT_EQ(H::mi_Active(Vars(volume)), 0) << "neither message is its on selector";
    Send(volume, 2, 206);
    Frame();
    EXPECT_EQ(H::mi_Active(Vars(volume)), 1);
    EXPECT_EQ(Vars(volume)->apst_TrackFunction[2], hurtRow);
    // Saved while active and only then switched off. The second volume has the same key 55 and
    // starts active, so the saved state decides, not what the first volume did afterwards.
    IO_HurtVolume_fn_SaveState(volume);
    Send(volume, 104, 0);
    Frame();
    EXPECT_EQ(H::mi_Active(Vars(volume)), 0);
    EXPECT_EQ(Vars(volume)->apst_TrackFunction[2], nullptr);

    OBJ_tdst_GameObject *restored = Volume({2.0f, 0.0f, 0.0f}, 55);
    Frame();
    EXPECT_EQ(H::mi_Active(Vars(restored)), 1) << "saved as 16";
    EXPECT_EQ(Vars(restored)->apst_TrackFunction[2], hurtRow);
    {
        // The save acts for the object in context, so the scope makes the restored volume current.
        // The 5 written under its key is not a state the volume accepts.
        ContextScope scope(restored);
        IO_SaveState(55, "", 5);
    }
    // Cleared by hand so that a load which wrongly accepted the 5 as active would show.
    H::mi_Active(Vars(restored)) = 0;
    IO_HurtVolume_fn_LoadState(restored);
    EXPECT_STREQ(AIModel_LastTrace(),
                 "IO_HurtVolume : the saved state is not a hurting volume's, the volume starts afresh");
    EXPECT_EQ(H::mi_Active(Vars(restored)), 0);
}

TEST_F(AreaObjects, theHurtMessageCarriesItsKindAndForKindTwoTheCellCentreUnderTheActor) {
    OBJ_tdst_GameObject *volume = Volume({10.0f, 20.0f, 0.0f});
    // For kind 2 the grid starts at the volume's position with cells of 1, four by three. The
    // offsets are 2.7 and 5: the first falls in cell 2, the second is clamped to the last cell, 2,
    // giving the centre (12.5, 22.5).
    OBJ_tdst_GameObject *actor = Enemy({12.7f, 25.0f, 0.0f});
    AI_tdst_Instance *v = Vars(volume);
    H::mi_HurtParam(v) = 9;
    H::mi_GridWidth(v) = 4;
    H::mi_GridDepth(v) = 3;
    const struct {
        int32_t kind, code, int1;
        MATH_tdst_Vector at;
    } cases[] = {{12, 0, 1 + 16 * 12, {10.0f, 20.0f, 0.0f}},
                 {1, 3, 3 * 256 + 2150420, {10.0f, 20.0f, 0.0f}},
                 {2, 0, 1 + 32, {12.5f, 22.5f, 2.0f}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        H::mi_HurtKind(v) = c.kind;
        H::mi_HurtCode(v) = c.code;
        AI_tdst_Message m{};
        // A leftover value that the builder must overwrite with the volume's own parameter, 9.
        m.i_Int2 = 77;
        IO_HurtVolume_fn_BuildHurtMessage(volume, &m, actor);
        EXPECT_EQ(m.i_Id, 1);
        EXPECT_EQ(m.st_Sender.ul_Word, AIModel_Ref(volume));
        EXPECT_EQ(m.st_Second.ul_Word, AIModel_Ref(volume));
        EXPECT_EQ(m.i_Int1, c.int1);
        EXPECT_EQ(m.i_Int2, 9);
        EXPECT_FLOAT_EQ(m.f_Float1, 5.0f);
        EXPECT_FLOAT_EQ(m.af_Vector1[0], c.at.x);
        EXPECT_FLOAT_EQ(m.af_Vector1[1], c.at.y);
        EXPECT_FLOAT_EQ(m.af_Vector1[2], c.at.z);
    }
    // The kind is still 2 from the last case. Both offsets are now -5, so both indices are clamped
    // to 0.
    Place(actor, {5.0f, 15.0f, 0.0f});
    AI_tdst_Message m{};
    IO_HurtVolume_fn_BuildHurtMessage(volume, &m, actor);
    EXPECT_FLOAT_EQ(m.af_Vector1[0], 10.5f) << "clamped to the first cell";
    EXPECT_FLOAT_EQ(m.af_Vector1[1], 20.5f);
}

TEST_F(AreaObjects, aGridBlockerMarksItsBoxOnceAndTakesTheMarkBackOff) {
    MakeGrid();
    BindFunction(IO_GridBlocker_C_MainRow, IO_GridBlocker_MainTrack);
    OBJ_tdst_GameObject *blocker = ModelObject<G>(0, {IO_GridBlocker_StartTrack});
    Place(blocker, {8.5f, 8.5f, 1.0f});
    SetBox(blocker, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const MATH_tdst_Vector inside{8.5f, 8.5f, 1.0f}, outside{12.5f, 8.5f, 1.0f};
    // Cells of 4 under the box: a cell at exactly 32 would keep its value (the grid's own rule).
    for (int x = 7; x <= 9; ++x)
        for (int y = 7; y <= 9; ++y) Cell(x, y) = 4;
    {
        // The set-up is called by hand in the blocker's context, so the default selectors can be
        // checked before any frame has run.
        ContextScope scope(blocker);
        IO_GridBlocker_InitTrack();
    }
    EXPECT_EQ(G::mi_OnMessage(Vars(blocker)), 110) << "the default on selector";
    EXPECT_EQ(G::mi_OffMessage(Vars(blocker)), 111);
    Frame();
    // The unmarked value, read after the start frame, is the base for all the later comparisons.
    const int32_t before = AI_EvalFunc_GRIDCellGet_C(&inside);
    Send(blocker, 110, 0);
    Send(blocker, 110, 0);
    Frame();
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&inside), before + 24) << "two on messages, one mark";
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&outside), 0);
    EXPECT_EQ(G::mi_Blocking(Vars(blocker)), 1);
    // The second off message must change nothing: taking the mark away twice would leave the cell
    // 24 below its first value.
    Send(blocker, 111, 0);
    Send(blocker, 111, 0);
    Frame();
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&inside), before);
    EXPECT_EQ(G::mi_Blocking(Vars(blocker)), 0);

    G::mi_GridValue(Vars(blocker)) = 2;
    G::mf_OffDuration(Vars(blocker)) = 0.45f;
    G::mf_OnDuration(Vars(blocker)) = 0.25f;
    // Both durations count from the last change, so it is set to the present time for the 0.45 s
    // to start here.
    G::mf_LastChange(Vars(blocker)) = GameTime;
    int frames = 0;
    // The limit of 20 keeps the loop finite if the blocker never switches. At about 0.1 s a frame,
    // four frames fall short of 0.45 s and the fifth passes it; in the same way 0.25 s takes
    // three.
    while (!G::mi_Blocking(Vars(blocker)) && frames < 20)
        Frame(), ++frames;
    EXPECT_EQ(frames, 5) << "its default on after 0.45 s";
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&inside), before + 32);
    frames = 0;
    while (G::mi_Blocking(Vars(blocker)) && frames < 20)
        Frame(), ++frames;
    EXPECT_EQ(frames, 3) << "its default off after 0.25 s";
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&inside), before);
}

} // namespace
