/*
 * Keeps up to two objects fixed to entries of the owner, doing the whole work again on each run.
 * The keys, object references and axes come from the instance's slots.
 */
#include "logic/story/LevelEvent_3200E5AA.h"

#include "LevelEvent_3200E5AALayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "logic/shared/AIModel.h"

namespace entry_attachment {

using S = SlotsLevelEvent_3200E5AA;
constexpr int32_t kAttached = 2;

} // namespace entry_attachment

using namespace entry_attachment;

int LevelEvent_3200E5AA_Track() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *owner = AI_gpst_CurrentGameObject;
    for (int32_t i = 0; i < kAttached; ++i) {
        const int32_t key = S::ai_EntryKey(self, i);
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ao_Attached(self, i));
        // An unused key or an object that no longer resolves skips this pair only; the other is
        // still handled.
        if (!key || !object) continue;
        OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(owner, key);
        if (!entry) continue;
        // Attaching comes first, since the zero position and the axes set next are meant relative
        // to the entry.
        AI_EvalFunc_OBJHierarchyAttach_C(object, entry);
        const MATH_tdst_Vector origin{};
        AI_EvalFunc_OBJLocalMatrixSet_C(object, &origin, &S::av_FirstAxis(self, i), &S::av_SecondAxis(self, i),
                                        &S::av_ThirdAxis(self, i));
    }
    return AIModel_C_TrackDone;
}
