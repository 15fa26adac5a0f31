// The combat manager's accessors and the actor-model dispatchers.
#include <cmath>
#include <cstdio>

#include "CombatMgrLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "VellKomodoLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/VellKomodo.h"
#include "logic/combat/VellManHurt.h"
#include "logic/combat/VellManInteraction.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManSupport.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

// Kept as a square so the hero test can compare squared lengths without a root.
constexpr float kHeroNearSq = 15.0f * 15.0f;
constexpr int32_t kRunsAi = 0x40000, kFightIdentity = 0x20;
constexpr int32_t kMainActorSide = 2, kCompanionPriority = 128, kHoverFlyerKind = 3;
constexpr int32_t kBossSide = 1, kMorrakSide = 0;
constexpr int32_t kFixedLife = 1, kGriffinLife = 100, kDispatch6Word = 23;

// The models the dispatchers know, in the order they are compared.
enum Model {
    // The order here must match the rows of g_models, because ModelOf casts a row index straight
    // to a Model. A new model needs its enumerator and its row at the same position, before
    // kModels, which serves as the row count.
    kQueriesHero,
    kCompanion,
    kSoldier,
    kHoverFlyer,
    kLizard,
    kGriffin,
    kModel11b,
    kMorrak,
    kBoss,
    kLevelObjectA,
    kLevelObjectB,
    kDispatch6A,
    kDispatch6B,
    kDispatch6C,
    kDispatch6D,
    kModels,
    // It shares the value one past the last row, so a matched row cannot be mistaken for it.
    kUnknown = kModels,
};
// Row n belongs to the enumerator with value n: the third row, index 2, is what makes an actor a
// kSoldier.
RefCache<kModels> g_models({{{'*', 0xcc000230},
                             {'*', 0x3300068e},
                             {'*', 0x320007af},
                             {'*', 0x33000908},
                             {'*', 0x33000a8d},
                             {'*', 0x3300116d},
                             {'*', 0x3300011b},
                             {'*', 0x6c0000d0},
                             {'*', 0x7000046a},
                             {'*', 0x32002a41},
                             {'*', 0x0800146e},
                             {'*', 0x32000f85},
                             {'*', 0x08000399},
                             {'*', 0x057ccbb2},
                             {'*', 0x32002491}}});

// The first matching row wins, so if an actor satisfied two rows the earlier enumerator would be
// reported. The callers test the actor for null before they come here.
Model ModelOf(OBJ_tdst_GameObject *actor) {
    g_models.Refresh();
    for (int row = 0; row < kModels; ++row) {
        // A row whose value gives no model is skipped, so its enumerator is not reported while
        // that lasts.
        const auto *model = Mem_WordTo<AI_tdst_Model>(g_models.Value(row));
        if (model && AI_EvalFunc_AIModelIs_C(actor, model)) return Model(row);
    }
    return kUnknown;
}

// Only reports. The caller's result stays at whatever it was preset to. The text needs 6
// characters, 8 hex digits and the terminator, 15 of the 32 bytes.
void Unknown(OBJ_tdst_GameObject *actor) {
    char text[32];
    std::snprintf(text, sizeof text, "Actor %08X", AIModel_Ref(actor));
    AIModel_Trace(text);
    AIModel_Trace("AI Error: Unknown actor model to use");
}

bool RunsAi(OBJ_tdst_GameObject *actor) { return (AI_EvalFunc_OBJControlFlagsGet_C(actor) & kRunsAi) != 0; }

// Words of models that have no layout table.
using W = AIModel_UnlaidWords;

int32_t IntWord(OBJ_tdst_GameObject *actor, uint32_t word) { return W::i32(AI_InstanceOf(actor), word); }

// The lizard's life, rounded as the processor rounds (halves to even); 0 for a block too short for its layout.
int32_t LizardLife(OBJ_tdst_GameObject *actor) {
    AI_tdst_Instance *vars = AI_InstanceOf(actor);
    // With halves going to even, a life of 0.5 becomes 0 and counts as dead in
    // SpawnedActor_fn_bIsAlive, while 0.6 becomes 1 and counts as alive.
    return SlotsVellKomodo::Fits(vars) ? int32_t(std::nearbyint(SlotsVellKomodo::mf_Life(vars))) : 0;
}

} // namespace

// The result is zeroed before the manager is tested, so a level without a manager reads as state
// 0. Self() takes no argument, which is why the Procedure scope on the manager is opened before
// its first use, here and in the functions below.
void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_FightState(Self());
}

// The soldiers read the word whenever they decide, so clearing it is all
// the release of the frozen attackers needs.
void CombatMgr_fn_SetTimeFreeze(OBJ_tdst_GameObject *manager, int32_t on) {
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_TimeFreeze(Self()) = on;
}

// The owner is kept as a reference word and turned into an object on each call, so a caller should
// be ready for null even after an owner was set.
void CombatManager_fn_GetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out) {
    *out = nullptr;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = AIModel_ResolveRef(SlotsCombatMgr::mo_Owner(Self()));
}

// Flag and owner are written together because CombatManager_fn_bIsOwnerGlobalActor judges them as
// a pair. A null owner is stored as 0, and the flag is stored as given even then.
void CombatManager_fn_SetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *owner, int32_t flag) {
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_OwnerFlag(Self()) = flag;
    SlotsCombatMgr::mo_Owner(Self()) = owner ? AIModel_Ref(owner) : 0;
}

// Reads back the flag that CombatManager_fn_SetOwner stored beside the owner.
void CombatManager_fn_GetVar1032(OBJ_tdst_GameObject *manager, int32_t *out) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_OwnerFlag(Self());
}

// The word holds a float (the radial placement distance): an integer reader
// gets its value, truncated, not its bits.
void CombatManager_fni_GetSlot294(OBJ_tdst_GameObject *manager, int32_t *out) {
    float radial;
    MatrixLayout_fn_GetPlacedRatio(manager, &radial);
    *out = int32_t(radial);
}

void CombatManager_fn_bIsOwnerGlobalActor(OBJ_tdst_GameObject *manager, int32_t *out) {
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    // The owner must be non-null before it is compared: otherwise an owner that does not resolve
    // would equal a reference 1 that does not resolve either, and the answer would be yes.
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(SlotsCombatMgr::mo_Owner(Self()));
    *out = SlotsCombatMgr::mi_OwnerFlag(Self()) != 0 && owner && owner == AIModel_ResolveRef(1);
}

// An actor that is not among the targets gives 0 even when mi_ActorReport is set.
// CombatMgr_fn_bWasTargetHit differs here: there the report alone is enough for a yes.
void CombatManager_fn_bIsActorEngaged(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    // Starts as "not found", so a lookup that leaves it alone ends at the test below and
    // mt_HitCount is not read with a bad index.
    int32_t index = -1;
    Vantor_fn_iFindTarget(manager, &index, actor);
    if (index < 0) return;
    *out = SlotsCombatMgr::mt_HitCount(Self(), index) >= 1 || SlotsCombatMgr::mi_ActorReport(Self()) != 0;
}

void CombatManager_fn_bIsHeroNearPoint(OBJ_tdst_GameObject *manager, int32_t *out, const MATH_tdst_Vector *point) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    // Outside a fight the answer is 0 however close the hero stands.
    if (!SlotsCombatMgr::mi_FightState(Self())) return;
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(AIModel_ResolveKey('(', AIModel_C_Key_Hero));
    if (!hero) return;
    const MATH_tdst_Vector p = VectorOps::PositionOf(hero);
    // All three axes count and the limit itself is outside: an offset of (9, 12, 0) gives 81 + 144
    // = 225 and answers 0, while (9, 11, 0) gives 202 and answers 1.
    const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
    *out = dx * dx + dy * dy + dz * dz < kHeroNearSq;
}

namespace {

// The actor's life points, when its model answers the life query.
bool QueriesModelLife(OBJ_tdst_GameObject *actor, int32_t *out) {
    // On false the result is untouched, so callers preset it. The boss, the level objects and the
    // kDispatch6 models land there along with unknown ones. The models with a constant life cannot
    // reach 0, so a check for life above 0 keeps passing for them.
    switch (ModelOf(actor)) {
    case kQueriesHero: *out = SlotsVantor::mi_Health(AI_InstanceOf(actor)); return true;
    case kCompanion: *out = IntWord(actor, TaliseLayout::mi_LifeLevel); return true;
    case kSoldier: Enemy_fn_GetLifeTotal(actor, out); return true;
    case kHoverFlyer: HoverFlyer_fn_GetLife(actor, out); return true;
    case kLizard: *out = LizardLife(actor); return true;
    case kModel11b:
    case kMorrak: *out = kFixedLife; return true;
    case kGriffin: *out = kGriffinLife; return true;
    default: return false;
    }
}

} // namespace

void ActorModel_fn_GetLife(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) return;
    // The trace also appears for models the table does know but that have no life query, such as
    // kBoss. Their life is reported as 0.
    if (!QueriesModelLife(actor, out)) Unknown(actor);
}

// Needs no manager. A model without a life query counts as alive, so the boss gives 1 here
// although ActorModel_fn_GetLife gives 0 for it. The inactive flag is tested first and overrides
// any life that is left.
void SpawnedActor_fn_bIsAlive(OBJ_tdst_GameObject *actor, int32_t *out) {
    *out = 0;
    if (!actor || (actor->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive)) return;
    int32_t life = 0;
    *out = !QueriesModelLife(actor, &life) || life > 0;
}

// Narrower than ActorModel_fn_GetLife: the hero, the companion and the constant-life kMorrak give
// 0 without a trace, and the soldier is asked through Enemy_fn_GetLife instead of
// Enemy_fn_GetLifeTotal.
void ActorModel_fn_GetEnemyLife(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) return;
    switch (ModelOf(actor)) {
    case kSoldier: Enemy_fn_GetLife(actor, out); break;
    case kHoverFlyer: HoverFlyer_fn_GetLife(actor, out); break;
    case kLizard: *out = LizardLife(actor); break;
    case kGriffin: *out = kGriffinLife; break;
    default: break;
    }
}

// Failure leaves the zero vector, which a caller cannot tell from a real position at the origin.
// The lizard, the griffin and the boss have no case here, so they are traced and give zero too.
void ActorModel_fn_GetTargetPosition(OBJ_tdst_GameObject *manager, uint32_t ref, MATH_tdst_Vector *out) {
    *out = {};
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) {
        AIModel_Trace("Invalid Actor");
        return;
    }
    switch (ModelOf(actor)) {
    // The hero's point is that of the object referenced by mo_Bone1, not the hero's own position.
    case kQueriesHero: *out = VectorOps::PositionOf(AIModel_ResolveRef(SlotsVantor::mo_Bone1(AI_InstanceOf(actor)))); break;
    case kCompanion: Talise_fn_GetAttachedPosition(actor, out); break;
    case kSoldier: Enemy_fn_GetAimPosition(actor, out); break;
    case kHoverFlyer:
    case kMorrak: *out = VectorOps::PositionOf(actor); break;
    default: Unknown(actor);
    }
}

void ActorModel_fn_Dispatch(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) {
        AIModel_Trace("Invalid Actor");
        return;
    }
    // What the number means depends on the model, since each case asks a different getter. The
    // models listed with a bare break are expected to give 0; the default gives 0 as well but
    // leaves a trace, and the lizard and the boss fall there.
    switch (ModelOf(actor)) {
    case kQueriesHero: Vantor_fn_iGetStateCodeB(actor, out); break;
    case kCompanion: Talise_fn_GetActorPriority(actor, out); break;
    case kSoldier: Enemy_fn_GetSlowed(actor, out); break;
    case kHoverFlyer:
    case kMorrak:
    case kGriffin:
    case kLevelObjectA:
    case kLevelObjectB: break;
    default: Unknown(actor);
    }
}

void ActorModel_fn_Dispatch2(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    // An actor without the kRunsAi bit gives 0 before its model is looked up, so even an unknown
    // model causes no trace in that case.
    if (!actor || !RunsAi(actor)) return;
    switch (ModelOf(actor)) {
    case kSoldier: Enemy_fn_GetCombatMode(actor, out); break;
    case kHoverFlyer: HoverFlyer_fn_GetState(actor, out); break;
    case kLizard: VellKomodo_fn_GetState(actor, out); break;
    case kMorrak: VellEnemy_fn_GetState(actor, out); break;
    case kBoss: Morrak_Boss_fn_GetState(actor, out); break;
    // These models have no state to give, so 0 is their normal answer and they are kept out of the
    // traced default.
    case kQueriesHero:
    case kCompanion:
    case kGriffin:
    case kLevelObjectA:
    case kLevelObjectB: break;
    default: Unknown(actor);
    }
}

void ActorModel_fn_Dispatch3(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref, int32_t type, int32_t value) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor || !RunsAi(actor)) return;
    // Only the soldier receives the value, and its call takes the value before the type. The other
    // handlers get the type alone, so swapping the two arguments would still compile but change
    // the interaction.
    switch (ModelOf(actor)) {
    case kQueriesHero: AIModel_Trace("Error. No Vantor intearction allowed"); break;
    case kSoldier: VellMan_fn_Interaction(actor, out, uint32_t(value), type); break;
    case kHoverFlyer: HoverFlyer_fn_Interaction(actor, out, type); break;
    case kLizard: VellKomodo_fni_Action_ActionInterraction(actor, out, type); break;
    case kMorrak: Morrak_fni_Action_ActionInterraction(actor, out, type); break;
    case kBoss: Morrak_Boss_fni_Action_ActionInterraction(actor, out, type); break;
    case kGriffin:
    case kCompanion:
    case kLevelObjectA:
    case kLevelObjectB: break;
    default: Unknown(actor);
    }
}

// The message must not be null, since the default case dereferences it. The three models with a
// hurt handler decide the result themselves.
void ActorModel_fn_DeliverHurt(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref,
                               const AI_tdst_Message *message) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor || !RunsAi(actor)) return;
    switch (ModelOf(actor)) {
    case kSoldier: VellEnemy_fn_ProcessHurt(actor, out, message); break;
    case kBoss: Morrak_Boss_fn_ProcessHurt(actor, out, message); break;
    case kMorrak: Morrak_fn_ProcessHurt(actor, out, message); break;
    default: {
        // Models without a hurt handler, unknown ones included, get the message through the
        // engine. A local copy is sent so the caller's const message is not handed on, and the
        // result is 1 whatever the receiver makes of it.
        AI_tdst_Message copy = *message;
        AI_EvalFunc_MSGSend_C(actor, &copy);
        *out = 1;
    }
    }
}

// Answers whether the actor is on another side than the one given. The hero's side is 2, so asking
// with side 0 gives 1 and asking with side 2 gives 0.
void ActorModel_fn_Dispatch4(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref, int32_t side) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor || !AI_EvalFunc_OBJIdentityFlagsTest_C(actor, kFightIdentity)) return;
    int32_t own = 0;
    switch (ModelOf(actor)) {
    case kQueriesHero:
    case kCompanion: own = kMainActorSide; break;
    case kSoldier: Enemy_fn_GetDispatchValue4(actor, &own); break;
    case kMorrak: own = kMorrakSide; break;
    case kBoss: own = kBossSide; break;
    // A model without a side leaves 0, the same answer as an actor on the given side, so 0 does
    // not prove that the two are allies.
    default: return;
    }
    *out = own != side;
}

void ActorModel_fn_Dispatch5(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) return;
    switch (ModelOf(actor)) {
    case kSoldier: Enemy_fn_GetDefenceState(actor, out); break;
    // The hover flyer has no state to ask for here and answers with a fixed 3.
    case kHoverFlyer: *out = kHoverFlyerKind; break;
    default: break;
    }
}

void ActorModel_fn_Dispatch6(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t ref) {
    *out = nullptr;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor || !AI_EvalFunc_OBJIdentityFlagsTest_C(actor, kFightIdentity)) return;
    switch (ModelOf(actor)) {
    // The only model with an object to give: the word of its instance holds a reference, and the
    // cast back to unsigned keeps all its bits. The models listed below it give null without a
    // trace.
    case kDispatch6A: *out = AIModel_ResolveRef(uint32_t(IntWord(actor, kDispatch6Word))); break;
    case kDispatch6B:
    case kLevelObjectB:
    case kDispatch6C:
    case kMorrak:
    case kSoldier:
    case kDispatch6D: break;
    default: Unknown(actor);
    }
}

// Only the soldier can answer. Every other model leaves null and a trace.
void ActorModel_fn_Dispatch7(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t ref) {
    *out = nullptr;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    if (!actor) return;
    if (ModelOf(actor) == kSoldier)
        VellMan_fn_GetDispatchObject(actor, out);
    else
        Unknown(actor);
}

void GetActorPriority(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t ref) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(ref);
    // A null actor is mapped to kUnknown, so ModelOf is not called on it and it ends in the same
    // trace as an unknown model. The hero gives 0 without a trace, the companion 128.
    switch (actor ? ModelOf(actor) : kUnknown) {
    case kQueriesHero: break;
    case kCompanion: *out = kCompanionPriority; break;
    default: AIModel_Trace("GetActorPriority: Unknown actor model to use");
    }
}
