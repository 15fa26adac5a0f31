// The hero's sword, second item and weapon sets on the hero test world's
// skeleton, hands and scabbard, and the borrowed set dropped by the
// hand-over track and the checkpoint map change.
#include "ActionKitLendingLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/modifiers/MDFstruct.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorSwords.h"
#include "logic/managers/ActionKitLending.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"

namespace {

using HV = SlotsVantor;

// Gives the hero of the test world two separate objects as sword and second item. The tests call
// the hero's functions directly and then judge them by each item's father object and by the hero's
// own variables.
class HeroSwords : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WOR_gpst_CurrentWorld = World; // the game's scripts run in a current world
        sword = Item();
        second = Item();
        // The hero's variables hold references, not pointers, so a comparison with an object has
        // to go through AIModel_Ref and the way back through AIModel_ResolveRef.
        HV::o_Sword(Vars()) = AIModel_Ref(sword);
        HV::o_SecondItem(Vars()) = AIModel_Ref(second);
    }
    // The items carry the hierarchy flag because the tests hang them on fathers; each one starts
    // at the origin with no father.
    OBJ_tdst_GameObject *Item() {
        return PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Hierarchy,
                            {0, 0, 0});
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the current world is cleared before the base
        // fixture takes its world down, so the global never points at a dead one.
        WOR_gpst_CurrentWorld = nullptr;
        HeroTestWorld::TearDown();
    }
    // Returns null for an object that hangs on nothing, which is how the tests tell that a piece
    // was taken off.
    static OBJ_tdst_GameObject *Father(OBJ_tdst_GameObject *o) { return AI_EvalFunc_OBJFatherGet_C(o); }
    OBJ_tdst_GameObject *sword = nullptr, *second = nullptr;
};

TEST_F(HeroSwords, snappingMovesTheChosenItemsAndRecordsWhatIsInHand) {
    // Switches on the three weapon effects first; without this the later check that no trail is on
    // would pass even if the snap left them alone.
    const auto trailsOn = [&] {
        for (int n = 0; n < 3; ++n) AI_EvalFunc_MDFType9Enable_C(weaponFx[n], 0, 1);
    };
    const auto anyTrailOn = [&] { return TrailOn(0) || TrailOn(1) || TrailOn(2); };
    trailsOn();
    // The second argument is the position, 0 for sheathed and 1 for in hand. The third is a mask
    // of the items to move: 1 the sword, 2 the second item, so 3 moves both.
    Vantor_fn_SnapSword(hero, 0, 3);
    EXPECT_EQ(Father(sword), Entry(scabbard, 0)) << "sheathed on the scabbard's entry 0";
    EXPECT_EQ(Father(second), Entry(hero, 18));
    EXPECT_EQ(HV::i_DrawnItems(Vars()), 0);
    EXPECT_EQ(HV::b_CombatStance(Vars()), 0);
    EXPECT_FALSE(anyTrailOn()) << "every weapon's trail off";

    // Draws the second item alone. The record of drawn items goes from 0 to 2, and the sword must
    // keep its father since its bit is not in the mask.
    Vantor_fn_SnapSword(hero, 1, 2);
    EXPECT_EQ(Father(second), handA);
    EXPECT_EQ(Father(sword), Entry(scabbard, 0)) << "the sword stays";
    EXPECT_EQ(HV::i_DrawnItems(Vars()), 2) << "only bit 2";
    EXPECT_EQ(HV::b_CombatStance(Vars()), 1) << "the stance all the same";

    // Bit 1 joins the 2 already recorded, giving 3: a draw adds to the record and does not replace
    // it.
    Vantor_fn_SnapSword(hero, 1, 1);
    EXPECT_EQ(Father(sword), handB);
    EXPECT_EQ(HV::i_DrawnItems(Vars()), 3);

    // The count is taken just before the call, so traces + 1 means that the bad position reported
    // itself exactly once.
    const uint32_t traces = AIModel_gul_TraceCount;
    trailsOn();
    // Position 2 is neither sheathed nor in hand. The trails are cleared before the refusal, but
    // fathers and the drawn record stay as they were.
    Vantor_fn_SnapSword(hero, 2, 3);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Invalid sword position");
    EXPECT_FALSE(anyTrailOn()) << "the trails go off before the position is checked";
    EXPECT_EQ(Father(sword), handB) << "nothing moves";
    EXPECT_EQ(HV::i_DrawnItems(Vars()), 3);
    // Here the position is valid and the mask is not: 4 has neither the sword's bit nor the second
    // item's.
    Vantor_fn_SnapSword(hero, 0, 4);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_SnapSword : invalid draw type.");
}

TEST_F(HeroSwords, anotherSwordHidesTheOldOneAndTakesItsPlace) {
    // Both items start in the hand, so the new sword has to end up there too and not on the
    // scabbard.
    Vantor_fn_SnapSword(hero, 1, 3);
    OBJ_tdst_GameObject *better = Item();
    // The new sword starts hidden, so the swap has to show it as well as hide the old one.
    AI_EvalFunc_OBJHiddenSet_C(better, 1);
    HV::mt_WeaponActive(Vars(), 0) = 1;
    Vantor_fn_SetSword(hero, better, 2);
    EXPECT_EQ(HV::i_WeaponIndex(Vars()), 2);
    EXPECT_EQ(HV::o_Sword(Vars()), AIModel_Ref(better));
    EXPECT_EQ(HV::o_SwordCopy(Vars()), AIModel_Ref(better));
    EXPECT_EQ(HV::o_SwordRef(Vars()), AIModel_Ref(better));
    EXPECT_EQ(Father(better), handB) << "re-snapped in the hand";
    // The state returned for the two swords must differ: after the swap one is hidden and the
    // other is not.
    EXPECT_NE(AI_EvalFunc_OBJHiddenSet_C(sword, -1), AI_EvalFunc_OBJHiddenSet_C(better, -1));
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(scabbard), 2) << "the scabbard shows the index";
    // Starts at -1, so a 2 can only have been written by the call.
    int32_t index = -1;
    Vantor_fn_iGetWeaponIndex(hero, &index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 0), 0) << "weapon slot 0 off";
    const uint32_t traces = AIModel_gul_TraceCount;
    // The index 1 is acceptable here and only the sword is missing; the recorded index stays 2.
    // The call also stays silent, since the trace count below covers both refused calls and rises
    // by one.
    Vantor_fn_SetSword(hero, nullptr, 1);
    EXPECT_EQ(HV::i_WeaponIndex(Vars()), 2) << "no sword: nothing";
    // The reverse case: a real sword with an index out of range, which is reported.
    Vantor_fn_SetSword(hero, sword, 7);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor : Invalid Weapon index");
}

TEST_F(HeroSwords, weaponSetsSwitchTheBodyEntriesByKindAndRemoveOnlyTheirOwn) {
    // Entries 50 to 57 of the body each get one modifier. Zeroed flags mean that all eight start
    // enabled, so a disabled one was switched off by the equip.
    MDF_tdst_ModifierType type0{};
    MDF_tdst_Modifier modifiers[8] = {};
    for (int e = 0; e < 8; ++e) {
        modifiers[e].pst_Type = &type0;
        Entry(hero, 50 + e)->pst_Extended->pst_Modifiers = &modifiers[e];
    }
    // The holder's variables are read as plain 32-bit words: 1 to 6 are references to the pieces,
    // 7 is the kind of the set, 8 and 9 are references to its two visuals.
    AI_tdst_Model *holderModel = WordModel(40);
    OBJ_tdst_GameObject *holder = NativeObject({}, holderModel);
    auto *words = reinterpret_cast<uint32_t *>(AI_InstanceOf(holder)->pc_VarsBuffer);
    words[7] = 1;
    OBJ_tdst_GameObject *looks[2] = {Item(), Item()}; // the set's two visuals, shared by body entries 22 and 23
    // Word 8 goes with body entry 22 and word 9 with entry 23.
    for (int v = 0; v < 2; ++v) {
        GiveParticleGenerator(looks[v]);
        GiveParticleGenerator(Entry(hero, 22 + v));
        words[8 + v] = AIModel_Ref(looks[v]);
    }
    OBJ_tdst_GameObject *pieces[6];
    // Piece i belongs on gizmo 2 + 3 * i, so the six pieces go to gizmos 2, 5, 8, 11, 14 and 17.
    for (int i = 0; i < 6; ++i) {
        pieces[i] = Item();
        words[1 + i] = AIModel_Ref(pieces[i]);
        HV::ai_WeaponGizmos(Vars(), i) = 2 + 3 * i; // the gizmos are the skeleton's bones by position
    }
    // With a holder the call puts its set on and takes the kind from the holder's word 7. With
    // reference 0 it removes the set of the kind given as the last argument.
    Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(holder), -1);
    EXPECT_EQ(HV::i_WeaponKind(Vars()), 1);
    for (int i = 0; i < 6; ++i) {
        OBJ_tdst_GameObject *gizmo = ANI_GizmoObject(hero, uint16_t(2 + 3 * i));
        ASSERT_NE(gizmo, nullptr);
        EXPECT_EQ(Father(pieces[i]), gizmo) << "piece " << i;
        EXPECT_EQ(pieces[i]->pst_Matrices->T.z, gizmo->pst_Matrices->T.z) << "it hangs at the gizmo";
    }
    // The pointers themselves are compared: the body entry must use the same graphic object as the
    // set's visual, not an equal one.
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(OBJ_pst_GetVisual(Entry(hero, 22 + v))->pst_GraphicObject, OBJ_pst_GetVisual(looks[v])->pst_GraphicObject)
            << "entry " << 22 + v << " shares the set's visual";
    // Kind 1 keeps entries 50 to 53 enabled and disables 54 to 57.
    const bool kind1[8] = {true, true, true, true, false, false, false, false};
    for (int e = 0; e < 8; ++e)
        EXPECT_EQ(!(modifiers[e].ul_Flags & MDF_C_Flag_Disabled), kind1[e]) << "entry " << 50 + e;

    // A removal has to name the kind being worn. Kind 1 is on, so asking for kind 2 must leave the
    // pieces hanging.
    Vantor_fn_EquipWeaponSet(hero, 0, 2);
    EXPECT_EQ(Father(pieces[0]), ANI_GizmoObject(hero, 2)) << "kind 2 is not equipped: nothing";
    // The same holder is equipped again as another kind, with its pieces still on the gizmos from
    // the first time.
    words[7] = 2;
    Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(holder), -1);
    // From kind 1 to kind 2, entries 50 and 51 go off, 52 and 53 stay on and 57 comes on; 54 to 56
    // are off in both.
    const bool kind2[8] = {false, false, true, true, false, false, false, true};
    for (int e = 0; e < 8; ++e)
        EXPECT_EQ(!(modifiers[e].ul_Flags & MDF_C_Flag_Disabled), kind2[e]) << "entry " << 50 + e;
    Vantor_fn_EquipWeaponSet(hero, 0, 2);
    for (int e = 0; e < 8; ++e) EXPECT_TRUE(modifiers[e].ul_Flags & MDF_C_Flag_Disabled) << "removed: all off";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Father(pieces[i]), nullptr) << "what hung on gizmo " << i << " is gone";
    OBJ_tdst_GameObject *other = NativeObject({}, holderModel);
    auto *otherWords = reinterpret_cast<uint32_t *>(AI_InstanceOf(other)->pc_VarsBuffer);
    // Only the first piece is filled in, so this set competes with the holder's for gizmo 2 alone.
    otherWords[1] = AIModel_Ref(Item());
    Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(other), -1);
    Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(holder), -1);
    EXPECT_EQ(Father(AIModel_ResolveRef(otherWords[1])), nullptr) << "a new set's piece takes the gizmo's place";
    EXPECT_EQ(Father(pieces[0]), ANI_GizmoObject(hero, 2));
    OBJ_tdst_GameObject *loose = Item();
    // Two attachments that must fail, one for a gizmo the skeleton lacks and one for a null
    // object. Neither may disturb the piece already on gizmo 2.
    AI_EvalFunc_OBJGizmoAttach_C(hero, 99, loose);
    AI_EvalFunc_OBJGizmoAttach_C(nullptr, 2, loose);
    EXPECT_EQ(Father(loose), nullptr) << "no such gizmo: nothing hangs";
    EXPECT_EQ(Father(pieces[0]), ANI_GizmoObject(hero, 2)) << "and nothing is taken off";

    const uint32_t traces = AIModel_gul_TraceCount;
    // This holder's model is made with 8 where the full one has 40; the set's words run up to
    // index 9, so the size has to be checked before they are read.
    OBJ_tdst_GameObject *small = NativeObject({}, WordModel(8));
    Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(small), -1);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << "a holder too small for a set is refused";
    // The modifiers live on this test's stack while the entries belong to the fixture, so the
    // pointers are cleared before the array goes away.
    for (int e = 0; e < 8; ++e) Entry(hero, 50 + e)->pst_Extended->pst_Modifiers = nullptr;
}

// A set of the kind lent by a holder: six pieces on the skeleton's gizmos,
// and the badge shown while a set of kind 1 or more is worn.
class HeroBorrowedSet : public HeroSwords {
protected:
    void SetUp() override {
        HeroSwords::SetUp();
        holder = NativeObject({}, WordModel(40));
        badge = Item();
        // The badge is bound to its key because the equip function is given no badge and has to
        // find it by itself.
        AIModel_BindKey(0x130033fd, AIModel_Ref(badge));
        // The hand-over runs only with a main actor set, so every test here starts with the hero
        // as that actor.
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        for (int i = 0; i < 6; ++i) {
            pieces[i] = Item();
            Words()[1 + i] = AIModel_Ref(pieces[i]);
            HV::ai_WeaponGizmos(Vars(), i) = 2 + 3 * i;
        }
    }
    uint32_t *Words() const { return reinterpret_cast<uint32_t *>(AI_InstanceOf(holder)->pc_VarsBuffer); }
    // The asserts make sure the set is on and the badge visible, so a later Dropped() is the work
    // of the call under test. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void Wear(int32_t kind) {
        Words()[7] = uint32_t(kind);
        Vantor_fn_EquipWeaponSet(hero, AIModel_Ref(holder), -1);
        ASSERT_EQ(Father(pieces[0]), ANI_GizmoObject(hero, 2));
        ASSERT_FALSE(Hidden(badge));
    }
    // Every piece off the hero and the badge hidden and disabled.
    bool Dropped() const {
        // One piece still hanging is enough for false, so false means "not fully dropped" and not
        // that all six are in place.
        for (OBJ_tdst_GameObject *piece : pieces)
            if (Father(piece)) return false;
        return Hidden(badge) && (badge->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive);
    }
    OBJ_tdst_GameObject *holder = nullptr, *badge = nullptr, *pieces[6]{};
};

// The hand-over track names a set by its object's word 7 and runs while
// AI global 0 (the main actor) is set.
TEST_F(HeroBorrowedSet, theHandOverDropsTheSetOfTheKindWornOrAnySetForMinusOne) {
    OBJ_tdst_GameObject *giver = ModelObject<SlotsActionKitLending>(0);
    // Each case begins with kind 2 worn. Set 3 does not match it, 2 matches, and -1 matches
    // whatever is worn.
    const struct {
        const char *what;
        int32_t set;
        bool mainActor, dropped;
    } cases[] = {
        {"another kind", 3, true, false},
        {"the kind worn, no main actor", 2, false, false},
        {"the kind worn", 2, true, true},
        {"any set (-1)", -1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Put on again in every round, since an earlier case may have dropped it.
        Wear(2);
        SlotsActionKitLending::mi_TargetSet(AI_InstanceOf(giver)) = c.set;
        // Cleared after Wear and set again below, so that only this one hand-over runs without a
        // main actor.
        if (!c.mainActor) AI_EvalFunc_AIGlobalClear_C(0);
        {
            // The track takes no arguments and works on the current object, so the giver is made
            // current for the call; the braces end that before the checks.
            ContextScope scope(giver);
            EXPECT_EQ(ActionKitLending_HandOver(), AIModel_C_TrackDone);
        }
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        EXPECT_EQ(Dropped(), c.dropped);
    }
}

TEST_F(HeroBorrowedSet, theCheckpointMapChangeDropsTheSetButAReloadOfTheSameMapKeepsIt) {
    AI_tdst_Instance *state = AI_InstanceOf(globalState);
    // The map being played. A checkpoint in 0x500 is a reload of the same map, one in 0x600 a
    // change of map.
    SlotsGlobalState::mi_CurrentMap(state) = 0x500;
    const struct {
        uint32_t checkpoint;
        bool dropped;
    } cases[] = {{0x500, false}, {0x600, true}};
    // The reload has to come first: it expects the requested map to be still 0, and nothing in the
    // loop resets that after 0x600 has been requested.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.checkpoint);
        Wear(1);
        SlotsGlobalState::mi_CheckpointMap(state) = c.checkpoint;
        Global::fn_ActorDeathCheckpoint(global);
        EXPECT_EQ(SlotsGlobalState::mi_RequestedMap(state), c.dropped ? c.checkpoint : 0u);
        EXPECT_EQ(Dropped(), c.dropped);
    }
}

TEST_F(HeroBorrowedSet, aSourceLendsItsSetWhateverTheSetNamed) {
    Words()[7] = 3;
    // With a source, the set argument has no say: word 7 is 3, the caller passes 2, and kind 3 is
    // worn.
    Vantor_fn_CopyTargetList(hero, holder, 2);
    EXPECT_EQ(HV::i_WeaponKind(Vars()), 3) << "the holder's kind, not the set the caller named";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Father(pieces[i]), ANI_GizmoObject(hero, 2 + 3 * i)) << i;
    Vantor_fn_CopyTargetList(nullptr, nullptr, -1);
    EXPECT_FALSE(Dropped()) << "no hero: nothing";
    // Without a source the call takes a set off, and then the set argument counts: 2 leaves the
    // worn kind 3 alone, and 3 removes it.
    Vantor_fn_CopyTargetList(hero, nullptr, 2);
    EXPECT_FALSE(Dropped()) << "another kind than the one worn stays";
    Vantor_fn_CopyTargetList(hero, nullptr, 3);
    EXPECT_TRUE(Dropped());
}

} // namespace
