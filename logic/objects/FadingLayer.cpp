/*
 * Fades one material layer in two stages. The start row sets the layer to its full value, switches
 * it off and puts the run row on track 0; the run row waits for the event, switches the layer on
 * and lowers the value by elapsed time until it falls below the end value. mi_Fading carries the
 * state between runs, and mf_LayerValue the exact value.
 */
#include "logic/objects/FadingLayer.h"

#include <algorithm>
#include <iterator>

#include "IO_FadingLayerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaterials.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"

namespace fading_layer {

using S = SlotsIO_FadingLayer;

constexpr int32_t kEvent = 2, kEventStart = 206, kFading = 2, kMaterial = 1, kLayer = 0;
constexpr float kFull = 245.0f, kEnd = 40.0f, kPerSecond = 31.0f;

enum { kKeyRun, kKeys };
RefCache<kKeys> g_layerRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', IO_FadingLayer_C_RunKey}}});

int Start() {
    g_layerRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(me);
    // The run row is put on only when the layer object resolves; otherwise this row ends with
    // nothing set up but messages.
    if (OBJ_tdst_GameObject *layer = AIModel_ResolveRef(S::mo_LayerObject(self))) {
        S::mf_LayerValue(self) = kFull;
        AI_EvalFunc_MATLayerValueSet_C(layer, kMaterial, kLayer, int32_t(kFull));
        AI_EvalFunc_MATLayerActiveSet_C(layer, kMaterial, kLayer, 0);
        AI_EvalFunc_AITrackChange_C(0, g_layerRefs.Function(kKeyRun));
    }
    return AIModel_C_TrackDone;
}

int Run() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *layer = AIModel_ResolveRef(S::mo_LayerObject(self));
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        if (m.i_Id == kEvent && m.i_Int1 == kEventStart) {
            AI_EvalFunc_MATLayerActiveSet_C(layer, kMaterial, kLayer, 1);
            // The fade takes its first step in this same run, since the test below comes after the
            // queue has been read.
            S::mi_Fading(self) = kFading;
        }
    }
    if (S::mi_Fading(self) != kFading) return AIModel_C_TrackDone;
    // The float keeps the fraction that the material call drops. At 0.1 seconds a run, 245 becomes
    // 241.9 and the layer gets 241, while the next step starts from 241.9. The lower bound keeps a
    // very long frame from giving a negative value.
    S::mf_LayerValue(self) = std::max(0.0f, S::mf_LayerValue(self) - kPerSecond * AI_EvalFunc_TIMEGetDt_C());
    AI_EvalFunc_MATLayerValueSet_C(layer, kMaterial, kLayer, int32_t(S::mf_LayerValue(self)));
    // Tested after the value is set, so the last value lies just under 40: in steps of 3.1 the
    // 66th gives 40.4 and the 67th 37.3, after about 6.7 seconds.
    if (S::mf_LayerValue(self) < kEnd) S::mi_Fading(self) = 0;
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_FadingLayer_C_StartKey, ::IO_FadingLayer_StartTrack},
    {IO_FadingLayer_C_RunKey, ::IO_FadingLayer_RunTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace fading_layer

int IO_FadingLayer_StartTrack() { return fading_layer::Start(); }
int IO_FadingLayer_RunTrack() { return fading_layer::Run(); }
void IO_FadingLayer_RegisterTracks() { AI_RegisterCompiledList(&fading_layer::g_list); }
