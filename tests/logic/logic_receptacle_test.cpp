// The receptacle in the level-object scene: it fires only with every
// expected object inside, its sequence waits 1.5 s and 2.0 s, it snaps the
// hero and other objects onto their anchors, a one-shot one stays done and
// a repeatable one rearms, and its 104 notices come in the notified
// object's own name.
#include <cstring>
#include <vector>

#include "IO_ReceptacleLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/Receptacle.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using RC = SlotsIO_Receptacle;

// Moves objects between a point inside the receptacle's volume and one 30 m away, and follows its
// work through the slot states, track 2 and the messages that reach one notified object.
// Receptacle() only builds and fills the fields; a test sets its own options next, then calls
// Settle() to let the receptacle start and make its first check. A slot goes from 0 to 1 when its
// object is matched and to 3 when it is placed on its anchor. Notices() empties the queue, so each
// call shows only what came since the last.
const MATH_tdst_Vector kInside{30.0f, 0.0f, 0.0f}, kOutside{60.0f, 0.0f, 0.0f};

class Receptacles : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        BindFunction(IO_Receptacle_C_MessageKey, IO_Receptacle_MessageTrack);
        mainRow = BindFunction(IO_Receptacle_C_MainKey, IO_Receptacle_MainTrack);
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        // 70 m from the receptacle, so the hero is not inside it unless a test puts him there.
        PlaceHero({-40.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        notified = NativeObject({});
    }
    // A receptacle 2 m across at kInside, started active, expecting the objects, telling `notified`.
    OBJ_tdst_GameObject *Receptacle(std::initializer_list<OBJ_tdst_GameObject *> expected) {
        OBJ_tdst_GameObject *r =
            ModelObject<RC>(0, {IO_Receptacle_StartTrack, IO_Receptacle_InitTrack}, OBJ_C_IdentityFlag_ColMap);
        r->pst_Matrices[0].T = kInside;
        r->pst_Matrices[0].lType |= MATH_Ci_Translation;
        // Lowest corner, then highest, relative to the object: at kInside the volume runs from 29
        // to 31 in X.
        const float bv[6] = {-1, -1, -1, 1, 1, 1};
        std::memcpy(r->pst_BV, bv, sizeof bv);
        AI_tdst_Instance *v = AI_InstanceOf(r);
        int32_t n = 0;
        for (OBJ_tdst_GameObject *o : expected) RC::mo_Expected(v, n++) = AIModel_Ref(o);
        RC::mo_Notify(v, 0) = AIModel_Ref(notified);
        RC::mi_StartActive(v) = 1;
        return r;
    }
    // Two frames are enough for the start and the first check: without the sequence, a receptacle
    // whose objects are already inside has fired when this returns.
    void Settle() {
        Frame();
        Frame();
    }
    static void Move(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) { AI_EvalFunc_OBJPosSet_C(object, &at); }
    // The messages waiting at `notified` (id, sender, second), taken out.
    std::vector<AI_tdst_Message> Notices() const {
        // Each message goes in at the front, which reverses the order in which they are taken out.
        std::vector<AI_tdst_Message> got;
        while (AI_EvalFunc_MSGCount_C(notified) > 0) got.insert(got.begin(), *AI_EvalFunc_MSGGetLast_C(notified));
        return got;
    }
    OBJ_tdst_GameObject *notified = nullptr;
    AI_tdst_Function *mainRow = nullptr;
};

TEST_F(Receptacles, itFiresOnlyWithEveryExpectedObjectInsideAndAOneShotStaysDone) {
    OBJ_tdst_GameObject *a = Victim(kInside), *b = Victim(kOutside);
    OBJ_tdst_GameObject *r = Receptacle({a, b});
    Settle();
    ASSERT_EQ(AI_InstanceOf(r)->apst_TrackFunction[2], mainRow);
    Frame();
    EXPECT_TRUE(Notices().empty()) << "one of two inside";
    Move(b, kInside);
    Frame();
    const std::vector<AI_tdst_Message> got = Notices();
    // An ASSERT, since the lines below read the first element.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 110);
    EXPECT_EQ(got[0].st_Sender.ul_Word, AIModel_Ref(r));
    EXPECT_EQ(got[0].st_Second.ul_Word, AIModel_Ref(r));
    EXPECT_EQ(RC::mi_Done(AI_InstanceOf(r)), 1);
    EXPECT_EQ(AI_InstanceOf(r)->apst_TrackFunction[2], nullptr);
    // Sends the receptacle 110 again; two frames give a restart time to show on track 2.
    Inject(r, 110);
    Frame();
    Frame();
    EXPECT_EQ(AI_InstanceOf(r)->apst_TrackFunction[2], nullptr) << "a done receptacle is not started again";
    EXPECT_TRUE(Notices().empty());
}

TEST_F(Receptacles, theSequenceSnapsAfterOneAndAHalfSecondsAndFiresTwoSecondsLater) {
    OBJ_tdst_GameObject *box = Victim(kInside);
    OBJ_tdst_GameObject *anchor = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {31.0f, 2.0f, 0.5f});
    const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(anchor, &sight, &up);
    OBJ_tdst_GameObject *r = Receptacle({box});
    AI_tdst_Instance *v = AI_InstanceOf(r);
    RC::mi_UseSequence(v) = 1;
    RC::mi_SnapToAnchors(v) = 1;
    RC::mi_CopySight(v) = 1;
    RC::mo_Anchor(v, 0) = AIModel_Ref(anchor);
    Settle();
    EXPECT_EQ(RC::mi_SlotState(v, 0), 1) << "matched";
    int frames = 0;
    // Counts the frames from matched to placed; the limit of 40 only ends the loop if the sequence
    // hangs.
    while (RC::mi_SlotState(v, 0) != 3 && frames < 40) {
        Frame();
        ++frames;
    }
    // A wait can end only on a frame, so one step of error is allowed, plus a little for rounding.
    EXPECT_NEAR(float(frames) * RealStep, 1.5f, RealStep + 1e-4f);
    MATH_tdst_Vector at{}, faced{};
    AI_EvalFunc_OBJPosGet_C(box, &at);
    AI_EvalFunc_OBJSightGet_C(box, &faced);
    EXPECT_NEAR(at.x, 31.0f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    EXPECT_NEAR(faced.x, 1.0f, 1e-4f) << "the anchor's sight";
    // Nothing may be sent at the snap; the 2 s are counted from here, with the queue empty.
    EXPECT_TRUE(Notices().empty());
    frames = 0;
    while (Notices().empty() && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(float(frames) * RealStep, 2.0f, RealStep + 1e-4f);
}

TEST_F(Receptacles, theHeroIsPlacedOnHisAnchor) {
    OBJ_tdst_GameObject *anchor = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {30.5f, 0.5f, 0.0f});
    PlaceHero(kInside, {0.0f, 1.0f, 0.0f});
    OBJ_tdst_GameObject *r = Receptacle({hero});
    // The sequence is left off, so the hero is already placed when Settle() returns, with no 1.5 s
    // wait.
    RC::mi_SnapToAnchors(AI_InstanceOf(r)) = 1;
    RC::mo_Anchor(AI_InstanceOf(r), 0) = AIModel_Ref(anchor);
    Settle();
    ASSERT_EQ(RC::mi_SlotState(AI_InstanceOf(r), 0), 3);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    EXPECT_NEAR(at.x, 30.5f, 1e-3f);
    EXPECT_NEAR(at.y, 0.5f, 1e-3f);
}

TEST_F(Receptacles, aRepeatableReceptacleRearmsAnd104ComesFromTheNotifiedObject) {
    OBJ_tdst_GameObject *box = Victim(kInside);
    OBJ_tdst_GameObject *r = Receptacle({box});
    AI_tdst_Instance *v = AI_InstanceOf(r);
    RC::mi_Repeatable(v) = 1;
    RC::mi_NotifyAs104(v) = 1;
    Settle();
    std::vector<AI_tdst_Message> got = Notices();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].i_Id, 104);
    EXPECT_EQ(got[0].st_Sender.ul_Word, AIModel_Ref(notified)) << "in the notified object's own name";
    // Firing puts the slot back to 0 and leaves the main function on track 2, where a one-shot
    // receptacle would clear it and set its done field.
    EXPECT_EQ(RC::mi_SlotState(v, 0), 0) << "rearmed";
    EXPECT_EQ(RC::mi_Done(v), 0);
    EXPECT_EQ(v->apst_TrackFunction[2], mainRow);
    Move(box, kOutside);
    Frame();
    // Throws away whatever the first frame after the move still brought; only the next frame has
    // to be silent.
    Notices();
    Frame();
    EXPECT_TRUE(Notices().empty());
    Move(box, kInside);
    Frame();
    EXPECT_FALSE(Notices().empty()) << "fires again";
}

} // namespace
