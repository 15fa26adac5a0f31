/*
 * Prepares a type-28 effect on one of the owner's entries and starts it on request. The set-up
 * looks the entry up by key, keeps a reference to it in a slot, tunes it and then installs the
 * message track on track 0. That track resolves the reference again for each start message, so it
 * depends on the set-up having run first.
 */
#include "logic/story/LevelEvent_32003797.h"

#include <array>

#include "LevelEvent_32003797Layout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"

namespace entry_effect {

using S = SlotsLevelEvent_32003797;

enum { kMessage, kKeys };
RefCache<kKeys> g_entryEffectRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_32003797_C_MessageKey}}});

constexpr int32_t kEffect = 0, kExtras = 3, kType23 = 23, kStartId = 8, kStartKind = 100, kOwnerFlag = 0x4000;

struct Parameter {
    int32_t i_Number;
    float f_Value;
};
// In the order they are set; parameter 9 is drawn between 0 and 2.
constexpr Parameter kParameters[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {9, -1.0f}, {6, 3.0f},
                                     {5, 7.0f}, {10, 0.3f}, {11, 2.5f}, {3, 7.7f}, {4, 1.0f},  {2, 1.5f}};
// The -1 listed for parameter 9 is never passed on: SetUpEffect draws a number for it instead,
// once per set-up.
constexpr int32_t kRandomParameter = 9, kStartAction = 0;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The effect must not be null; the set-up track checks this before the call.
void SetUpEffect(OBJ_tdst_GameObject *effect) {
    for (const Parameter &p : kParameters)
        AI_EvalFunc_MDFType28ParamSet_C(effect, kEffect, p.i_Number,
                                        p.i_Number == kRandomParameter ? AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f)
                                                                       : p.f_Value);
    AI_EvalFunc_MDFType28FlagSet_C(effect, kEffect, 0, 1);
    AI_EvalFunc_MATLayerActiveSet_C(effect, 0, 0, 1);
    AI_EvalFunc_MATMakeUnique_C(effect);
}

} // namespace entry_effect

using namespace entry_effect;

int LevelEvent_32003797_SetUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_entryEffectRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *effect = AI_EvalFunc_FindEntry_C(Me(), S::mi_EffectEntry(self));
    // Stored even when no entry was found; the message track then resolves no object and starts
    // nothing.
    S::mo_Effect(self) = AIModel_Ref(effect);
    // Without the entry the effect's calls would address no object: they are left out.
    if (effect)
        SetUpEffect(effect);
    else
        AIModel_Trace("LevelEvent_32003797: no effect entry");
    for (int32_t i = 0; i < kExtras; ++i) {
        const int32_t key = S::ai_ExtraEntries(self, i);
        // A key of 0 means the place is not used. An entry without an extended record is passed
        // over, as is a key that finds nothing.
        OBJ_tdst_GameObject *entry = key ? AI_EvalFunc_FindEntry_C(Me(), key) : nullptr;
        if (entry && (entry->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
            AI_EvalFunc_MDFEnable_C(entry, kType23, -1, 1);
    }
    // An owner without the message flag still gets its effect set up, but no track that would
    // start it.
    if (Me()->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg)
        AI_EvalFunc_AITrackChange_C(0, g_entryEffectRefs.Function(kMessage));
    AI_EvalFunc_OBJFlagsSetMask_C(Me(), kOwnerFlag, 0);
    return AIModel_C_TrackDone;
}

int LevelEvent_32003797_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // Both the id and the first integer must match. Other messages have been read by now and
        // are simply dropped.
        if (message.i_Id != kStartId || message.i_Int1 != kStartKind) continue;
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_Effect(Self())))
            AI_EvalFunc_MDFType28Start_C(effect, kEffect, kStartAction);
    }
    return AIModel_C_TrackDone;
}
