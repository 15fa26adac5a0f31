// A test world of many models: a hero-sized block, enemies of a smaller
// model, the registry's layout model and story-script models whose keys the
// registry resolves, each with its own description and block, so that
// AI_EvalFunc_AIModelIs_C and the registry's listener query tell them apart.
#include "IOListManagerLayout.h"
#include "LevelEvent_640005EBLayout.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/script_world.h"

namespace {

using IO = SlotsIOListManager;

// The hero's block reaches byte 4816; an enemy's is far smaller.
constexpr uint32_t kHeroBytes = 4820, kEnemyBytes = 600, kStoryBytes = 96;
// Three of the six story-script models the registry asks, in its row order.
constexpr uint32_t kStoryRow0 = 0x640005ee, kStoryRow2 = 0x6400076d, kStoryRow3 = 0x8a000006, kStoryRow4 = 0x640014da;

class ManyModels : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        heroModel = WordModel(kHeroBytes);
        enemyModel = WordModel(kEnemyBytes);
        hero = NativeObject({}, heroModel);
        enemy = NativeObject({}, enemyModel);
        secondEnemy = NativeObject({}, enemyModel);
        registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
        // Story models: one bound to row 0, one to row 3, one named by both
        // rows 2 and 4 (a listener of it answers for the first).
        AI_tdst_Model *storyA = WordModel(LevelEvent_640005EBLayout::Words * 4), *storyB = WordModel(kStoryBytes),
                      *storyC = WordModel(kStoryBytes);
        BindModel(kStoryRow0, storyA);
        BindModel(kStoryRow3, storyB);
        BindModel(kStoryRow2, storyC);
        BindModel(kStoryRow4, storyC);
        listenerA = NativeObject({}, storyA);
        listenerB = NativeObject({}, storyB);
        listenerC = NativeObject({}, storyC);
    }
    AI_tdst_Instance *Registry() const { return AI_InstanceOf(registry); }
    static const AI_tdst_Model *ModelOf(OBJ_tdst_GameObject *object) { return AI_InstanceOf(object)->pst_Model; }
    static uint32_t BlockBytes(OBJ_tdst_GameObject *object) { return ModelOf(object)->pst_VarsDesc->ul_Size; }

    AI_tdst_Model *heroModel = nullptr, *enemyModel = nullptr;
    OBJ_tdst_GameObject *hero = nullptr, *enemy = nullptr, *secondEnemy = nullptr, *registry = nullptr;
    OBJ_tdst_GameObject *listenerA = nullptr, *listenerB = nullptr, *listenerC = nullptr;
};

TEST_F(ManyModels, eachObjectKeepsItsModelAndABlockOfItsOwn) {
    struct Case {
        const char *what;
        OBJ_tdst_GameObject *object;
        uint32_t bytes;
    } cases[] = {
        {"hero", hero, kHeroBytes},
        {"enemy", enemy, kEnemyBytes},
        {"second enemy", secondEnemy, kEnemyBytes},
        {"registry", registry, IOListManagerLayout::Words * 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BlockBytes(c.object), c.bytes) << c.what;
        for (const Case &other : cases)
            EXPECT_EQ(AI_EvalFunc_AIModelIs_C(c.object, ModelOf(other.object)), ModelOf(c.object) == ModelOf(other.object))
                << c.what << " is of " << other.what << "'s model";
    }
    EXPECT_EQ(AI_EvalFunc_AIModelIs_C(enemy, enemyModel), 1) << "two objects of one model";
    EXPECT_EQ(AI_EvalFunc_AIModelIs_C(hero, enemyModel), 0);

    // The hero's last word and an enemy's first are written in their own blocks only.
    reinterpret_cast<uint32_t *>(AI_InstanceOf(hero)->pc_VarsBuffer)[kHeroBytes / 4 - 1] = 0x4e524f;
    reinterpret_cast<uint32_t *>(AI_InstanceOf(enemy)->pc_VarsBuffer)[0] = 0x454e;
    EXPECT_EQ(reinterpret_cast<uint32_t *>(AI_InstanceOf(secondEnemy)->pc_VarsBuffer)[0], 0u);
    EXPECT_EQ(IO::ai_Type(Registry(), 0), 0);
    EXPECT_EQ(reinterpret_cast<uint32_t *>(Registry()->pc_VarsBuffer)[0], 100u)
        << "the layout model's block starts at its defaults: the type list's header word";
}

TEST_F(ManyModels, theListenerQueryAsksTheFirstModelEachListenerMatchesUntilAYes) {
    // Row 0 is level event 640005EB's query, which answers by its progress
    // bit 27; row 3 level event 8A00001C's query, which answers by its
    // progress bit 2.
    struct Case {
        const char *what;
        OBJ_tdst_GameObject *slots[IOListManager::C_MaxListeners];
        int32_t pendingA;      // listener A's progress word
        int32_t resumePending; // listener B's progress word
        int32_t want;
    } cases[] = {
        {"no listener", {nullptr, nullptr, nullptr}, 1 << 27, 4, 0},
        {"listeners of other models are skipped", {hero, enemy, nullptr}, 1 << 27, 4, 0},
        {"every story listener asked in slot order", {enemy, listenerB, listenerA}, 0, 0, 0},
        {"the first yes ends the walk", {enemy, listenerB, listenerA}, 1 << 27, 4, 1},
        {"another bit is no yes", {listenerB, listenerA, nullptr}, 1 << 26, 8, 0},
        {"a free slot between listeners", {listenerB, nullptr, listenerA}, 1 << 27, 0, 1},
    };
    for (const Case &c : cases) {
        for (int32_t s = 0; s < IOListManager::C_MaxListeners; ++s)
            IO::ao_Listener(Registry(), s) = c.slots[s] ? AIModel_Ref(c.slots[s]) : 0;
        reinterpret_cast<int32_t *>(AI_InstanceOf(listenerA)->pc_VarsBuffer)[LevelEvent_640005EBLayout::mi_Progress] =
            c.pendingA;
        reinterpret_cast<int32_t *>(AI_InstanceOf(listenerB)->pc_VarsBuffer)[4] = c.resumePending;
        int32_t out = -1;
        IOListManager::IOList_fni_AskListeners(registry, &out);
        EXPECT_EQ(out, c.want) << c.what;
    }
    // A model named by rows 2 and 4 answers through row 2 only: level event
    // 64000748's query, by its progress bit 21 (slot 12).
    IO::ao_Listener(Registry(), 0) = AIModel_Ref(listenerC);
    IO::ao_Listener(Registry(), 1) = IO::ao_Listener(Registry(), 2) = 0;
    int32_t *words = reinterpret_cast<int32_t *>(AI_InstanceOf(listenerC)->pc_VarsBuffer);
    // Row 4's query (level event 640014B4's) would answer 1 on its pending-resume bit 12.
    words[5] = 1 << 12;
    int32_t out = -1;
    IOListManager::IOList_fni_AskListeners(registry, &out);
    EXPECT_EQ(out, 0) << "row 2 said no; row 4 was not asked";
    words[12] = 1 << 21;
    IOListManager::IOList_fni_AskListeners(registry, &out);
    EXPECT_EQ(out, 1) << "row 2 says yes on its pending resume";
}

} // namespace
