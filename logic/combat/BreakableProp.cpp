// The projectile model as the griffin arena's breakable prop: its set-up,
// its registration with its owner, the values it hands the owner, and its
// two breaks (a particle burst at its detection zone, its emitters stopped,
// its modifiers switched, two sounds; the shaking one also hides the prop's
// body and may shake the camera).
#include <iterator>

#include "ProjectileLayout.h"
#include "VellGriffinLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "ai/ai_messages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/Projectile.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace breakable_prop {

using P = SlotsProjectile;

constexpr uint32_t kDefaultSource = 0x3300014f;
constexpr int32_t kAiByte = 128, kPropZone = 3, kPropTag = 16, kModifierType = 9, kFirstSoundGroup = 2;
// The two bits combine to 0x18000000; Init passes them as the mask for both the entry and the
// prop.
constexpr int32_t kUnlockedFlags = 0x8000000 | 0x10000000;
constexpr float kShakeFor = 0.5f, kShakeRoll = 0.2f, kShakeSight = 0.4f;

// The order must match the entries of g_propRefs, because each enumerator is the index of its key.
enum { kKeySource, kKeyCamera, kKeyAfterBreak, kKeys };
RefCache<kKeys> g_propRefs({{{'(', kDefaultSource}, {'(', AIModel_C_Key_Camera}, {'\'', Projectile_C_StoppedKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void Burst(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(P::mo_ParticleSource(self));
    // The default source stands in only for an empty reference. A reference that is set but does
    // not resolve leaves source null, and there is no burst.
    if (!P::mo_ParticleSource(self)) source = g_propRefs.Object(kKeySource);
    if (!source) return;
    MATH_tdst_Vector centre{}, second{}, sight{}, first{};
    AI_EvalFunc_COLZoneCenterGet_C(me, 0, &centre);
    AI_EvalFunc_OBJAxisGetB_C(me, &second);
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    AI_EvalFunc_OBJAxisGetA_C(me, &first);
    const MATH_tdst_Vector back = VectorOps::Negated(sight);
    AI_EvalFunc_GFXParticleAddInstance_C(source, &centre, &second, &back, &first, nullptr);
}

// Index 0 is switched on last, the same state Init sets up; a prop without modifiers is left
// alone.
void SwitchModifiersForBreak(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    if (!P::mi_HasModifiers(self)) return;
    AI_EvalFunc_MDFEnable_C(me, kModifierType, -1, 0);
    AI_EvalFunc_MDFEnable_C(me, kModifierType, 0, 1);
}

void Sounds(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    // A sound id of 0 means no sound. The first sound uses the fixed group 2, the second the group
    // stored in the prop.
    if (P::mi_BreakSound(self)) AI_EvalFunc_SNDCall_C(me, kFirstSoundGroup, uint32_t(P::mi_BreakSound(self)));
    if (P::mi_BreakSound2(self)) AI_EvalFunc_SNDCall_C(me, P::mi_SoundGroup2(self), uint32_t(P::mi_BreakSound2(self)));
}

// Both breaks share this path. The shaking one deactivates the prop and plays its sounds before
// the modifiers switch; the plain one plays them after the break time is stored.
int Break(bool shaking) {
    g_propRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    Burst(me, self);
    if (shaking) BreakableProp_fn_Deactivate(me, 0);
    fn_SetObjectsActivation(me, 0);
    if (shaking) {
        // The shake needs both the prop's own flag and a camera that resolves; without them the
        // rest of the break still runs.
        if (P::mi_ShakeCamera(self))
            if (OBJ_tdst_GameObject *camera = g_propRefs.Object(kKeyCamera))
                Camera_fn_StartShake(camera, kShakeFor, kShakeRoll, kShakeSight, 0, 0.0f, 0.0f);
        Sounds(me, self);
    }
    SwitchModifiersForBreak(me, self);
    P::mf_BreakTime(self) = AI_EvalFunc_TIMEGet_C();
    if (!shaking) Sounds(me, self);
    // The running track is replaced last, when the break time is already stored for whatever
    // follows.
    AI_EvalFunc_AITrackCurChange_C(g_propRefs.Function(kKeyAfterBreak));
    return AIModel_C_TrackDone;
}

int Init() {
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_DYNHighFlagSet_C(me);
    AI_EvalFunc_AIByteSet_C(me, kAiByte);
    AI_EvalFunc_COLZoneTagSet_C(me, kPropZone, kPropTag);
    // The prop's own control flags are changed only when entry 1 is found, so the pair is handled
    // together or not at all.
    if (OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(me, 1)) {
        AI_EvalFunc_OBJControlFlagsSetMask_C(entry, 0, kUnlockedFlags);
        AI_EvalFunc_OBJControlFlagsSetMask_C(me, 0, kUnlockedFlags);
    }
    if (P::mi_HasModifiers(self)) AI_EvalFunc_MDFEnable_C(me, kModifierType, 0, 1);
    return AIModel_C_TrackDone;
}

int Register() {
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(P::mo_Owner(self));
    // The owner keeps a single reference, so the latest prop to register replaces the one before.
    // Without an owner nothing is written.
    if (AI_tdst_Instance *vars = owner ? AI_InstanceOf(owner) : nullptr)
        SlotsVellGriffin::mo_Trigger(vars) = AIModel_Ref(Me());
    return AIModel_C_TrackDone;
}

} // namespace breakable_prop

int BreakableProp_Init() { return breakable_prop::Init(); }
int BreakableProp_Break() { return breakable_prop::Break(false); }
int BreakableProp_BreakShake() { return breakable_prop::Break(true); }
int BreakableProp_Register() { return breakable_prop::Register(); }

// Hands over either one value or three. With a B of 5, the creature's A becomes 5 and its other
// two stay as they were. With a B of 0, its A becomes 0, its C takes the prop's C and its B takes
// the prop's A.
void BreakableProp_fn_HandValues(OBJ_tdst_GameObject *prop, OBJ_tdst_GameObject *creature) {
    using P = SlotsProjectile;
    P::Procedure scope(prop);
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *vars = creature ? AI_InstanceOf(creature) : nullptr;
    if (!vars) return;
    using G = SlotsVellGriffin;
    // The letters cross over: the prop's B goes to the creature's A, and further down the prop's A
    // goes to the creature's B.
    G::mi_TriggerValueA(vars) = P::mi_HandValueB(self);
    if (P::mi_HandValueB(self)) return;
    G::mi_TriggerValueC(vars) = P::mi_HandValueC(self);
    G::mi_TriggerValueB(vars) = P::mi_HandValueA(self);
}
