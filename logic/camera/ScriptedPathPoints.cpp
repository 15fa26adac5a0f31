// The scripted path's points as the spawner uses them: the actor sent to a
// point and the point's position.
#include "ScriptedPathLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/shared/AIModel.h"

namespace {

// Writes and reads the path's point slots by index under the path's own context. An index outside
// 0 to 9 never reaches the slots: the setter traces it, the getter quietly gives the origin.
constexpr int32_t kPoints = 10;

} // namespace

void ScriptedPath_fn_SetPointActor(OBJ_tdst_GameObject *path, OBJ_tdst_GameObject *actor, int32_t point) {
    SlotsScriptedPath::Procedure scope(path);
    if (point < 0 || point >= kPoints) {
        AIModel_Trace("AI Error: Invalid Index used for the Scripted Path");
        return;
    }
    // Replaces whatever actor the point had; the mark is set whichever actor is passed.
    SlotsScriptedPath::ao_PointActors(AI_gpst_CurrentInstance, point) = AIModel_Ref(actor);
    SlotsScriptedPath::ai_PointActorSet(AI_gpst_CurrentInstance, point) = 1;
}

void ScriptedPath_fn_GetPointPos(OBJ_tdst_GameObject *path, MATH_tdst_Vector *out, int32_t point) {
    SlotsScriptedPath::Procedure scope(path);
    *out = {};
    // The output is already zeroed, so a bad index and an empty point give the same answer.
    if (point < 0 || point >= kPoints) return;
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(SlotsScriptedPath::ao_PointObjects(AI_gpst_CurrentInstance, point)))
        AI_EvalFunc_OBJPosGet_C(object, out);
}
