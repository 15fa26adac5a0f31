// The soldier's hurt messages: the shared wire format both ways, the blows it
// ignores, the deadly blow, the block rules, counters and staggers, the
// reaction table, and the blows it deals as the hero reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "SpawnerLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "engine/world_change.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManHurt.h"
#include "logic/combat/VellManTime.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/combat_arena.h"
#include "tests/engine/action_kits.h"

namespace {

using VM = SlotsVellMan;

constexpr uint32_t kHeroStandInModel = 0x057ccbb2, kCompanionWeaponModel = 0x32000f85;

// The soldier's two sound keys: the one named plays a loaded event, the other names no record (its play is
// refused), so the effects played tell which of them sounded.
class SoundKeys {
public:
    SoundKeys() {
        m_event = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
        // The block is cleared first, so the words that are not set below read as zero.
        std::memset(m_event, 0, SND_C_EventSize);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventEditorId, 0x7001);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventType, EVENT_PLAY);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventLoaded, 1);
        SNDITF_SoundOn = 1;
    }
    ~SoundKeys() {
        // Sound goes off before the event it could play is released.
        SNDITF_SoundOn = 0;
        SND_fn_vFreeSnd(m_event);
    }
    void Only(uint32_t key) {
        constexpr uint32_t kNoRecord = 0x60068; // not an aligned arena word
        // Both keys are bound again on each call, so the choice made for an earlier case does not
        // linger.
        for (uint32_t k : {kCounterSound, kStaggerSound})
            EXPECT_TRUE(AIModel_BindKey(k, k == key ? Mem_PtrToWord(m_event) : kNoRecord));
        ++ENG_gul_ReferenceGeneration; // as a list load would: the keys resolve again
    }
    static constexpr uint32_t kCounterSound = 0xf00300ec, kStaggerSound = 0xf00300eb;

private:
    SoundEvent *m_event = nullptr;
};

// Tests build a message with Blow(), pass it through Hurt() for the whole handling or through
// Decode() for the unpacking alone, and then read the slots, the action and the rewind cost.
// Fresh() gives each case a new soldier, so the wounds, counts and orders of one case do not reach
// the next.
class SoldierHurt : public CombatArena {
protected:
    // The spawner and the rewind manager must exist before Fresh() runs, because it writes into
    // both. The hero is placed here only: Fresh() does not move him back, so a test that needs
    // another distance has to place him itself.
    void SetUp() override {
        CombatArena::SetUp();
        spawner = ModelObject<SlotsSpawner>(0);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        Place(hero, {0.0f, 2.0f, 0.0f});
        Fresh();
    }
    // A new soldier at the origin, armed, alive (10 of 10), kept by a spawner that lets it go, not blocked in
    // time unless a test says so; the fight state, the pause counter and the rewind lock-out cleared.
    void Fresh() {
        soldier = Soldier({0.0f, 0.0f, 0.0f});
        vars = Vars(soldier);
        // Without this the registered words that the reaction tests look up through Registered()
        // would not be there.
        VellMan_fn_RegisterActions(soldier);
        SlotsSpawner::mo_Path(Vars(spawner)) = 0;
        SlotsSpawner::mi_Mode(Vars(spawner)) = 0;
        SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
        VM::mo_Spawner(vars) = AIModel_Ref(spawner);
        VM::mi_WeaponsAttached(vars) = 1;
        VM::mi_KeepLife(vars) = 1;
        VM::mi_Life(vars) = VM::mi_LifeMax(vars) = 10;
        // A count of 0 means blocked in time and makes the soldier block even when not ready, so a
        // high count keeps that rule out of the way.
        VM::mi_BlockAgainHits(vars) = 99;
        VM::mv_Position(vars) = {0.0f, 0.0f, 0.0f};
        // Done last, so that calls made while the soldier was being set up are not taken for those
        // of the test.
        AIModel_ResetStubs();
    }
    // An object of its own model bound to the key, as a loaded model of that key would be.
    OBJ_tdst_GameObject *OfModel(uint32_t key) {
        // The object gets a model of its own, because binding the key to a shared one would make
        // other objects of that model answer to it as well.
        OBJ_tdst_GameObject *object = NativeObject({}, WordModel(64));
        BindModel(key, AI_InstanceOf(object)->pst_Model);
        ++ENG_gul_ReferenceGeneration; // as a list load would: the keys resolve again
        return object;
    }
    void Decode(const AI_tdst_Message &m) { VellMan_fn_DecodeHurtMessage(soldier, &m); }
    AI_tdst_Message OrderFor(const AI_tdst_Message &hurt) {
        // The order starts zeroed, so an i_Id of 0 on return means that none was built.
        AI_tdst_Message order{};
        VellMan_fn_BuildAttackerOrder(soldier, &order, &hurt);
        return order;
    }
    // A weapon blow of the sender (a hero-like hurt unless the kind says otherwise).
    static AI_tdst_Message Blow(OBJ_tdst_GameObject *sender, int32_t direction, int32_t attackType = 0,
                                int32_t breakClass = 0, int32_t kind = 4, float damage = 2.0f,
                                Hurt_tdst_Word2 second = {}) {
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.st_Sender.ul_Word = AIModel_Ref(sender);
        // The wire fields and the slots they end up in have different names: i_Type goes to
        // mi_DamageMode, i_Strength to mi_BlockMode, i_BlockType to mi_BreakClass and f_Float1 to
        // mf_DamageAmount. The attacker's strength class travels in the second word, not in
        // i_Strength.
        Hurt_tdst_Word w;
        w.i_Type = kind;
        w.i_SubCode = 1;
        w.i_Strength = attackType;
        w.i_Direction = direction;
        w.i_BlockType = breakClass;
        m.i_Int1 = Hurt_WordPack(w);
        m.i_Int2 = Hurt_Word2Pack(second);
        m.f_Float1 = damage;
        return m;
    }
    int32_t Hurt(const AI_tdst_Message &m) {
        // Starts at a value that is not an expected result, so a handler that left it unset would
        // be noticed.
        int32_t result = -1;
        VellMan_fn_ProcessHurtMessage(soldier, &result, &m);
        return result;
    }
    int32_t Registered(int32_t action) const {
        // The registered word holds more than the action: its low 16 bits are the action number
        // and its top 8 bits are flags. Comparisons with Action() therefore mask it with 0xffff.
        int32_t word = -1;
        CombatActor::fni_GetRegisteredAction(soldier, &word, action);
        return word;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(soldier); }
    void Target(OBJ_tdst_GameObject *target) { VM::mo_Target(vars) = target ? AIModel_Ref(target) : 0; }
    // The rewind cost of a blow shows up as lock-out time. Fresh() sets it to 0, so the value read
    // is what the case itself has added.
    float Drained() const { return SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)); }
    OBJ_tdst_GameObject *soldier = nullptr, *spawner = nullptr, *rewind = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierHurt, aBlowItSendsDecodesIntoTheSlotsOfEachField) {
    // The sender stands at (3, 4) and the soldier at the origin, so the distance is 5 and the
    // direction to the attacker is (0.6, 0.8).
    OBJ_tdst_GameObject *other = Soldier({3.0f, 4.0f, 0.0f});
    const MATH_tdst_Vector all{1.0f, 1.0f, 1.0f};
    VellMan_fn_SendHurtMessage(other, AIModel_Ref(soldier), 3, 1, 2, 5, 1, 2, 7.5f, &all, 0.0f);
    // Fatal on failure, because the next line dereferences the last message.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(soldier), 1);
    const AI_tdst_Message sent = *AI_EvalFunc_MSGGetLast_C(soldier);
    EXPECT_EQ(sent.i_Id, 1);
    EXPECT_EQ(sent.af_Vector2[0], 1.0f);
    // Equal to the strength class sent with the blow. Were the soldier stronger, the decoder would
    // turn the strong attack type 3 into 0 and the check of mi_BlockMode would fail.
    VM::mi_StrengthClass(vars) = 2;
    VellMan_fn_DecodeHurtMessage(soldier, &sent);
    EXPECT_EQ(VM::mi_HurtDirection(vars), 2);
    EXPECT_EQ(VM::mi_BlockMode(vars), 3);
    EXPECT_EQ(VM::mi_BreakClass(vars), 1);
    EXPECT_EQ(VM::mi_DamageMode(vars), 4);
    EXPECT_EQ(VM::mi_HurtCode(vars), 1);
    EXPECT_EQ(VM::mi_HurtStrength(vars), 2);
    EXPECT_EQ(VM::mf_DamageAmount(vars), 7.5f);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Attacker(vars)), other);
    EXPECT_EQ(VM::mv_AttackerPosition(vars).y, 4.0f);
    EXPECT_NEAR(VM::mv_ToAttacker(vars).x, 0.6f, 1e-6f);
    EXPECT_NEAR(VM::mv_ToAttacker(vars).y, 0.8f, 1e-6f);
    const Hurt_tdst_Word word = Hurt_WordUnpack(sent.i_Int1);
    EXPECT_EQ(word.i_ParamB, 1);
    EXPECT_EQ(word.i_ParamD, 5);

    // The second word is tested by itself with a hand-built blow. Its event kind, power class and
    // options land in slots that the first word does not fill.
    Hurt_tdst_Word2 second;
    second.i_EventKind = 2;
    second.i_PowerClass = 3;
    second.i_Options = 2;
    Decode(Blow(hero, 1, 0, 0, 4, 1.0f, second));
    EXPECT_EQ(VM::mi_HurtEvent(vars), 2);
    EXPECT_EQ(VM::mi_PowerClass(vars), 3);
    EXPECT_EQ(VM::mi_HurtOptions(vars), 2);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Attacker(vars)), hero);
}

TEST_F(SoldierHurt, theStrongAttackOfAnotherThanTheMainActorsDependsOnStrengthAndGuarding) {
    OBJ_tdst_GameObject *other = Soldier({3.0f, 0.0f, 0.0f});
    // The attack type sent is 3 in each case. A sender weaker than the soldier has it reduced to
    // 0, and an equally strong one has it turned into 6 if the soldier is guarding. The hero and
    // the companion skip the comparison: their strength of 0 against 2 would otherwise give 0.
    struct Case {
        const char *what;
        OBJ_tdst_GameObject *sender;
        int32_t strength, own, guarding, type;
    } const cases[] = {
        {"weaker than the soldier: type 0", other, 1, 2, 0, 0},
        {"as strong, guarding: type 6", other, 2, 2, 1, 6},
        {"as strong, not guarding: stays 3", other, 2, 2, 0, 3},
        {"the hero's stays 3", hero, 0, 2, 1, 3},
        {"the companion's stays 3", companion, 0, 2, 1, 3},
    };
    for (const Case &c : cases) {
        Hurt_tdst_Word2 second;
        second.i_StrengthClass = c.strength;
        VM::mi_StrengthClass(vars) = c.own;
        VM::mi_Guarding(vars) = c.guarding;
        Decode(Blow(c.sender, 1, 3, 0, 4, 1.0f, second));
        EXPECT_EQ(VM::mi_BlockMode(vars), c.type) << c.what;
    }
}

TEST_F(SoldierHurt, aMissingDirectionIsTracedAsThreeAndItsOwnMessageChangesNothing) {
    // Clears earlier traces, so the count of 1 below belongs to this one message.
    ResetTraces();
    Decode(Blow(hero, 0));
    EXPECT_EQ(VM::mi_HurtDirection(vars), 3);
    EXPECT_EQ(Traces("AI ERROR: No Direction found in Attack Message"), 1);

    // The seeds differ from what the message carries (direction 2, kind 1, damage 50), so a slot
    // that was decoded after all would change.
    VM::mi_HurtDirection(vars) = 7;
    VM::mi_DamageMode(vars) = 9;
    VM::mf_DamageAmount(vars) = 3.0f;
    VM::mo_Attacker(vars) = 0;
    Decode(Blow(soldier, 2, 3, 1, 1, 50.0f));
    EXPECT_EQ(VM::mi_HurtDirection(vars), 7);
    EXPECT_EQ(VM::mi_DamageMode(vars), 9);
    EXPECT_EQ(VM::mf_DamageAmount(vars), 3.0f);
    EXPECT_EQ(VM::mo_Attacker(vars), 0u);
}

TEST_F(SoldierHurt, theCompanionsWeaponHurtsAsTheCompanion) {
    OBJ_tdst_GameObject *weapon = OfModel(kCompanionWeaponModel);
    Decode(Blow(weapon, 1));
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Attacker(vars)), companion);
}

TEST_F(SoldierHurt, blowsItMayNotTakeAreIgnoredAndChangeNothing) {
    OBJ_tdst_GameObject *holder = NativeObject({});
    // The setters have no captures, so they convert to plain function pointers; what they need to
    // change is passed in as arguments.
    struct Case {
        const char *what;
        void (*set)(AI_tdst_Instance *soldierVars, AI_tdst_Instance *globalVars);
    } const cases[] = {
        {"no spawner", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mo_Spawner(v) = 0; }},
        {"dead", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_Busy(v) = 1; }},
        {"no weapons", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_WeaponsAttached(v) = 0; }},
        {"special state 8", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_SpecialState(v) = 8; }},
        {"special state 11", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_SpecialState(v) = 11; }},
        {"falling off (0x8000)", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_BehaviourFlags(v) = 0x8000; }},
        {"the pause counter", [](AI_tdst_Instance *, AI_tdst_Instance *g) { SlotsGlobal::mi_CinematicCount(g) = 1; }},
    };
    // Starting from a soldier who would take the blow, each case changes one thing. The damage of
    // 50 far exceeds the life of 10, so an unchanged life is clear proof. mi_DamageMode still
    // being 0 shows that the refusal comes before decoding.
    for (const Case &c : cases) {
        Fresh();
        c.set(vars, Vars(global));
        EXPECT_EQ(Hurt(Blow(hero, 1, 0, 0, 4, 50.0f)), VellMan_C_HurtIgnored) << c.what;
        EXPECT_EQ(VM::mi_Life(vars), 10) << c.what;
        EXPECT_EQ(VM::mi_DamageMode(vars), 0) << c.what << ": not even decoded";
    }
    Fresh();
    // A path set on the spawner means that it still holds the soldier, unless its mode says
    // otherwise: with the same path, mode 2 lets the blow through.
    SlotsSpawner::mo_Path(Vars(spawner)) = AIModel_Ref(holder);
    EXPECT_EQ(Hurt(Blow(hero, 1)), VellMan_C_HurtIgnored) << "a spawner holding the soldier";
    SlotsSpawner::mi_Mode(Vars(spawner)) = 2;
    EXPECT_EQ(Hurt(Blow(hero, 1)), VellMan_C_HurtTaken) << "a spawner letting it go";
}

TEST_F(SoldierHurt, withTheFightStateOnlyTheHeroAndHisStandInCount) {
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    OBJ_tdst_GameObject *other = Soldier({3.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *standIn = OfModel(kHeroStandInModel);
    // A message without a sender is legal input. In the fight state it is refused like one from a
    // stranger.
    EXPECT_EQ(Hurt(Blow(nullptr, 1)), VellMan_C_HurtIgnored) << "no sender";
    EXPECT_EQ(Hurt(Blow(other, 1)), VellMan_C_HurtIgnored) << "another soldier";
    EXPECT_EQ(Hurt(Blow(companion, 1)), VellMan_C_HurtIgnored) << "the companion";
    EXPECT_EQ(Hurt(Blow(hero, 1)), VellMan_C_HurtTaken);
    EXPECT_EQ(Hurt(Blow(standIn, 1)), VellMan_C_HurtTaken);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Attacker(vars)), hero) << "the stand-in's blow counts as the hero's";
}

TEST_F(SoldierHurt, aDeadlyBlowIsNeverBlockedAndKills) {
    struct Case {
        const char *what;
        float dissolve;
        int32_t fightState;
        int32_t action;
        float drained;
    } const cases[] = {
        {"a plain death", 0.0f, 0, 87, 0.3f},
        {"a dissolving death", 1.0f, 0, 95, 0.3f},
        {"in the fight state nothing is drained", 0.0f, 1, 87, 0.0f},
    };
    for (const Case &c : cases) {
        Fresh();
        SlotsCombatMgr::mi_FightState(Vars(combatManager)) = c.fightState;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        VM::mi_Blocking(vars) = 1;
        VM::mi_BlockAgainHits(vars) = 0; // would block any other blow
        // Kind 1 kills by itself: the damage is the default 2 against a life of 10. The soldier is
        // ready to block and also counts as blocked in time, and neither helps him.
        EXPECT_EQ(Hurt(Blow(hero, 1, 0, 0, 1)), VellMan_C_HurtTaken) << c.what;
        EXPECT_EQ(Action(), c.action) << c.what;
        EXPECT_EQ(VM::mi_Busy(vars), 1) << c.what << ": dead";
        EXPECT_FLOAT_EQ(Drained(), c.drained) << c.what;
        EXPECT_EQ(VM::mi_DamageMode(vars), 0) << c.what << ": the hit end";
    }
}

TEST_F(SoldierHurt, aGuardingSoldierIsGuardBrokenAndABreakNeedsItsPowerInTheDefenceMask) {
    // Guarding turns the attack type into 7 when the blow has option value 2 or the state word has
    // 0x8000000; neither works on a soldier who is not guarding. Break class 1 survives only if
    // the mask has the bit for its power: 0x1000 for 1, 0x400 for 2, 0x800 for 3. Power 0 has no
    // bit, so even 0x1c00, the three together, does not save it.
    struct Case {
        const char *what;
        int32_t guarding;
        uint32_t state;
        int32_t options, breakClass, power, mask;
        int32_t type, breakAfter;
    } const cases[] = {
        {"guarding, option bit 1: type 7", 1, 0, 2, 0, 0, 0, 7, 0},
        {"guarding, state 0x8000000: type 7", 1, 0x8000000, 0, 0, 0, 0, 7, 0},
        {"not guarding: the type stays", 0, 0x8000000, 2, 0, 0, 0, 0, 0},
        {"power 1 needs 0x1000", 0, 0, 0, 1, 1, 0x1000, 0, 1},
        {"power 2 needs 0x400", 0, 0, 0, 1, 2, 0x1000, 0, 0},
        {"power 2 with 0x400", 0, 0, 0, 1, 2, 0x400, 0, 1},
        {"power 3 with 0x800", 0, 0, 0, 1, 3, 0x800, 0, 1},
        {"no power: cancelled", 0, 0, 0, 1, 0, 0x1c00, 0, 0},
        {"break class 2 needs nothing", 0, 0, 0, 2, 0, 0, 0, 2},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_Guarding(vars) = c.guarding;
        VM::mi_ComboState(vars) = int32_t(c.state);
        VM::mi_DefenceMask(vars) = c.mask;
        Hurt_tdst_Word2 second;
        second.i_Options = c.options;
        second.i_PowerClass = c.power;
        // The full handling is run and the slots are read afterwards. This works because the hit
        // end clears mi_DamageMode but leaves the attack type and the break class standing.
        Hurt(Blow(hero, 1, 0, c.breakClass, 4, 2.0f, second));
        EXPECT_EQ(VM::mi_BlockMode(vars), c.type) << c.what;
        EXPECT_EQ(VM::mi_BreakClass(vars), c.breakAfter) << c.what;
    }
}

TEST_F(SoldierHurt, knockBacksNeedADissolvingSoldierAndState9OnlyTheHerosHardBlows) {
    OBJ_tdst_GameObject *other = Soldier({3.0f, 0.0f, 0.0f});
    // A knock-back sets the soldier's proximity to the hero; only a hero too far for any (beyond about 4.2) stuns
    // it at once, a nearer one when the proximity runs out. A stun outside a fight drains 0.5 s of the rewind and
    // puts its length less its 0.2 s lead in the soldier's second time-factor entry, which the hit's reaction
    // then cuts by 0.15 s unless it is endless.
    struct Case {
        const char *what;
        OBJ_tdst_GameObject *sender;
        int32_t kind, special, guarding;
        float dissolve, damage, heroAway;
        int32_t result;
        float stunEntry; // the stun's entry after the cut, 0 for no stun
    } const cases[] = {
        {"a knock-back of a solid soldier", hero, 2, 0, 0, 0.0f, 2.0f, 5.0f, 0, 0.0f},
        {"a knock-back of a dissolving one", hero, 2, 0, 0, 1.0f, 2.0f, 5.0f, 1, VellMan_C_EndlessSlow},
        {"a knock-back of a dissolving one, the hero near", hero, 2, 0, 0, 1.0f, 2.0f, 2.0f, 1, 0.0f},
        {"a heavy knock-back: the guard range", hero, 6, 0, 0, 1.0f, 2.0f, 2.0f, 1, 4.5f - 0.2f - 0.15f},
        {"a heavy knock-back while guarding", hero, 6, 0, 1, 1.0f, 2.0f, 2.0f, 1, 0.0f},
        {"a knock-back in state 5", hero, 2, 5, 0, 1.0f, 2.0f, 5.0f, 0, 0.0f},
        {"state 9, the hero's hard blow", hero, 4, 9, 0, 0.0f, 20.0f, 2.0f, 1, 0.0f},
        {"state 9, a light blow", hero, 4, 9, 0, 0.0f, 10.0f, 2.0f, 0, 0.0f},
        {"state 9, another's blow", other, 4, 9, 0, 0.0f, 20.0f, 2.0f, 0, 0.0f},
        {"state 5", hero, 4, 5, 0, 0.0f, 20.0f, 2.0f, 0, 0.0f},
    };
    for (const Case &c : cases) {
        Fresh();
        // The hero moves after Fresh(), which leaves his position alone. At 5 he is out of
        // proximity range and at 2 he is within it.
        Place(hero, {0.0f, c.heroAway, 0.0f});
        VM::mi_SpecialState(vars) = c.special;
        VM::mi_Guarding(vars) = c.guarding;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        VM::mf_GuardRange(vars) = 4.5f;
        EXPECT_EQ(Hurt(Blow(c.sender, 1, 0, 0, c.kind, c.damage)), c.result) << c.what;
        // Even the hard blow of 20 that state 9 accepts leaves the life at 10, so a result of 1
        // here does not mean that damage was taken.
        EXPECT_EQ(VM::mi_Life(vars), 10) << c.what << ": no damage taken";
        const bool stunned = c.stunEntry != 0.0f;
        EXPECT_FLOAT_EQ(Drained(), stunned ? 0.5f : 0.0f) << c.what << ": the stun's rewind cost";
        if (stunned) {
            // Fatal, because the entry at index 1 is read next and is meaningful only if the stun
            // has added its entries. For the guard range of 4.5 that entry holds 4.5 - 0.2 - 0.15
            // = 4.15; the endless one is not cut.
            ASSERT_GE(VM::mi_SlowCount(vars), 3) << c.what;
            EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 1), c.stunEntry) << c.what;
            EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 1), 0.1f) << c.what;
        }
        if (c.kind == 2 && c.result == 1) {
            // At a distance of 2 this gives 0.35 - 4 / 50 = 0.27. At 5 it would be 0.35 - 0.5,
            // which is below zero and is held at 0, hence the immediate stun.
            EXPECT_FLOAT_EQ(VM::mf_Proximity(vars), std::fmax(0.35f - c.heroAway * c.heroAway / 50.0f, 0.0f))
                << c.what << ": the proximity to the hero";
        }
    }
}

// Another soldier (a fighter of another side than the soldier's type) is taken as an attacker; an object without
// a fighter's identity is not, nor the hero of the arena, who carries none.
TEST_F(SoldierHurt, theAttackerItMayTakeBecomesTheOrderedTarget) {
    OBJ_tdst_GameObject *other = Soldier({3.0f, 0.0f, 0.0f});
    // Soldiers of the arena share one type, and a fighter of the same side would not be accepted
    // as a target.
    VM::mi_ActorType(Vars(other)) = VM::mi_ActorType(vars) + 1; // of another side
    uint32_t chosen = 0;
    VellMan_fn_PickAttackerTarget(soldier, &chosen, AIModel_Ref(other));
    EXPECT_EQ(AIModel_ResolveRef(chosen), other) << "no target: the attacker";
    Target(hero);
    // A null attacker is allowed and leads back to the current target, just as an attacker that
    // cannot be taken does.
    VellMan_fn_PickAttackerTarget(soldier, &chosen, 0);
    EXPECT_EQ(AIModel_ResolveRef(chosen), hero) << "no attacker: the target";
    VellMan_fn_PickAttackerTarget(soldier, &chosen, AIModel_Ref(NativeObject({})));
    EXPECT_EQ(AIModel_ResolveRef(chosen), hero) << "an attacker it may not take: the target";

    Fresh();
    EXPECT_EQ(Hurt(Blow(other, 1)), VellMan_C_HurtTaken);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_OrderTarget(vars)), other);
    EXPECT_EQ(VM::mi_OrderCount(vars), 1) << "the kind-2 order against it, queued";

    Fresh();
    ResetTraces();
    // This object has no fighter's identity and the new soldier has no target, so neither choice
    // is left. The blow still counts as taken; the failure is traced and the order falls back on
    // the hero.
    OBJ_tdst_GameObject *thing = NativeObject({});
    EXPECT_EQ(Hurt(Blow(thing, 1)), VellMan_C_HurtTaken);
    EXPECT_EQ(Traces("AI Error: Invalid Hurt Message Target"), 1) << "no target and none to take";
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_OrderTarget(vars)), hero) << "the hero is ordered instead";
}

TEST_F(SoldierHurt, aHitWhileTheCompanionIsTheTargetTellsHer) {
    Target(companion);
    // The count is taken before the blow, so messages already in her queue do not disturb the
    // check.
    const int32_t before = AI_EvalFunc_MSGCount_C(companion);
    EXPECT_EQ(Hurt(Blow(companion, 1)), VellMan_C_HurtTaken);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(companion), before + 1);
    const AI_tdst_Message *told = AI_EvalFunc_MSGGetLast_C(companion);
    EXPECT_EQ(told->i_Id, 2);
    EXPECT_EQ(told->i_Int1, 334);
}

// The blow comes from the soldier's target while the state word has its top bit; the pairs of (state-word bits,
// defence-mask bits) decide before the general rules.
TEST_F(SoldierHurt, theBlockRulesOfTheStateWordAndDefenceMask) {
    struct Case {
        const char *what;
        uint32_t state, mask;
        int32_t limit, count;
        bool fromTarget;
        int32_t blocks, countAfter;
    } const cases[] = {
        {"0x8000000 with 0x10000000", 0x88000000u, 0x10000000, 0, 0, true, 1, 0},
        {"0x4000000 with 0x8000000", 0x84000000u, 0x8000000, 0, 0, true, 1, 0},
        {"0x1000000 with 0x10000, no limit", 0x81000000u, 0x10000, -1, 5, true, 1, 5},
        {"0x800000 with 0x400000, under the limit", 0x80800000u, 0x400000, 2, 2, true, 1, 3},
        {"0x1000000 with 0x800000, past the limit", 0x81000000u, 0x800000, 2, 3, true, 0, 0},
        {"0x80000 with 0x1000000", 0x80080000u, 0x1000000, 0, 0, true, 1, 0},
        {"0x40000 with 0x80000", 0x80040000u, 0x80000, 0, 0, true, 1, 0},
        {"0x10000 with 0x4000000", 0x80010000u, 0x4000000, 0, 0, true, 1, 0},
        {"8192 with 0x100000", 0x80002000u, 0x100000, 0, 0, true, 1, 0},
        {"32 with 0x200000", 0x80000020u, 0x200000, 0, 0, true, 1, 0},
        {"not from the target: the general rules", 0x80000020u, 0x200000, 0, 0, false, 0, 0},
        {"no pair: the general rules take 0x40000 with 1", 0x80040000u, 0x1, 0, 0, true, 0, 0},
        {"the general rules: 8192 with 0x200", 0x2000u, 0x200, 0, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        Target(hero);
        // The block test is called directly, without decoding a message, so the attacker and the
        // hurt kind that decoding would provide are written by hand.
        VM::mo_Attacker(vars) = AIModel_Ref(c.fromTarget ? hero : companion);
        VM::mi_DamageMode(vars) = 4;
        VM::mi_ComboState(vars) = int32_t(c.state);
        VM::mi_DefenceMask(vars) = int32_t(c.mask);
        VM::mi_PairBlockLimit(vars) = c.limit;
        VM::mi_PairBlocks(vars) = c.count;
        int32_t blocks = -1;
        VellMan_fn_ShouldBlockHurt(soldier, &blocks);
        EXPECT_EQ(blocks, c.blocks) << c.what;
        EXPECT_EQ(VM::mi_PairBlocks(vars), c.countAfter) << c.what;
    }
}

TEST_F(SoldierHurt, theGeneralBlockRules) {
    struct Case {
        const char *what;
        void (*set)(AI_tdst_Instance *);
        int32_t blocks;
    } const cases[] = {
        {"ready to block", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1; }, 1},
        {"not ready", [](AI_tdst_Instance *) {}, 0},
        {"a deadly blow", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1, VM::mi_DamageMode(v) = 1; }, 0},
        {"hurt kind 0", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1, VM::mi_DamageMode(v) = 0; }, 0},
        {"break class 1", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1, VM::mi_BreakClass(v) = 1; }, 0},
        {"break class 2", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1, VM::mi_BreakClass(v) = 2; }, 0},
        {"a counter made under a limit", [](AI_tdst_Instance *v) {
             VM::mi_Blocking(v) = 1, VM::mi_CounterLimit(v) = 3, VM::mi_Counters(v) = 1;
         }, 0},
        {"blocking behaviour 80", [](AI_tdst_Instance *v) { VM::mi_BehaviourNumber(v) = 80; }, 1},
        {"held (special state 3)", [](AI_tdst_Instance *v) { VM::mi_SpecialState(v) = 3; }, 1},
        {"another special state", [](AI_tdst_Instance *v) { VM::mi_Blocking(v) = 1, VM::mi_SpecialState(v) = 1; }, 0},
        {"blocked in time", [](AI_tdst_Instance *v) { VM::mi_BlockAgainHits(v) = 0; }, 1},
        {"blocked enough (exposed)", [](AI_tdst_Instance *v) {
             VM::mi_Blocking(v) = 1, VM::mi_BlockMax(v) = 2, VM::mi_BlockCount(v) = 2;
         }, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        // Set before the case's own change, because kind 0 would refuse the block by itself. The
        // cases about the kind then overwrite it.
        VM::mi_DamageMode(vars) = 4;
        c.set(vars);
        int32_t blocks = -1;
        VellMan_fn_ShouldBlockHurt(soldier, &blocks);
        EXPECT_EQ(blocks, c.blocks) << c.what;
    }
}

TEST_F(SoldierHurt, aBlockedBlowKeepsTheLifeAndPlaysTheDirectionsBlock) {
    for (int32_t direction : {1, 2, 3}) {
        Fresh();
        Target(hero);
        VM::mi_Blocking(vars) = 1;
        // A known time is needed for the check of mf_BlockStart. The start is set back by three
        // quarters of the hold, so only the last quarter remains: with a hold of 1 s it would be
        // 9.25.
        GameTime = 10.0f;
        EXPECT_EQ(Hurt(Blow(hero, direction, 0, 0, 4, 5.0f)), VellMan_C_HurtBlocked);
        int32_t block = -1;
        VellMan_fn_GetBlockAction(soldier, &block, direction);
        EXPECT_EQ(Action(), block & 0xffff) << "direction " << direction;
        // The three directions use the actions 58 to 60. The range is checked as well, since the
        // comparison above takes its expected value from the code under test.
        EXPECT_GE(Action(), 58);
        EXPECT_LE(Action(), 60);
        EXPECT_EQ(VM::mi_Life(vars), 10);
        EXPECT_EQ(VM::mi_BlockCount(vars), 1);
        EXPECT_EQ(VM::mf_BlockStart(vars), 10.0f - 0.75f * VM::mf_BlockHold(vars)) << "the hero is no attacker";
    }
}

TEST_F(SoldierHurt, countersAreLimitedAndAStaggeredSoldierCountersOrStaggers) {
    // Result 4 is a counter, 3 a stagger and 1 a plain hurt. A counter adds one to its count. When
    // the count has already reached the limit, the blow hurts and the count returns to 0. A
    // staggered soldier uses a second pair of slots: with 1 allowed and none made he counters,
    // otherwise he staggers and that limit becomes 0, from 1 as well as from -1.
    struct Case {
        const char *what;
        uint32_t mask;
        int32_t limit, made, staggerLimit, staggerMade, breakClass;
        int32_t result, madeAfter, staggerMadeAfter, staggerLimitAfter;
    } const cases[] = {
        {"a counter under its limit", 0x80000000u, 2, 1, -1, 0, 0, 4, 2, 0, -1},
        {"the limit reached: hurt, the count starts again", 0x80000000u, 2, 2, -1, 0, 0, 1, 0, 0, -1},
        {"no limit (-1): hurt", 0x80000000u, -1, 0, -1, 0, 0, 1, 0, 0, -1},
        {"staggered, counters allowed", 0x40001000u, -1, 0, 1, 0, 1, 4, 0, 1, 1},
        {"staggered, counters used up", 0x40001000u, -1, 0, 1, 1, 1, 3, 0, 1, 0},
        {"staggered, never counters", 0x40001000u, -1, 0, -1, 0, 1, 3, 0, 0, 0},
    };
    SoundKeys sounds;
    for (const Case &c : cases) {
        Fresh();
        // Only the expected sound has a playable event, so one more effect proves that it was this
        // one. For a plain hurt the stagger key is bound, and the number of effects must not
        // change.
        sounds.Only(c.result == 4 ? SoundKeys::kCounterSound : SoundKeys::kStaggerSound);
        const int effects = SNDITF_EffectCount();
        Target(hero);
        VM::mi_ComboState(vars) = 0x80000;
        // The mask 0x40001000 joins two bits: 0x40000000 belongs to the staggered cases, and
        // 0x1000 keeps the blow's break class 1 from being cancelled.
        VM::mi_DefenceMask(vars) = int32_t(c.mask);
        VM::mi_CounterLimit(vars) = c.limit;
        VM::mi_Counters(vars) = c.made;
        VM::mi_CounterAttackLimit(vars) = c.staggerLimit;
        VM::mi_CounterAttacks(vars) = c.staggerMade;
        VM::mi_Blocking(vars) = c.breakClass; // a break-class-1 blow staggers a soldier ready to block
        Hurt_tdst_Word2 second;
        second.i_PowerClass = 1; // the power the defence mask's 0x1000 keeps breaking
        EXPECT_EQ(Hurt(Blow(hero, 1, 0, c.breakClass, 4, 2.0f, second)), c.result) << c.what;
        EXPECT_EQ(VM::mi_Counters(vars), c.madeAfter) << c.what;
        EXPECT_EQ(VM::mi_CounterAttacks(vars), c.staggerMadeAfter) << c.what;
        EXPECT_EQ(VM::mi_CounterAttackLimit(vars), c.staggerLimitAfter) << c.what;
        EXPECT_EQ(VM::mi_Life(vars), c.result == 1 ? 8 : 10) << c.what << ": a staggered or countering soldier keeps it";
        EXPECT_EQ(SNDITF_EffectCount(), effects + (c.result == 1 ? 0 : 1)) << c.what << ": its sound";
    }
}

TEST_F(SoldierHurt, theReactionByLifeFacingDirectionAndTheTargetsAction) {
    OBJ_tdst_GameObject *target = Soldier({0.0f, 2.0f, 0.0f});
    // The target's action is part of the rule, and the kit must be long enough to hold it: 460
    // entries make the actions 450 and 451 available. The vector stays alive for the whole test
    // because the kit is built from its data.
    std::vector<int> items(460, 1);
    ANI_ObjectAnim(target)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    struct Case {
        const char *what;
        bool facing, withTarget;
        int32_t direction, targetAction, reaction;
    } const cases[] = {
        {"facing, from 1", true, true, 1, 0, 28},
        {"facing, from 2", true, true, 2, 0, 27},
        {"facing, ahead", true, true, 3, 0, 23},
        {"facing, ahead, the target's 450", true, true, 3, 450, 122},
        {"facing, ahead, the target's 451", true, true, 3, 451, 122},
        {"back turned, from 1", false, true, 1, 0, 27},
        {"back turned, from 2", false, true, 2, 0, 28},
        {"back turned, ahead", false, true, 3, 450, 24},
        {"no target", false, false, 3, 0, 23},
        {"a sent direction 5 takes the else branch", true, true, 5, 0, 23},
    };
    for (const Case &c : cases) {
        Fresh();
        Target(c.withTarget ? target : nullptr);
        AI_EvalFunc_ACTActionSet_C(target, c.targetAction);
        VM::mi_DamageMode(vars) = 4;
        VM::mi_HurtDirection(vars) = c.direction;
        // mv_FromTarget points from the target to the soldier. A sight opposed to it, (0, 1)
        // against (0, -1), looks at the target, and a sight along it has the back turned.
        VM::mv_Facing(vars) = {0.0f, 1.0f, 0.0f};
        VM::mv_FromTarget(vars) = {0.0f, c.facing ? -1.0f : 1.0f, 0.0f};
        int32_t reaction = 0;
        VellMan_fn_GetHurtReaction(soldier, &reaction);
        EXPECT_EQ(reaction, Registered(c.reaction)) << c.what;
    }
}

TEST_F(SoldierHurt, theSpecialReactionsAndThoseWithoutLife) {
    // Read once from the first soldier and compared with each later one, so the turn reaction must
    // be the same for any newly registered soldier.
    int32_t turn = 0;
    VellMan_fn_GetTurnHitAction(soldier, &turn);
    struct Case {
        const char *what;
        void (*set)(AI_tdst_Instance *);
        int32_t reaction; // registered, -1 none, -2 the turn reaction
    } const cases[] = {
        {"deadly", [](AI_tdst_Instance *v) { VM::mi_DamageMode(v) = 1; }, 42},
        {"exposed", [](AI_tdst_Instance *v) { VM::mi_BlockedEnough(v) = 1; }, 126},
        {"type 6 with hits", [](AI_tdst_Instance *v) {
             VM::mi_BlockMode(v) = 6, VM::mi_HeavyReaction(v) = 1, VM::mi_SlowCount(v) = 1;
         }, 95},
        {"type 6 without hits", [](AI_tdst_Instance *v) { VM::mi_BlockMode(v) = 6, VM::mi_HeavyReaction(v) = 1; }, -1},
        {"state 9 and the hero", [](AI_tdst_Instance *v) {
             VM::mi_SpecialState(v) = 9, VM::mi_SpecialReactions(v) = 1;
         }, 74},
        {"type 7, the hero, guarding", [](AI_tdst_Instance *v) {
             VM::mi_BlockMode(v) = 7, VM::mi_SpecialReactions(v) = 1, VM::mi_Guarding(v) = 1;
         }, 76},
        {"type 7, not guarding", [](AI_tdst_Instance *v) { VM::mi_BlockMode(v) = 7, VM::mi_SpecialReactions(v) = 1; },
         -1},
        {"no life, turns left", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0, VM::mi_TurnReactions(v) = 1; }, -2},
        {"no life, strong attack", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0, VM::mi_BlockMode(v) = 3; }, 87},
        {"no life, falling", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0, VM::mi_SpecialState(v) = 2; }, 87},
        {"no life, state 1", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0, VM::mi_SpecialState(v) = 1; }, 121},
        {"no life, state 0", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0; }, -2},
        {"no life, state 5", [](AI_tdst_Instance *v) { VM::mi_Life(v) = 0, VM::mi_SpecialState(v) = 5; }, -1},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_DamageMode(vars) = 4;
        // Some reactions are meant for the hero alone. Naming him in each case leaves the case's
        // own change as the deciding one.
        VM::mo_Attacker(vars) = AIModel_Ref(hero);
        c.set(vars);
        int32_t reaction = 0;
        VellMan_fn_GetHurtReaction(soldier, &reaction);
        // The two markers of the table are translated here: -2 stands for the turn reaction read
        // above, and -1 is itself the value returned for no reaction. Other numbers are looked up
        // in their registered form.
        EXPECT_EQ(reaction, c.reaction == -2 ? turn : c.reaction == -1 ? -1 : Registered(c.reaction)) << c.what;
    }
}

// The hero's blow reaches the soldier through the combat manager's dispatcher, as his sword delivers it.
TEST_F(SoldierHurt, aHitTakesTheDamageHalfToEvenAndStartsTheReaction) {
    Target(hero);
    // The soldier looks at his target, so a blow from direction 1 selects reaction 28 rather than
    // the 27 of a turned back.
    VM::mv_Facing(vars) = {0.0f, 1.0f, 0.0f};
    VM::mv_FromTarget(vars) = {0.0f, -1.0f, 0.0f};
    const AI_tdst_Message blow = Blow(hero, 1, 0, 0, 4, 2.5f);
    int32_t result = -1;
    ActorModel_fn_DeliverHurt(combatManager, &result, AIModel_Ref(soldier), &blow);
    EXPECT_EQ(result, VellMan_C_HurtTaken);
    EXPECT_EQ(VM::mi_Life(vars), 8) << "7.5 rounds to the even 8";
    EXPECT_EQ(Action(), Registered(28) & 0xffff);
    // The registered word is split when the action starts: the low 16 bits become the running
    // action and the top 8 bits go into mi_ActionFlags.
    EXPECT_EQ(VM::mi_ActionFlags(vars), int32_t(uint32_t(Registered(28)) >> 24));
    EXPECT_EQ(VM::mi_DamageMode(vars), 0) << "the hit end";
    EXPECT_EQ(AIModel_FindStub("Enemy_fn_PlayRecoil")->i_LastInt, 1) << "the recoil from direction 1";
    EXPECT_EQ(VM::mi_WoundRequest(vars), 1) << "an unstaggered weapon blow wounds";
}

TEST_F(SoldierHurt, aFatalHitKillsWithTheFallOrTheDissolvingAction) {
    struct Case {
        const char *what;
        int32_t windowCheck, life;
        float damage, dissolve;
        int32_t action;
        bool dies;
    } const cases[] = {
        {"1000 without the check", 0, 500, 1000.0f, 0.0f, 87, true},
        {"a hit leaving no life without the check lives on", 0, 2, 5.0f, 0.0f, 0, false},
        {"a hit leaving no life with the check", 1, 2, 5.0f, 0.0f, 87, true},
        {"the dissolving death", 1, 2, 5.0f, 1.0f, 95, true},
    };
    for (const Case &c : cases) {
        Fresh();
        Target(hero);
        VM::mi_WindowCheck(vars) = c.windowCheck;
        VM::mi_Life(vars) = c.life;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        EXPECT_EQ(Hurt(Blow(hero, 1, 0, 0, 4, c.damage)), VellMan_C_HurtTaken) << c.what;
        EXPECT_EQ(VM::mi_Busy(vars), c.dies ? 1 : 0) << c.what;
        // The surviving case has no death action, and the 0 in its row is only a filler, so
        // neither the action nor the rewind cost of 1.0 is checked for it.
        if (c.dies) {
            EXPECT_EQ(Action(), c.action) << c.what;
            EXPECT_FLOAT_EQ(Drained(), 1.0f) << c.what;
        }
    }
}

TEST_F(SoldierHurt, itsStrikeIsTheBlowTheHeroUnpacks) {
    // The strike is described by the flags of two action items, each packing several fields by
    // shifting: 2 << 1 | 2 << 3 is 20, and 1 << 4 | 6 << 7 | 1 << 10 is 1808. The checks below
    // find the same numbers again in the fields of the message.
    VM::mi_ItemFlags(vars) = 2 << 1 | 2 << 3;              // b 2, direction 2
    VM::mi_NextItemFlags(vars) = 1 << 4 | 6 << 7 | 1 << 10; // attack type 1, d 6, break class 1
    VM::mi_StrengthClass(vars) = 3;
    VM::mf_DamageFactor(vars) = 1.5f;
    // The damage sent is the product of the two slots, 4.0 x 1.5 = 6.0.
    VM::mf_AttackDamage(vars) = 4.0f;
    VellMan_fn_SendAttackFromAction(soldier, 1);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(hero);
    EXPECT_EQ(m.i_Id, 1);
    EXPECT_EQ(m.st_Sender.As<OBJ_tdst_GameObject>(), soldier);
    const Hurt_tdst_Word w = Hurt_WordUnpack(m.i_Int1);
    EXPECT_EQ(w.i_Type, 4);
    EXPECT_EQ(w.i_SubCode, 1);
    EXPECT_EQ(w.i_Strength, 1);
    EXPECT_EQ(w.i_Direction, 2);
    EXPECT_EQ(w.i_ParamB, 2);
    EXPECT_EQ(w.i_ParamD, 6);
    EXPECT_EQ(w.i_BlockType, 1);
    EXPECT_EQ(Hurt_Word2Unpack(m.i_Int2).i_StrengthClass, 3);
    EXPECT_EQ(m.f_Float1, 6.0f);
    EXPECT_EQ(m.af_Vector2[2], 1.0f);

    ResetTraces();
    // Without item flags the direction is 0. This is traced but not corrected by the sender; the
    // receiving soldier's decoder is where 0 becomes 3. Death is traced as well and does not stop
    // the message.
    VM::mi_ItemFlags(vars) = 0;
    VM::mi_Busy(vars) = 1;
    VellMan_fn_SendAttackFromAction(soldier, 1);
    EXPECT_EQ(Traces("Invalid Attack Direction"), 1);
    EXPECT_EQ(Traces("AI Error: DEAD MAN - Message"), 1);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1) << "a dead soldier still sends (the first was taken out)";
    EXPECT_EQ(Hurt_WordUnpack(AI_EvalFunc_MSGGetLast_C(hero)->i_Int1).i_Direction, 0) << "sent unchanged";
}

TEST_F(SoldierHurt, theHurtOfASoldierWithoutTargetOrdersItAgainstTheAttacker) {
    // The soldier has no target yet, so the blow itself produces an order against the hero. It is
    // already current when the call returns, which is why no frame is run before the check.
    Hurt(Blow(hero, 1));
    EXPECT_EQ(VM::mi_HurtAwaitingSlot(vars), 1);
    int32_t orders = 0;
    CombatActor::fni_HasCurrentOrder(soldier, &orders);
    EXPECT_EQ(orders, 1) << "the kind-3 order against the hero, taken at once";

    // With this flag the companion's blow leads to an order aimed at the hero. As he is the target
    // already, there is nothing to order and the id stays 0.
    VM::mi_ActorFlags(vars) = 0x800;
    Target(hero);
    EXPECT_EQ(OrderFor(Blow(companion, 1)).i_Id, 0) << "aimed at the hero, who is the target already";
    // Target and flag are both cleared, so the next two calls differ only in the sender: the
    // companion gets no order, while the hero gets one of kind 3.
    Target(nullptr);
    VM::mi_ActorFlags(vars) = 0;
    EXPECT_EQ(OrderFor(Blow(companion, 1)).i_Id, 0) << "without a target only the hero or the companion's weapon";
    const AI_tdst_Message order = OrderFor(Blow(hero, 1));
    EXPECT_EQ(order.i_Id, 2048);
    EXPECT_EQ(order.i_Int1, 3);
}

} // namespace
