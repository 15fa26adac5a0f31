// Runnable scripts for the interpreter tests: node lists from the data kit's
// builder, resolved to table rows through the ID lookup; one model per test
// that owns every function made; instances on game objects of one world.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/AIinterp.h"
#include "ai/AIstruct.h"
#include "engine/frame_time.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/nodelist_builder.h"

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;

// Type IDs of typed constants and variables in the tests' node lists.
inline constexpr int16_t kInt = 33, kFloat = 34, kVector = 37, kFunction = 39, kObject = 40;

// The integer stored at a variable's first byte.
inline int32_t AI_Test_Word(const uint8_t *at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// A list that adds 1 to the integer variable at offset.
inline datakit::NodeListBuilder AI_Test_Count(int32_t offset) {
    datakit::NodeListBuilder list;
    list.Var(kInt, offset).Keyword(2203);
    return list;
}

// The builder's list with IDs turned into rows, in engine memory.
AI_tdst_Node *AI_Test_ResolveList(const datakit::NodeListBuilder &list);

// Each component of got within tolerance of want.
void AI_Test_ExpectVec(const MATH_tdst_Vector &got, const MATH_tdst_Vector &want, const std::string &what,
                       float tolerance = 1e-4f);

class ScriptFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A function of the test's model running the list.
    AI_tdst_Function *Function(const datakit::NodeListBuilder &list);
    // A called function's list: the body's start, what build adds, the body's end.
    static datakit::NodeListBuilder Body(const std::function<void(datakit::NodeListBuilder &)> &build);
    // Makes the bodies the called-function records 0, 1, ... run.
    void Bodies(const std::vector<datakit::NodeListBuilder> &bodies);
    // Declares a variable of the block of the model (null: the test's)
    // (offset, dimension words, elements, type ID).
    void Variable(uint32_t offset, int dims, uint32_t elements, int16_t typeId, uint16_t flags = 0,
                  AI_tdst_Model *model = nullptr);
    // A further model with a variable block of its own size, freed with the test's.
    AI_tdst_Model *NewModel(uint32_t varsSize);
    // Gives the model callback entries: the functions by kind.
    void ModelCallbacks(std::vector<AI_tdst_Function *> byKind);
    // An instance of the model (null: the test's) with the given track
    // functions (the model's description gets them).
    AI_tdst_Instance *Instance(std::vector<AI_tdst_Function *> tracks = {}, AI_tdst_Model *model = nullptr);
    // A script object of the world's active table holding the instance.
    OBJ_tdst_GameObject *ScriptObject(AI_tdst_Instance *instance, uint32_t extraIdentity = 0);
    // Runs the list once as track 0 of a fresh instance; its result.
    AI_tdst_Node *Run(const datakit::NodeListBuilder &list);
    // Runs the list as track 0 of the instance, with object as the current
    // and called object (null: none) and an empty value stack.
    AI_tdst_Node *RunAsTrack(AI_tdst_Instance *instance, OBJ_tdst_GameObject *object,
                             const datakit::NodeListBuilder &list);
    // An object of the world's lists, unturned, at the position.
    OBJ_tdst_GameObject *PlacedObject(uint32_t identity, const MATH_tdst_Vector &position);
    // The word of the value at depth (1 = top) of the value stack.
    int32_t StackInt(int depth = 1) const;
    float StackFloat(int depth = 1) const;
    int16_t StackRow(int depth = 1) const;
    MATH_tdst_Vector StackVector(int depth = 1) const;

    uint32_t VarsSize = 256;
    float &FrameStep = TIM_gf_FrameDelta;
    int32_t LoopRunning = 1;
    WOR_tdst_World *World = nullptr;
    AI_tdst_Model *Model = nullptr;
    AI_tdst_Instance *Current = nullptr; // the instance Run used
    std::vector<AI_tdst_Instance *> LooseInstances;
    std::vector<AI_tdst_DynAIFunction> CalledFunctions; // the records Bodies made

private:
    AI_tdst_Model *MakeModel(uint32_t varsSize);
    std::vector<AI_tdst_Model *> m_models; // the further models
};
