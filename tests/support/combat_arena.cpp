#include "support/combat_arena.h"

#include <string>

#include "GlobalStateLayout.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "tests/engine/action_kits.h"

namespace {

constexpr uint32_t kRunsAi = 0x40000;

} // namespace

void CombatArena::SetUp() {
    ScriptWorld::SetUp();
    WOR_gpst_CurrentWorld = World;
    m_log = std::make_unique<LogCapture>();
    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    globalState = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
    actorManager = ModelObject<SlotsActor_Manager>(kActorManagerKey);
    combatManager = ModelObject<SlotsCombatMgr>(kCombatManagerKey);
    hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero);
    Place(hero, {0.0f, 0.0f, 0.0f});
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    companion = NativeObject({}, WordModel(64 * 4));
    Place(companion, {0.0f, -2.0f, 0.0f});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    for (OBJ_tdst_GameObject *object : {hero, companion}) object->ul_ControlFlags |= kRunsAi;
}

void CombatArena::TearDown() {
    m_log.reset();
    enemies.clear();
    ScriptWorld::TearDown();
}

OBJ_tdst_GameObject *CombatArena::Enemy(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *enemy = ModelObject<SlotsCombatActor>(0, {}, OBJ_C_IdentityFlag_Anims);
    std::vector<int> items(kActions, 1);
    ANI_ObjectAnim(enemy)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    enemy->ul_ControlFlags |= kRunsAi;
    Place(enemy, at);
    enemies.push_back(enemy);
    return enemy;
}

AI_tdst_Instance *CombatArena::Vars(OBJ_tdst_GameObject *object) { return AI_InstanceOf(object); }

void CombatArena::Place(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) {
    object->pst_Matrices[0].T = at;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
}

void CombatArena::ResetTraces() { m_logStart = m_log->Text().size(); }

int CombatArena::Traces(const char *text) const {
    const std::string log = m_log->Text().substr(m_logStart);
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}
