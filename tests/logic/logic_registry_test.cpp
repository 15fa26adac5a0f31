// The object registry's tables and search on a registry object of the test world.
#include "IOListManagerLayout.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "support/script_world.h"

namespace {

using Lists = SlotsIOListManager;
namespace IOLists = IOListManager;

// These tests drive the object registry's functions on one registry object and read the outcome
// straight from that object's script variables. SetUp makes the object after the base world
// exists, Placed supplies objects at known positions as reference words, and Self fetches the
// instance whose slots are checked. The tests cover the dense object list, the keyed table, the
// filtered search and the listener list. Each test starts from a fresh registry, but the steps
// inside a test build on one another, so their order matters.
class Registry : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        registry = ModelObject<SlotsIOListManager>(0xb60024a9);
    }
    AI_tdst_Instance *Self() const { return AI_InstanceOf(registry); }
    // The position goes directly into the absolute matrix, and the result is a reference word
    // because the registry's slots hold words, not pointers.
    uint32_t Placed(float x, float y, float z) {
        OBJ_tdst_GameObject *object = NativeObject({});
        OBJ_pst_GetAbsoluteMatrix(object)->T = {x, y, z};
        return AIModel_Ref(object);
    }
    OBJ_tdst_GameObject *registry = nullptr;
};

// After the first three calls the list is a/12, b/10, c/10, and the fourth call, a/11, changes
// nothing. Removing a moves c into slot 0 along with its type and zeroes slot 2, which leaves
// c/10, b/10. An index into the list is therefore not stable across a removal.
TEST_F(Registry, theListStaysDenseAndKeepsFirstTypes) {
    uint32_t a = Placed(0, 0, 0), b = Placed(1, 0, 0), c = Placed(2, 0, 0);
    IOLists::fn_RegisterObject(registry, 12, a);
    IOLists::fn_RegisterObject(registry, 10, b);
    IOLists::fn_RegisterObject(registry, 10, c);
    IOLists::fn_RegisterObject(registry, 11, a);
    EXPECT_EQ(Lists::mi_Count(Self()), 3);
    EXPECT_EQ(Lists::ai_Type(Self(), 0), 12) << "registering twice keeps the first type";
    int32_t type = -1;
    IOLists::IOList_fn_GetObjectType(registry, &type, b);
    EXPECT_EQ(type, 10);
    IOLists::fn_UnregisterObject(registry, 0, a);
    EXPECT_EQ(Lists::mi_Count(Self()), 2);
    EXPECT_EQ(Lists::ao_Object(Self(), 0), c) << "the last entry fills the hole";
    EXPECT_EQ(Lists::ai_Type(Self(), 0), 10);
    EXPECT_EQ(Lists::ao_Object(Self(), 2), 0u);
    EXPECT_EQ(Lists::ai_Type(Self(), 2), 0);
    // The trace text alone could be left from an earlier call, so the counter shows that this
    // second removal of a traced exactly once.
    uint32_t traces = AIModel_gul_TraceCount;
    IOLists::fn_UnregisterObject(registry, 0, a);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "AI Error: Object not found");
    EXPECT_EQ(Lists::mi_Count(Self()), 2);
    // The variable still holds 10 from the lookup of b, so a result of 0 shows that a miss writes
    // its output.
    IOLists::IOList_fn_GetObjectType(registry, &type, a);
    EXPECT_EQ(type, 0) << "an unlisted object has no type";
}

TEST_F(Registry, aFullListTracesAndStoresNothing) {
    Lists::mi_Count(Self()) = IOLists::C_MaxObjects;
    // The slots are filled by hand with distinct words, so a store into the last slot would show
    // up against the value kept in below.
    for (int n = 0; n < IOLists::C_MaxObjects; ++n) Lists::ao_Object(Self(), n) = 0x100 + n;
    const uint32_t below = Lists::ao_Object(Self(), IOLists::C_MaxObjects - 1);
    uint32_t extra = Placed(0, 0, 0);
    IOLists::fn_RegisterObject(registry, 10, extra);
    EXPECT_EQ(Lists::mi_Count(Self()), IOLists::C_MaxObjects);
    EXPECT_STREQ(AIModel_LastTrace(), "AI Error: IO Object Type Out of Bound");
    EXPECT_EQ(Lists::ao_Object(Self(), IOLists::C_MaxObjects - 1), below);
}

TEST_F(Registry, keyedTable) {
    uint32_t a = Placed(0, 0, 0), b = Placed(1, 0, 0), c = Placed(2, 0, 0);
    // This must come before the other settings, since the check relies on slot 0 still being
    // empty.
    IOLists::fn_SetKeyedValue(registry, a, -1);
    EXPECT_EQ(Lists::ao_KeyedObject(Self(), 0), 0u) << "key -1 stores nothing";
    IOLists::fn_SetKeyedValue(registry, a, 7);
    IOLists::fn_SetKeyedValue(registry, a, 8);
    // The table now holds a under 7 and b under 7. The attempt to put a under 8 as well was
    // ignored, because an object keeps its first key, while a key may be shared by several objects
    // and a lookup returns the earliest entry.
    IOLists::fn_SetKeyedValue(registry, b, 7);
    struct Case {
        int32_t key;
        uint32_t want;
    } cases[] = {{7, a}, {8, 0}, {9, 0}};
    for (const Case &k : cases) {
        // The preset of 99 tells an output written as 0 for an unknown key from one left
        // untouched.
        uint32_t out = 99;
        IOLists::fni_GetKeyedValue(registry, &out, k.key);
        EXPECT_EQ(out, k.want) << "key " << k.key;
    }
    IOLists::fn_ClearKeyedValue(registry, a);
    uint32_t out = 0;
    IOLists::fni_GetKeyedValue(registry, &out, 7);
    EXPECT_EQ(out, b) << "the later entry of the key is left";
    // An entry holding main-actor code 2 while that actor is absent is free.
    AI_gpst_MainActors[1] = nullptr;
    // Main-actor codes count from 1, so code 2 stands for index 1 of the array cleared above. The
    // entry's old key 5 does not protect it, and c takes slot 0.
    Lists::ao_KeyedObject(Self(), 0) = 2;
    Lists::ai_Key(Self(), 0) = 5;
    IOLists::fn_SetKeyedValue(registry, c, 6);
    EXPECT_EQ(Lists::ao_KeyedObject(Self(), 0), c);
}

// The thirty objects stand 4.5 to 33.5 units from the origin, the 31st at 0.5 and the one of type
// 12 at 0.1. With a limit of 100 the first thirty use up the candidates and slot 0 wins at 4.5.
// With a limit of 2 they are all dropped, so the 31st is considered and wins.
TEST_F(Registry, searchKeepsTheNearestOfTheFirstThirtyCandidates) {
    const MATH_tdst_Vector origin{0.5f, 0.5f, 0.0f}, ahead{1, 0, 0};
    for (int n = 0; n < 30; ++n) IOLists::fn_RegisterObject(registry, 10, Placed(5.0f + float(n), 0.5f, 0.0f));
    uint32_t nearest31st = Placed(1.0f, 0.5f, 0.0f);
    IOLists::fn_RegisterObject(registry, 10, nearest31st);
    IOLists::fn_RegisterObject(registry, 12, Placed(0.6f, 0.5f, 0.0f)); // another type
    uint32_t out = 0;
    IOLists::IOList_fn_FindObject(registry, &out, 38, 10, &origin, &ahead, 100.0f, 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(out, Lists::ao_Object(Self(), 0)) << "the 31st candidate does not compete";
    IOLists::IOList_fn_FindObject(registry, &out, 38, 10, &origin, &ahead, 2.0f, 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(out, nearest31st) << "objects dropped by the filters leave room for later ones";
    // The object of type 12 would fit within 0.4, so finding nothing also shows that the type
    // filter holds.
    IOLists::IOList_fn_FindObject(registry, &out, 38, 10, &origin, &ahead, 0.4f, 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(out, 0u) << "every candidate lies beyond the maximum length";
    IOLists::IOList_fn_FindObject(registry, &out, 38, 10, &origin, &ahead, 100.0f, 0.0f, 1.0f, 2.0f);
    EXPECT_EQ(out, 0u) << "all below the height band";
    const MATH_tdst_Vector behind{-1, 0, 0};
    IOLists::IOList_fn_FindObject(registry, &out, IOLists::C_Find_Sight, 10, &origin, &behind, 0.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(out, 0u) << "all behind the sight";
}

// A doubled registration must not deliver a message twice, hence the count of exactly 1. Reading
// the last message also takes it out, so the count of 0 after the removal shows that the second
// notification did not arrive.
TEST_F(Registry, notifiedMessagesReachExactlyTheListeners) {
    OBJ_tdst_GameObject *listener = NativeObject({});
    OBJ_tdst_GameObject *bystander = NativeObject({});
    IOLists::fn_AddListener(registry, AIModel_Ref(listener));
    IOLists::fn_AddListener(registry, AIModel_Ref(listener));
    EXPECT_EQ(Lists::ao_Listener(Self(), 1), 0u) << "a listener takes one slot";
    AI_tdst_Message message{};
    message.i_Id = 2;
    message.i_Int1 = 352;
    message.i_Int2 = 44;
    IOLists::fn_NotifyListeners(registry, &message);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(listener)->i_Int2, 44);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(bystander), 0);
    IOLists::fn_RemoveListener(registry, AIModel_Ref(listener));
    IOLists::fn_NotifyListeners(registry, &message);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 0);
    // With no listener left the question is still answered: the preset -1 becomes 0.
    int32_t yes = -1;
    IOLists::IOList_fni_AskListeners(registry, &yes);
    EXPECT_EQ(yes, 0);
}

} // namespace
