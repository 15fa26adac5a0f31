/*
 * Runs AI built-ins on behalf of chosen game objects and checks the instances, the global actor
 * table and the stack afterwards. Objects with an AI instance act as callers and holders, while
 * plain objects without one cover the error paths. Each run makes one object both current and
 * called, since the built-ins take their subject from those globals and not from the node list.
 * Addresses travel through the lists as 32-bit words.
 */
#include <gtest/gtest.h>

#include "ai/AIerror.h"
#include "ai/AIrun.h"
#include "ai/ai.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;


// Node constants are 32 bits wide, so a pointer has to become a memory word before it can stand in
// a list.
int32_t Word(const void *address) { return int32_t(Mem_PtrToWord(address)); }

class InstanceBuiltIns : public ScriptFixture {
protected:
    // Runs the list with object as the current and called object.
    void RunOn(OBJ_tdst_GameObject *object, const NodeListBuilder &list) {
        // The stack level goes back to 0 before the run, so the depths read afterwards count only
        // this run's values. Object and instance are set as a pair, as a built-in may go through
        // either.
        AI_tdst_Function *function = Function(list);
        AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
        AI_gpst_CurrentInstance = AI_gpst_CalledInstance = AI_InstanceOf(object);
        AI_gi_StackLevel = 0;
        AI_tdst_Node *position = function->pst_Nodes;
        AI_RunFunction(function, &position, 0, 0);
    }
};

TEST_F(InstanceBuiltIns, callbacksFillFreedEntriesBeforeGrowing) {
    OBJ_tdst_GameObject *holder = ScriptObject(Instance());
    OBJ_tdst_GameObject *caller = ScriptObject(Instance());
    // The lists are empty because only the addresses of the functions matter here; none of them is
    // run.
    AI_tdst_Function *f[4] = {Function(NodeListBuilder()), Function(NodeListBuilder()), Function(NodeListBuilder()),
                              Function(NodeListBuilder())};
    // The object running the list becomes part of the entry, so an entry is the triple of caller,
    // kind and function.
    auto add = [&](AI_tdst_Function *function, int32_t kind) {
        RunOn(caller, NodeListBuilder().Constant(kObject, Word(holder)).Int(kind).Constant(kFunction, Word(function)).Call(6033));
    };
    add(f[0], 4);
    add(f[1], 4);
    add(f[2], 6);
    AI_tdst_Instance *instance = AI_InstanceOf(holder);
    ASSERT_EQ(instance->i_NbCallbacks, 3);
    // f[1] was registered with kind 4, so kind 5 matches no entry.
    RunOn(caller, NodeListBuilder().Constant(kObject, Word(holder)).Int(5).Constant(kFunction, Word(f[1])).Call(6034));
    EXPECT_EQ(instance->pst_Callbacks[1].pst_Function, f[1]) << "a triple never registered changes nothing";
    RunOn(caller, NodeListBuilder().Constant(kObject, Word(holder)).Int(4).Constant(kFunction, Word(f[1])).Call(6034));
    EXPECT_EQ(instance->pst_Callbacks[1].pst_Function, nullptr);
    add(f[3], 7);
    EXPECT_EQ(instance->i_NbCallbacks, 3) << "the freed second entry is reused";
    EXPECT_EQ(instance->pst_Callbacks[1].pst_Function, f[3]);
    EXPECT_EQ(instance->pst_Callbacks[1].i_Kind, 7);
    EXPECT_EQ(instance->pst_Callbacks[1].pst_Object, caller);
    add(f[0], 4);
    EXPECT_EQ(instance->i_NbCallbacks, 3) << "a triple registered already is held once";
    // Same caller and function as the first entry but another kind, so it is a new triple. No
    // entry is free by now, and it lands at index 3.
    add(f[0], 5);
    EXPECT_EQ(instance->i_NbCallbacks, 4) << "a full list grows by one";
    EXPECT_EQ(instance->pst_Callbacks[3].pst_Function, f[0]);
    EXPECT_EQ(instance->pst_Callbacks[3].i_Kind, 5);
    EXPECT_EQ(AI_gi_StackLevel, 0);

    uint32_t errors = AI_gul_ScriptErrorCount;
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    // A null function raises no script error, so the one error counted over both runs belongs to
    // the holder without an instance.
    add(nullptr, 1);
    RunOn(caller, NodeListBuilder().Constant(kObject, Word(plain)).Int(1).Constant(kFunction, Word(f[0])).Call(6033));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "a holder without instance";
    OBJ_GameObject_Remove(plain, 1);
}

TEST_F(InstanceBuiltIns, frameSpreadingFollowsTheObjectSerial) {
    OBJ_tdst_GameObject *a = ScriptObject(Instance());
    OBJ_tdst_GameObject *b = ScriptObject(Instance());
    EXPECT_EQ(b->ul_Serial, a->ul_Serial + 1) << "serials count creations";
    for (OBJ_tdst_GameObject *object : {a, b}) {
        int previous = -1;
        // Covers all 256 values of the byte counter. With serial 3 and counter 7 the phase is 10:
        // the tests for 2 and 5 answer 1, the one for 11 answers 0.
        for (int counter = 0; counter < 256; ++counter) {
            AI_guc_FrameCounter = uint8_t(counter);
            uint32_t phase = counter + object->ul_Serial;
            RunOn(object, NodeListBuilder().Call(6016).Call(6017).Call(6018));
            ASSERT_EQ(StackInt(3), int(phase % 2 == 0)) << counter;
            ASSERT_EQ(StackInt(2), int(phase % 5 == 0)) << counter;
            ASSERT_EQ(StackInt(1), int(phase % 11 == 0)) << counter;
            // The first pass has no earlier value to compare with; -1 marks that.
            if (previous >= 0) {
                ASSERT_NE(StackInt(3), previous) << "every other frame alternates";
            }
            previous = StackInt(3);
        }
    }
    EXPECT_EQ(AI_EvalFunc_AIEvery5Frames_C(nullptr), 0);
}

TEST_F(InstanceBuiltIns, globalTableSlotsAreWhatReferenceCodesName) {
    OBJ_tdst_GameObject *object = ScriptObject(Instance());
    // 6031 puts the running object into the slot named by its argument, and 6032 reads a slot
    // back.
    RunOn(object, NodeListBuilder().Int(1).Call(6031).Int(1).Call(6032).Int(0).Call(6032));
    EXPECT_EQ(AI_gpst_MainActors[1], object);
    EXPECT_EQ(StackInt(2), Word(object));
    EXPECT_EQ(StackInt(1), 0) << "an empty slot reads none";
    EXPECT_EQ(AI_ObjectFromWord(AI_C_Ref_MainActor1), object) << "code 2 names slot 1";
    uint32_t errors = AI_gul_ScriptErrorCount;
    // The table is indexed 0 and 1, so 2, -1 and 7 each raise one error and leave the slots alone.
    RunOn(object, NodeListBuilder().Int(2).Call(6031).Int(-1).Call(6032).Int(7).Call(6036));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 3);
    EXPECT_EQ(StackInt(), 0);
    EXPECT_EQ(AI_gpst_MainActors[0], nullptr);
    RunOn(object, NodeListBuilder().Int(1).Call(6036));
    EXPECT_EQ(AI_gpst_MainActors[1], nullptr);
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    // The slot is written directly because plain has no instance to run a script with. Without the
    // cleanup on removal the slot would keep a dangling pointer.
    AI_gpst_MainActors[0] = plain;
    OBJ_GameObject_Remove(plain, 1);
    EXPECT_EQ(AI_gpst_MainActors[0], nullptr) << "a removed object leaves the table";
}

TEST_F(InstanceBuiltIns, modelTestAndAIByte) {
    OBJ_tdst_GameObject *object = ScriptObject(Instance());
    // This object has the extended record but not the AI flag, so the model test finds no instance
    // and must answer 0.
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    RunOn(object, NodeListBuilder().Constant(43, Word(Model)).Call(6028).Call(6029).Int(0x1FE).Call(6030).Call(6029));
    EXPECT_EQ(StackInt(3), 1);
    EXPECT_EQ(StackInt(2), 127) << "a new extended record's AI byte";
    EXPECT_EQ(StackInt(1), 0xFE) << "the low byte is stored";
    RunOn(plain, NodeListBuilder().Constant(43, Word(Model)).Call(6028));
    EXPECT_EQ(StackInt(), 0) << "an object without AI";
    OBJ_GameObject_Remove(plain, 1);
}

} // namespace
