// The scripted path's actors: moved to their start points with actions
// borrowed from their kit sources at the start, and back to their end points
// with their own actions, visibility and enabled state at the end. The hero
// and the companion are main actors 1 and 2; the companion is placed by her
// own procedure, every other actor takes the point's matrix.
#include "logic/camera/ScriptedPathActors.h"

#include "ScriptedPathLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIlight.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/AItime.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorSwords.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

namespace {

using P = SlotsScriptedPath;

// Moves a cinematic's cast through a paired setup and restore over the same ten actor slots, with
// a third pass that applies just the end result. Each pass enters the path's context, reads its
// slots and resolves references at the point of use, skipping slots whose actor is gone. Setup
// leaves each borrowed actor's current action in the path's block and restore reads it back, so
// setup has to come first. Lights, the muted object and the ambient visuals are switched by the
// same two passes.
constexpr int32_t kActorStartAction = int32_t(0x80000000u);
constexpr int32_t kNotice = 7, kNoticeActor = 8, kActorEndMessage = 111, kLightFlag = 21;
constexpr float kMuted = -96.0f;

// Both lookups run on construction, so one pass compares against the same two pointers throughout.
// Either may be null, hence the tests before use.
struct Actors {
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1);
};

// The object must not be null; callers resolve and test it first.
bool Has(const OBJ_tdst_GameObject *object, uint32_t flag) { return object->ul_IdentityFlags & flag; }

// The companion goes there by her own placing and takes the point's linked
// record; any other actor takes the point's matrix and its position as
// detection-zone offset.
void PlaceAtPoint(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *point, const Actors &main) {
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(point, &at);
    // The companion returns early, so neither the matrix copy nor the zone offset below is applied
    // to her.
    if (actor == main.companion) {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(point, &sight);
        Talise_fn_PlaceAt(actor, &at, &sight);
        AI_EvalFunc_OBJLinkedRecordCopy_C(actor, point);
        return;
    }
    AI_EvalFunc_OBJMatrixCopy_C(actor, point);
    AI_EvalFunc_COLZoneOffsetSet_C(actor, &at);
}

// The actor's state after the cinematic: hidden unless told visible, disabled unless told enabled.
void EndState(AI_tdst_Instance *self, int32_t i, OBJ_tdst_GameObject *actor) {
    // Both setters take the opposite sense of the stored word: a slot left at 0 and 0 ends hidden
    // and disabled.
    AI_EvalFunc_OBJHiddenSet_C(actor, P::ai_VisibleAfter(self, i) ? 0 : 1);
    AI_EvalFunc_OBJDisable_C(actor, P::ai_EnabledAfter(self, i) ? 0 : 1);
}

// The two groups always get opposite values: playing writes 0 to the first five and 1 to the other
// two, and the end reverses that. The values are fixed, so a light's flag from before the
// cinematic is not remembered.
void SwitchLights(AI_tdst_Instance *self, bool playing) {
    for (int32_t k = 0; k < 5; ++k)
        if (OBJ_tdst_GameObject *light = AIModel_ResolveRef(P::ao_LightsOff(self, k)))
            AI_EvalFunc_LIGHTFlagSet_C(light, kLightFlag, playing ? 0 : 1);
    for (int32_t k = 0; k < 2; ++k)
        if (OBJ_tdst_GameObject *light = AIModel_ResolveRef(P::ao_LightsOn(self, k)))
            AI_EvalFunc_LIGHTFlagSet_C(light, kLightFlag, playing ? 1 : 0);
}

// Yields a block only when the object exists, has an instance and that instance fits the layout S,
// so callers can use the slots of S after a single null test.
template <typename S> AI_tdst_Instance *BlockOf(OBJ_tdst_GameObject *object) {
    AI_tdst_Instance *instance = object ? AI_InstanceOf(object) : nullptr;
    return instance && S::Fits(instance) ? instance : nullptr;
}

} // namespace

void ScriptedPath_ShowSwitched(AI_tdst_Instance *path, bool atInit) {
    for (int32_t k = 0; k < 4; ++k) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(P::ao_Switched(path, k));
        if (!object) continue;
        const bool hidden = (atInit ? P::ai_SwitchedHiddenInit(path, k) : P::ai_SwitchedHiddenAfter(path, k)) != 0;
        AI_EvalFunc_OBJHiddenSet_C(object, hidden ? 1 : 0);
        // A shown object passes 0xff and 0, a hidden one 0 and 0xff, so collision follows
        // visibility.
        if (Has(object, OBJ_C_IdentityFlag_ColMap)) AI_EvalFunc_COLInstanceFlags_C(object, hidden ? 0 : 0xff, hidden ? 0xff : 0);
    }
}

void ScriptedPath_fn_SetupActors(OBJ_tdst_GameObject *path) {
    P::Procedure scope(path);
    // Must follow the scope, which makes the path the current object; taken earlier, it would name
    // the caller's instance.
    AI_tdst_Instance *self = Self();
    const Actors main;
    // Written whether or not the hero or companion fills an actor slot.
    if (AI_tdst_Instance *hero = BlockOf<SlotsVantor>(main.hero)) SlotsVantor::mi_StartCinematicEquip(hero) = P::mi_HeroStartValue(self);
    if (AI_tdst_Instance *companion = BlockOf<SlotsTalise>(main.companion))
        SlotsTalise::mi_CinematicStartValue(companion) = P::mi_CompanionStartValue(self);
    if (OBJ_tdst_GameObject *muted = AIModel_ResolveRef(P::mo_MutedObject(self))) SNDITF_SetObjectVolume(muted, SNDITF_C_Effects, kMuted);
    OBJ_tdst_GameObject *ambient = AIModel_ResolveRef(P::mo_AmbientRef(self));
    OBJ_tdst_GameObject *visual = nullptr, *visual2 = nullptr;
    // Read once here and handed to each actor in the loop. A missing visual is only traced; the
    // null is still passed on.
    if (ambient) {
        visual = AI_EvalFunc_OBJVisualRefGet_C(ambient);
        visual2 = AI_EvalFunc_OBJVisualRef2Get_C(ambient);
        if (!visual) AIModel_Trace("Object used for ambient reference doesn't have an ambient");
    }
    for (int32_t i = 0; i < ScriptedPath_C_Actors; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(P::ao_PointActors(self, i));
        if (!actor) continue;
        if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(P::ao_KitSources(self, i))) {
            if (!AI_EvalFunc_ACTKitIs_C(source)) AIModel_Trace("Invalid ActionKit for cinematic use");
            // Saved before the kit is shared and the start action set below; any later, the
            // borrowed action could be stored in place of the actor's own.
            P::ai_SavedAction(self, i) = AI_EvalFunc_ACTCurrentActionGet_C(actor);
            // A last of 0 means a single action: first 12 with last 0 shares 12 to 12, while first
            // 12 with last 15 shares 12 to 15.
            const int32_t first = P::ai_KitFirst(self, i), last = P::ai_KitLast(self, i);
            AI_EvalFunc_ACTKitActionsShare_C(actor, source, first, last ? last : first);
        }
        if (OBJ_tdst_GameObject *point = AIModel_ResolveRef(P::ao_PointObjects(self, i))) {
            if (main.hero) AI_EvalFunc_ACTPlayerStop_C(main.hero, 0);
            PlaceAtPoint(actor, point, main);
            // A dynamic actor would otherwise bring its old speed along to the start point.
            if (actor != main.companion && Has(actor, OBJ_C_IdentityFlag_Dyna)) {
                const MATH_tdst_Vector still{};
                AI_EvalFunc_DYNSpeedSet_C(actor, &still);
            }
        }
        if (!Has(actor, OBJ_C_IdentityFlag_Generated)) AI_EvalFunc_ACTActionSet_C(actor, kActorStartAction);
        // Shown and enabled before the notice goes out, whatever state the actor was in.
        AI_EvalFunc_OBJHiddenSet_C(actor, 0);
        AI_EvalFunc_OBJDisable_C(actor, 0);
        AI_EvalFunc_MSGSendInts_C(actor, kNotice, kNoticeActor, 0);
        if (ambient) {
            AI_EvalFunc_OBJVisualRefSet_C(actor, visual);
            AI_EvalFunc_OBJVisualRef2Set_C(actor, visual2);
        }
    }
    SwitchLights(self, true);
}

void ScriptedPath_fn_RestoreActors(OBJ_tdst_GameObject *path) {
    P::Procedure scope(path);
    AI_tdst_Instance *self = Self();
    const Actors main;
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    AI_EvalFunc_SNDStreamPosClear_C();
    AI_tdst_Instance *hero = BlockOf<SlotsVantor>(main.hero), *companion = BlockOf<SlotsTalise>(main.companion);
    // The blocks were looked up once above and may be null, in which case the end value is simply
    // not written.
    if (hero) SlotsVantor::mi_EndCinematicEquip(hero) = P::mi_HeroEndValue(self);
    if (companion) SlotsTalise::mi_CinematicEndValue(companion) = P::mi_CompanionEndValue(self);
    if (OBJ_tdst_GameObject *item = AIModel_ResolveRef(P::mo_HeroItem(self)); item && main.hero)
        Vantor_fn_SetItem(main.hero, item, P::mi_HeroItemVariant(self));
    AI_EvalFunc_GFXPostFXSet_C(4, 0, 0, 0.0f);
    if (OBJ_tdst_GameObject *muted = AIModel_ResolveRef(P::mo_MutedObject(self))) SNDITF_SetObjectVolume(muted, SNDITF_C_Effects, 0.0f);
    AI_EvalFunc_WORObjectsEnable_C(0, -1);
    // Only its presence matters here: the loop clears the actors' visual references to null and
    // needs nothing from the ambient object.
    const bool ambient = AIModel_ResolveRef(P::mo_AmbientRef(self)) != nullptr;
    bool companionActed = false;
    for (int32_t i = 0; i < ScriptedPath_C_Actors; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(P::ao_PointActors(self, i));
        if (!actor) continue;
        companionActed = companionActed || actor == main.companion;
        // A hero who keeps his actions skips both the kit restore and the saved action, but is
        // still placed and given his end state.
        const bool keeps = actor == main.hero && P::mi_HeroKeepsActions(self);
        if (AIModel_ResolveRef(P::ao_KitSources(self, i)) && !keeps) {
            AI_EvalFunc_ACTKitRestoreInit_C(actor);
            // The kit is restored first, so the saved number refers to the actor's own actions
            // again. The top bit is added to it: saved action 5 is set as 0x80000005.
            AI_EvalFunc_ACTActionSet_C(actor, P::ai_SavedAction(self, i) | kActorStartAction);
        }
        // Without an end point the actor stays where the cinematic left it.
        if (OBJ_tdst_GameObject *point = AIModel_ResolveRef(P::ao_EndPoints(self, i))) PlaceAtPoint(actor, point, main);
        EndState(self, i, actor);
        if (ambient) {
            AI_EvalFunc_OBJVisualRefSet_C(actor, nullptr);
            AI_EvalFunc_OBJVisualRef2Set_C(actor, nullptr);
        }
        // Unlike the end value written before the loop, this one needs the hero to be in an actor
        // slot.
        if (actor == main.hero && hero) SlotsVantor::i_CinematicExit2288(hero) = P::mi_HeroActorValue(self);
        if (P::ai_Message111(self, i)) AI_EvalFunc_MSGSendInts_C(actor, kActorEndMessage, 0, 0);
    }
    // Done once after the loop, and only if the companion took part: the object she holds gets the
    // start action too.
    if (companionActed && companion)
        if (OBJ_tdst_GameObject *held = AIModel_ResolveRef(SlotsTalise::mo_AttachedObject(companion)))
            AI_EvalFunc_ACTActionSet_C(held, kActorStartAction);
    SwitchLights(self, false);
}

void ScriptedPath_fn_ApplyFinalPlacement(OBJ_tdst_GameObject *path) {
    P::Procedure scope(path);
    AI_tdst_Instance *self = Self();
    const Actors main;
    for (int32_t i = 0; i < ScriptedPath_C_Actors; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(P::ao_PointActors(self, i));
        if (!actor) continue;
        OBJ_tdst_GameObject *point = AIModel_ResolveRef(P::ao_EndPoints(self, i));
        // The hero and companion are never moved here, yet their visibility and enabled state are
        // still applied below. Kits, actions, lights and messages are left alone, as no cinematic
        // has played.
        if (point && actor != main.hero && actor != main.companion) PlaceAtPoint(actor, point, main);
        EndState(self, i, actor);
    }
    ScriptedPath_ShowSwitched(self, false);
}
