// The power orb in the level-object scene: what each kind holds and gives,
// its listing, the one-use orb's glow, fade and removal, its saved use, the
// camera zone it tells, and its float and pulse.
#include <cmath>
#include <vector>

#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "IO_PowerOrbLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/HealthSource.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/UsableObject.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/blades_modifiers.h"
#include "support/level_object_scene.h"

namespace {

using PO = SlotsIO_PowerOrb;
using IOS = SlotsIOListManager;

// Entry 0 has a role of its own: SetUp gives blades to the object bound to this key alone, and the
// glow test reads those blade values from the orb's effect 0. Moving another key to the front
// would give the blades to the wrong object.
constexpr uint32_t kTemplates[] = {0x2e00520b, 0x2e0069af, 0x2e0069ae, 0x2e004bf6, 0x24017b06};
// The three coordinates differ and none is 0, so a float about the world origin or a swapped axis
// would fail the position checks.
const MATH_tdst_Vector kHome{3.0f, 4.0f, 1.0f};

// SetUp binds the real tracks and the effect templates, Orb makes an orb whose data is complete
// before a frame runs, and the tests then drive it with injected messages and counted frames. What
// happened is read back from the orb's track slots, its fields, the registry's list and the
// messages waiting at other objects.
class PowerOrb : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // Set before an orb exists, because an orb's start track already deals with the registry
        // in its first frame.
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        // The returned rows are kept because the orb switches tracks by putting a row in its slot,
        // and the tests compare that slot with these pointers. The clean-up row is bound as well
        // but not kept, as no test compares with it.
        messageRow = BindFunction(IO_PowerOrb_C_MessageKey, IO_PowerOrb_MessageTrack);
        glowRow = BindFunction(IO_PowerOrb_C_GlowKey, IO_PowerOrb_GlowTrack);
        fadeRow = BindFunction(IO_PowerOrb_C_FadeKey, IO_PowerOrb_FadeTrack);
        waitRow = BindFunction(IO_PowerOrb_C_RemovalWaitKey, IO_PowerOrb_RemovalWaitTrack);
        BindFunction(IO_PowerOrb_C_CleanUpKey, IO_PowerOrb_CleanUpTrack);
        for (uint32_t key : kTemplates) {
            // The templates lie 50 below the origin, well away from the orbs at kHome.
            OBJ_tdst_GameObject *source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -50.0f});
            if (key == kTemplates[0]) GiveBlades(source, {0}); // the glow
            AIModel_BindKey(key, AIModel_Ref(source));
        }
    }
    // An orb of the kind at home: its start on track 0, its set-up on track
    // 2, its float on track 3, its data set before its first frame.
    OBJ_tdst_GameObject *Orb(int32_t kind, int32_t ownerKey = -1) {
        // The position in the list is the track number, so the nullptr keeps track 1 empty and the
        // set-up stays on track 2, the slot where the tests later look for the glow, fade and wait
        // rows.
        OBJ_tdst_GameObject *orb = ModelObject<PO>(
            0, {IO_PowerOrb_StartTrack, nullptr, IO_PowerOrb_SetUpTrack, IO_PowerOrb_FloatTrack},
            OBJ_C_IdentityFlag_BaseObject);
        AI_EvalFunc_OBJPosSet_C(orb, &kHome);
        PO::mi_Kind(Vars(orb)) = kind;
        // The key is what the use is saved under. Two orbs made with the same key share one saved
        // state, which is how the restore test hands the first orb's use to the second.
        PO::OwnerKey(Vars(orb)) = ownerKey;
        // The divisor scales the float's swing: with 10 the sine and cosine move the orb by at
        // most 0.1 on an axis.
        PO::mf_FloatDivisor(Vars(orb)) = 10.0f;
        return orb;
    }
    static AI_tdst_Instance *Vars(OBJ_tdst_GameObject *orb) { return AI_InstanceOf(orb); }
    // The first entry holding the orb decides, and it counts only with kind 12. An orb listed
    // under another kind gives false, just like one that is not listed.
    bool Listed(OBJ_tdst_GameObject *orb) const {
        AI_tdst_Instance *list = AI_InstanceOf(registry);
        for (int32_t n = 0; n < IOS::mi_ObjectCount(list); ++n)
            if (IOS::mt_Objects(list, n) == AIModel_Ref(orb)) return IOS::mt_ObjectKinds(list, n) == 12;
        return false;
    }
    static float Draw(OBJ_tdst_GameObject *orb, float wanted) {
        // Starts at -1, which no draw in the table is expected to give, so a draw that wrote
        // nothing would be noticed.
        float taken = -1.0f;
        HealthSource_fn_fDraw(orb, &taken, wanted);
        return taken;
    }
    static float Type23(OBJ_tdst_GameObject *object, int32_t number) { return BladesValue(object, 0, number); }
    // The level-event codes waiting at the object, oldest first, taken out.
    static std::vector<int32_t> Codes(OBJ_tdst_GameObject *object) {
        std::vector<int32_t> codes;
        // The newest message is taken first, so inserting at the front turns the order round: with
        // A sent before B, B is read first, then A goes in front of it, giving {A, B}. Messages
        // with an id other than 2 are taken out too but not returned, so a second call finds the
        // queue empty.
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            if (m.i_Id == 2) codes.insert(codes.begin(), m.i_Int1);
        }
        return codes;
    }
    // The script pass takes a new object in the first or the second frame
    // after it was made, by the parity of its pass mark.
    void Settle() {
        Frame();
        Frame();
    }
    void RunFor(float seconds) {
        // The small tolerance keeps rounding in the summed steps from adding a frame: with steps
        // of 0.1, 1.5 s takes 15 frames even if the sum ends a hair below 1.5.
        for (float t = 0.0f; t < seconds - 1e-4f; t += RealStep) Frame();
    }
    AI_tdst_Function *messageRow = nullptr, *glowRow = nullptr, *fadeRow = nullptr, *waitRow = nullptr;
};

TEST_F(PowerOrb, eachKindHoldsItsAmountAndADrawGivesWhatItTookNeverBelowZero) {
    // The three lists run in parallel, one entry per draw. Kind 0 holds 50: a draw of 30 leaves
    // 20, the next 30 gets just those 20, 5 gets nothing, and -4 neither gives nor refills. Kind 1
    // holds -1, which stands for no limit: it gives what is asked and stays at -1. Kind 2 holds 1,
    // so after 0.4 a draw of 30 gets 0.6.
    const struct {
        int32_t kind;
        float held;
        std::vector<float> wanted, taken, left;
    } cases[] = {
        {0, 50.0f, {30.0f, 30.0f, 5.0f, -4.0f}, {30.0f, 20.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f, 0.0f}},
        {1, -1.0f, {30.0f, 30.0f}, {30.0f, 30.0f}, {-1.0f, -1.0f}},
        {2, 1.0f, {0.4f, 30.0f}, {0.4f, 0.6f}, {0.6f, 0.0f}},
        {3, 1.0f, {30.0f}, {1.0f}, {0.0f}},
    };
    std::vector<OBJ_tdst_GameObject *> orbs;
    for (const auto &c : cases) orbs.push_back(Orb(c.kind));
    // The amounts are filled in by the orbs' own tracks, so all four must have had their first
    // frame before a reserve is read.
    Settle();
    for (size_t n = 0; n < orbs.size(); ++n) {
        const auto &c = cases[n];
        OBJ_tdst_GameObject *orb = orbs[n];
        SCOPED_TRACE(c.kind);
        float reserve = 0.0f, state = 0.0f;
        int32_t kind = -1;
        HealthSource_fn_fGetReserve(orb, &reserve);
        // In spite of its name this call hands back the kind itself, not a yes or no: kind 3 reads
        // 3.
        HealthSource_fn_iIsUnlimited(orb, &kind);
        IO_HealSource_fn_fGetState(orb, &state);
        EXPECT_FLOAT_EQ(reserve, c.held);
        EXPECT_EQ(kind, c.kind);
        EXPECT_FLOAT_EQ(state, float(c.kind));
        for (size_t i = 0; i < c.wanted.size(); ++i) {
            EXPECT_FLOAT_EQ(Draw(orb, c.wanted[i]), c.taken[i]) << "draw " << i;
            EXPECT_FLOAT_EQ(PO::mf_Amount(Vars(orb)), c.left[i]) << "draw " << i;
        }
    }
    // Made after the other orbs have settled, so the last trace is the one this orb left. An
    // unknown kind holds 0 and so has nothing to give.
    OBJ_tdst_GameObject *odd = Orb(7);
    Settle();
    EXPECT_STREQ(AIModel_LastTrace(), "IO_PowerOrb : invalid orb kind");
    EXPECT_FLOAT_EQ(PO::mf_Amount(Vars(odd)), 0.0f);
}

TEST_F(PowerOrb, theHeroWordIsOneWordUnderItsThreeNames) {
    OBJ_tdst_GameObject *orb = Orb(2);
    // Starts at -1, so that neither expected value, 1 or 0, can come from a read that wrote
    // nothing.
    int32_t word = -1;
    IO_HealSource_fn_SetFlag(orb, 1);
    IO_HealSource_fn_iGetFlag(orb, &word);
    EXPECT_EQ(word, 1);
    // Clearing through the in-use setter must show in the flag getter and in the field below, as
    // all of them work on one word. No frame runs here; the functions are called directly.
    UsableObject_fn_SetInUse(orb, 0);
    IO_HealSource_fn_iGetFlag(orb, &word);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(PO::mi_HeroWord(Vars(orb)), 0);
}

TEST_F(PowerOrb, anAvailableOrbIsListedAndAStopUnlistsAndDestroysIt) {
    OBJ_tdst_GameObject *orb = Orb(0);
    Frame();
    EXPECT_TRUE(Listed(orb));
    EXPECT_FALSE(Hidden(orb));
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[0], messageRow);
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], nullptr) << "only the one-use orb glows up";
    EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(orb, 0x4000));
    // Counted before the stop, so the check after it needs nothing from the orb, which the stop
    // takes away.
    const int32_t count = IOS::mi_ObjectCount(AI_InstanceOf(registry));
    Inject(orb, 111);
    Frame();
    EXPECT_EQ(IOS::mi_ObjectCount(AI_InstanceOf(registry)), count - 1);
}

TEST_F(PowerOrb, theOneUseOrbGlowsUpOverThreeSecondsThenFadesTellsAndRemovesItsEffects) {
    OBJ_tdst_GameObject *notified = NativeObject({});
    OBJ_tdst_GameObject *orb = Orb(2);
    // Set before the fade begins; this object is the one that receives code 223 when the fade
    // ends.
    PO::mo_Notify(Vars(orb)) = AIModel_Ref(notified);
    Frame();
    std::vector<OBJ_tdst_GameObject *> effects;
    // The handles are resolved now, while the effects exist; after the removal wait the same slots
    // must read 0.
    for (int32_t n = 0; n < 5; ++n) effects.push_back(AIModel_ResolveRef(PO::mo_Effect(Vars(orb), n)));
    for (OBJ_tdst_GameObject *effect : effects) ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(PO::mf_Amount(Vars(orb)), 1.0f);
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], glowRow);
    EXPECT_FLOAT_EQ(Type23(effects[0], 10), 1.0f) << "the glow starts dark at full parameter 10";

    // Half of the 3 s rise gives about 2.62. One frame of 0.1 s changes the value by about 0.17,
    // so the tolerance of 0.2 allows for being one frame off.
    RunFor(1.5f);
    EXPECT_NEAR(Type23(effects[0], 0), 0.5f * 5.232796f, 0.2f) << "half way";
    // Together 3.1 s, just past the end of the rise, so the values must now be exactly the final
    // ones.
    RunFor(1.6f);
    EXPECT_FLOAT_EQ(Type23(effects[0], 0), 5.232796f);
    EXPECT_FLOAT_EQ(Type23(effects[0], 3), 0.2f);
    EXPECT_FLOAT_EQ(Type23(effects[0], 4), 0.1f);
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], nullptr) << "the glow track ends at 3 s";

    EXPECT_TRUE(Listed(orb));
    Inject(orb, 2, 215);
    Frame();
    // Kept to compare after the second use: a later time here would mean that the fade had been
    // started over.
    const float used = PO::mf_UsedTime(Vars(orb));
    EXPECT_GT(used, 0.0f);
    EXPECT_FALSE(Listed(orb)) << "a used orb is no longer offered";
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], fadeRow);
    Inject(orb, 2, 215);
    Frame();
    EXPECT_FLOAT_EQ(PO::mf_UsedTime(Vars(orb)), used) << "a second use changes nothing";

    // With the two frames since the use this stays below 2.5 s, so the orb must still be visible
    // and the other object untold. The next 0.4 s crosses that limit.
    RunFor(2.2f);
    EXPECT_FALSE(Hidden(orb));
    EXPECT_TRUE(Codes(notified).empty());
    RunFor(0.4f);
    EXPECT_TRUE(Hidden(orb)) << "faded after 2.5 s";
    EXPECT_EQ(Codes(notified), std::vector<int32_t>{223});
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], waitRow);
    RunFor(1.8f);
    EXPECT_NE(PO::mo_Effect(Vars(orb), 0), 0u) << "the effects stay 2 s";
    RunFor(0.4f);
    for (int32_t n = 0; n < 5; ++n) EXPECT_EQ(PO::mo_Effect(Vars(orb), n), 0u) << n;
    EXPECT_EQ(Vars(orb)->apst_TrackFunction[2], nullptr);
}

TEST_F(PowerOrb, onlyTheOneUseOrbIsUsedByCode215) {
    OBJ_tdst_GameObject *orb = Orb(0);
    Frame();
    Inject(orb, 2, 215);
    Frame();
    // The use time doubles as the mark of use: 0 means unused, so an ignored code must leave it at
    // exactly 0.
    EXPECT_EQ(PO::mf_UsedTime(Vars(orb)), 0.0f);
    EXPECT_TRUE(Listed(orb));
}

TEST_F(PowerOrb, aUsedOneUseOrbIsSavedAndRestoresHiddenUnlistedAndUndressed) {
    OBJ_tdst_GameObject *orb = Orb(2, 41);
    Frame();
    // Message 7 with 1 makes the orb write its state, so the first save holds 0 and the one after
    // the use holds 1.
    Inject(orb, 7, 1);
    Frame();
    {
        ContextScope scope(orb);
        EXPECT_EQ(IO_RestoreState(41, "").i_Integer, 0) << "saved unused";
    }
    Inject(orb, 2, 215);
    Frame();
    Inject(orb, 7, 1);
    Frame();
    {
        ContextScope scope(orb);
        EXPECT_EQ(IO_RestoreState(41, "").i_Integer, 1) << "saved used";
    }

    // A second orb under the same key starts from the saved 1. It must come up as if its fade were
    // long over, without passing through the glow or the fade.
    OBJ_tdst_GameObject *again = Orb(2, 41);
    Settle();
    EXPECT_TRUE(Hidden(again));
    EXPECT_FALSE(Listed(again));
    EXPECT_GT(PO::mf_UsedTime(Vars(again)), 0.0f);
    EXPECT_EQ(PO::mo_Effect(Vars(again), 0), 0u) << "no effects for a used orb";
    EXPECT_EQ(Vars(again)->apst_TrackFunction[2], nullptr);

    // Other kinds save nothing; a saved word the orb cannot hold is refused.
    OBJ_tdst_GameObject *plain = Orb(0, 42);
    Settle();
    Inject(plain, 7, 1);
    Frame();
    {
        ContextScope scope(plain);
        EXPECT_FALSE(IO_RestoreState(42, "").b_Found);
        // 5 is neither of the two words an orb saves, 0 or 1. It is written under key 43 before
        // the orb of that key is made, because the state is read as the orb starts.
        IO_SaveState(43, "", 5);
    }
    OBJ_tdst_GameObject *damaged = Orb(2, 43);
    Settle();
    EXPECT_STREQ(AIModel_LastTrace(), "IO_PowerOrb : the saved state is not an orb's, the orb starts afresh");
    EXPECT_TRUE(Listed(damaged));
    EXPECT_EQ(PO::mf_UsedTime(Vars(damaged)), 0.0f);
}

TEST_F(PowerOrb, levelEvents206And207ReachTheCameraZone) {
    OBJ_tdst_GameObject *zone = NativeObject({});
    // The second orb has no zone, so the same codes also run through the path where there is
    // nobody to tell.
    OBJ_tdst_GameObject *orb = Orb(0), *bare = Orb(0);
    PO::mo_CameraZone(Vars(orb)) = AIModel_Ref(zone);
    Frame();
    // 206 is sent first and 207 last. The orb takes the newest first, so the zone is told 207
    // before 206, and Codes lists them in that order.
    for (int32_t code : {206, 207}) {
        Inject(orb, 2, code);
        Inject(bare, 2, code);
    }
    Frame();
    EXPECT_EQ(Codes(zone), (std::vector<int32_t>{207, 206})) << "the orb takes its messages newest first";
}

TEST_F(PowerOrb, theOrbFloatsAboutHomeAndPulsesBetweenItsScales) {
    OBJ_tdst_GameObject *orb = Orb(3);
    PO::mf_ScaleSpeed(Vars(orb)) = 0.5f;
    Frame();
    const float t = PO::mf_FloatTime(Vars(orb));
    EXPECT_FLOAT_EQ(t, RealStep);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(orb, &at);
    // After one step of 0.1 s the offsets are about 0.003, 0.1 and 0.005. The y axis runs on a
    // cosine, so the orb starts its float 0.1 beside home and not at it.
    EXPECT_NEAR(at.x, kHome.x + std::sin(0.3f * t) / 10.0f, 1e-5f);
    EXPECT_NEAR(at.y, kHome.y + std::cos(0.3f * t) / 10.0f, 1e-5f);
    EXPECT_NEAR(at.z, kHome.z + std::sin(0.5f * t) / 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(PO::mf_ScaleA(Vars(orb)), 0.8f) << "the set-up's full phase swaps the scales at once";
    EXPECT_FLOAT_EQ(PO::mf_ScalePhase(Vars(orb)), 0.0f);
    Frame();
    // The phase grows by the step over the scale speed: 0.1 / 0.5 = 0.2 a frame, so going from one
    // scale to the other takes five frames.
    EXPECT_NEAR(PO::mf_ScalePhase(Vars(orb)), RealStep / 0.5f, 1e-5f);
}

} // namespace
