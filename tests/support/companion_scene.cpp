#include "support/companion_scene.h"

#include <cstring>
#include <vector>

#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "tests/engine/action_kits.h"
#include "tests/engine/collision/col_event_lines.h"

namespace {

constexpr uint32_t kCompanionModel = 0x3300068e;
constexpr int kActions = 130;

} // namespace

void CompanionScene::SetUp() {
    CombatArena::SetUp();
    talise = ModelObject<SlotsTalise>(0, {},
                                      OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_ColMap);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(talise)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    const float bv[6] = {-1.0f, -1.0f, 0.2f, 1.0f, 1.0f, 2.2f};
    std::memcpy(talise->pst_BV, bv, sizeof bv);
    talise->ul_ControlFlags |= 0x40000;
    AI_EvalFunc_AIGlobalSet_C(talise, 1);
    BindModel(kCompanionModel, AI_InstanceOf(talise)->pst_Model);
    arrowTemplate = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    AIModel_BindKey(kArrowTemplateKey, AIModel_Ref(arrowTemplate));
    marker = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    AIModel_BindKey(kMarkerKey, AIModel_Ref(marker));
    Stand({0.0f, -2.0f, 0.0f});
}

OBJ_tdst_GameObject *CompanionScene::EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                                               const MATH_tdst_Vector &vector, AI_tdst_Model *model) {
    OBJ_tdst_GameObject *o = NativeObject({}, model, OBJ_C_IdentityFlag_ColMap);
    const float box[6] = {-100, -100, -100, 100, 100, 100};
    std::memcpy(o->pst_BV, box, sizeof box);
    AddLineCobs(o, {{Line{a, b, flags, COL_C_EventLine}}});
    COL_tdst_EventLine *line = COL_GetFirstCobEventLines(o)->dpst_Lines[0];
    line->st_Up = line->st_SavedUp = vector;
    return o;
}

void CompanionScene::Stand(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight) {
    Place(talise, at);
    AI_EvalFunc_OBJSightSet_C(talise, &sight);
    SlotsTalise::mv_LastPosition(Her()) = at;
    SlotsTalise::mv_Sight(Her()) = sight;
}
