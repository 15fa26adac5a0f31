/*
 * Resolves the objects, functions and models that the companion's code names by key, and builds
 * small queries and actions on them. Key lookups pass through Value, which refreshes one shared
 * cache before reading it, so callers need no refresh of their own. The movement and voice helpers
 * act on the current object and instance, so they need her procedure scope or one of her running
 * tracks around them. Lookups that find no object answer null or false, and callers must test for
 * that.
 */
#include "logic/companion/TaliseShared.h"

#include <cmath>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/companion/Talise.h"
#include "logic/shared/WellKnown.h"

namespace Talise {

namespace {

// The rows stand in the order of the Key enum, which is the index into them: the ninth row,
// 0x33000767, is K_ArrowTemplate. A new key has to go in at the same place in both lists.
RefCache<K_Count> g_sharedRefs({{{'(', AIModel_C_Key_Hero},
                           {'(', AIModel_C_Key_Camera},
                           {'(', AIModel_C_Key_GlobalState},
                           {'(', AIModel_C_Key_Global},
                           {'(', AIModel_C_Key_ActorManager},
                           {'(', AIModel_C_Key_SectorManager},
                           {'(', AIModel_C_Key_CombatManager},
                           {'(', AIModel_C_Key_IOListManager},
                           {'(', 0x33000767},
                           {'\'', Talise_C_MovementKey},
                           {'\'', Talise_C_HeadLookKey},
                           {'\'', Talise_C_MessageTrackKey},
                           {'\'', Talise_C_PointSpecialKey},
                           {'\'', Talise_C_CombatTrackKey},
                           {'\'', Talise_C_DefeatTrackKey},
                           {'*', 0x0a0004d2},
                           {'*', 0x080015ab},
                           {'*', 0x32002572},
                           {'*', 0x33000908},
                           {'*', 0xb6002471},
                           {'*', 0x32000f85}}});

} // namespace

uint32_t Value(Key key) {
    g_sharedRefs.Refresh();
    return g_sharedRefs.Value(key);
}

// A model that does not resolve gives false and never reaches the model test.
bool IsOfModel(OBJ_tdst_GameObject *object, Key model) {
    const auto *body = Mem_WordTo<AI_tdst_Model>(Value(model));
    return object && body && AI_EvalFunc_AIModelIs_C(object, body);
}

OBJ_tdst_GameObject *Hero() { return Object(K_Hero); }

AI_tdst_Instance *GlobalStateVars() {
    OBJ_tdst_GameObject *state = Object(K_GlobalState);
    return state ? AI_InstanceOf(state) : nullptr;
}

AI_tdst_Instance *PointVars(uint32_t point) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(point);
    return object ? AI_InstanceOf(object) : nullptr;
}

// The range is checked before the array of five slots is read, so a slot of -1 answers null.
AI_tdst_Instance *ServedPoint() {
    const int32_t slot = S::mi_CurrentSlot(Self());
    return slot >= 0 && slot < 5 ? PointVars(S::mo_InteractionSlots(Self(), slot)) : nullptr;
}

// For example, (3, 4, 7) gives (0.6, 0.8, 0), and a purely vertical (0, 0, 5) gives (0, 0, 0).
Vec FlatUnit(const Vec &v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vec{v.x / length, v.y / length, 0.0f} : Vec{};
}

void WalkFlags() { S::mi_MoveFlags(Self()) &= ~(C_Run | C_Arrived); }

void RunFlags() { S::mi_MoveFlags(Self()) = (S::mi_MoveFlags(Self()) & ~C_Arrived) | C_Run; }

void PlanPathToObject(uint32_t ref) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(ref);
    if (!object) return;
    const Vec at = Position(object);
    // The planner's answer is dropped, so callers do not learn from here whether a path was found.
    int32_t ignored = 0;
    Talise_fn_PlanPathTo(Me(), &ignored, &at);
}

bool IsInteractionModel(OBJ_tdst_GameObject *object) {
    if (!object) return false;
    return IsOfModel(object, K_InteractionModelA) || IsOfModel(object, K_InteractionModelB) ||
           IsOfModel(object, K_InteractionModelC) || AI_EvalFunc_OBJFlagsTest_C(object, 2);
}

// The idle test comes first, so a refused line does not start her talk either.
void Speak(int32_t line, int32_t mode, float parameter, float talk, bool always) {
    if (!always && !AI_EvalFunc_SNDVoiceIdle_C()) return;
    OBJ_tdst_GameObject *me = Me();
    Talise_fn_Talk(me, talk);
    AI_EvalFunc_SNDPlayVoice_C(me, S::mi_VoiceBank(Self()), line, mode, parameter);
}

void SpeakLifeWarning() {
    const int32_t level = S::mi_LifeLevel(Self());
    const int32_t line = level == 5 ? 34 : level == 4 ? 35 : level == 3 || level == 2 ? 36 : -1;
    if (line >= 0) Speak(line, 2, 1.0f, 1.0f);
    // The time is set even when nothing was said, either because level 1 has no line or because
    // another voice was playing.
    S::mf_LastWarning(Self()) = AI_EvalFunc_TIMEGet_C();
}

// Unlike Speak, this does not wait for an idle voice. The bank is read from her instance, so line
// numbers count in her bank.
void HeroSays(int32_t line, int32_t mode, float parameter) {
    if (OBJ_tdst_GameObject *hero = Hero())
        AI_EvalFunc_SNDPlayVoice_C(hero, S::mi_VoiceBank(Self()), line, mode, parameter);
}

void Orient(const Vec &sight) {
    const Vec up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(Me(), &sight, &up);
}

} // namespace Talise
