/*
 * Builds a small script world by hand so that tests can run node lists without loading game data.
 * A list is resolved and decoded into a function of the shared model, an instance is made to run
 * it, and Run or RunAsTrack sets the script globals before calling AI_RunFunction. The stack
 * readers then look at what the run left, counted down from the stack level. The fixture frees an
 * instance itself only while it is in LooseInstances; one given to an object goes with the world.
 * SetUp must come first, since the other methods rely on World and Model.
 */
#include "script_fixture.h"

#include <cstdlib>
#include <cstring>

#include "ai/AIdecode.h"
#include "ai/AItables.h"
#include "ai/AIrun.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/frame_time.h"
#include "engine/world.h"
#include "engine/world_change.h"

namespace {
// Takes the block from the engine's default allocator, because models and instances built from it
// are later handed to the engine's own free functions.
void *Zeroed(size_t size) {
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(size));
    std::memset(block, 0, size);
    return block;
}
// The function table of a model is allocated once at this size and does not grow. Run and
// RunAsTrack use one slot per call and Bodies one per body.
constexpr int kMaxFunctions = 512;
// Room for the descriptors of one model, so a test can declare at most 32 variables on it.
constexpr int kMaxVariables = 32;
} // namespace

// Replaces the ids of the list with table rows and returns a copy in engine memory. The size check
// is what allows the nodes to be copied as one block.
AI_tdst_Node *AI_Test_ResolveList(const datakit::NodeListBuilder &list) {
    static_assert(sizeof(datakit::StoredNode) == sizeof(AI_tdst_Node));
    std::vector<datakit::StoredNode> resolved = list.Resolved([](int id) { return AI_IdToRow(id); });
    void *nodes = Zeroed(resolved.size() * sizeof(AI_tdst_Node));
    std::memcpy(nodes, resolved.data(), resolved.size() * sizeof(AI_tdst_Node));
    return static_cast<AI_tdst_Node *>(nodes);
}

void AI_Test_ExpectVec(const MATH_tdst_Vector &got, const MATH_tdst_Vector &want, const std::string &what,
                       float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

void ScriptFixture::SetUp() {
    // The tables come first: resolving a list or declaring a variable looks ids up in them.
    AI_InitNodeTables();
    AI_ResetGlobals();
    AI_gul_UseCompiledFunctions = 1;
    FrameStep = 0.1f;
    // The script clock and its time pauses start clear.
    TIM_gf_ScriptTimeFactor = 1.0f;
    AI_gull_ClockOffset = 0;
    AI_gf_ClockOffset = 0.0f;
    AI_gi_TimePauseCount = 0;
    // All bits set and -1 mean that no pause is running, as 0 could be a real clock value.
    AI_gull_PausedAt = ~uint64_t(0);
    AI_gf_PausedAt = -1.0f;
    ENG_gst_AppLinks = {};
    // Points into the fixture itself, which is why TearDown clears the links.
    ENG_gst_AppLinks.pi_LoopRunning = &LoopRunning;
    WOR_InitModule();
    // The world needs its module initialised first, and ScriptObject and PlacedObject put their
    // objects into this world.
    World = WOR_World_Create("scripts", 8, true);
    Model = MakeModel(VarsSize);
}

// For tests that need a second model. The fixture keeps one use of it and gives that up in
// TearDown.
AI_tdst_Model *ScriptFixture::NewModel(uint32_t varsSize) {
    m_models.push_back(MakeModel(varsSize));
    return m_models.back();
}

// Makes an empty model with zeroed initial values and room for functions and variables. Variable,
// Function and ModelCallbacks fill it in later.
AI_tdst_Model *ScriptFixture::MakeModel(uint32_t varsSize) {
    auto *model = static_cast<AI_tdst_Model *>(Zeroed(sizeof(AI_tdst_Model)));
    model->ppst_Functions = static_cast<AI_tdst_Function **>(Zeroed(kMaxFunctions * sizeof(void *)));
    auto *desc = static_cast<AI_tdst_VarsDesc *>(Zeroed(sizeof(AI_tdst_VarsDesc)));
    desc->ul_Size = varsSize;
    desc->pc_InitValues = static_cast<uint8_t *>(Zeroed(varsSize));
    desc->pst_Descriptors = static_cast<AI_tdst_VarDescriptor *>(Zeroed(kMaxVariables * sizeof(AI_tdst_VarDescriptor)));
    model->pst_VarsDesc = desc;
    model->uw_UseCount = 1; // the fixture's own use
    return model;
}

void ScriptFixture::TearDown() {
    // If a test made one of the loose instances the world's own, it must leave the list here, or
    // it would be freed twice.
    std::erase(LooseInstances, WOR_gpst_WorldAIInstance); // the world module frees its own instance
    WOR_World_Destroy(World);
    WOR_CloseModule();
    // What remains belongs to no object. These go before the models they point at.
    for (AI_tdst_Instance *instance : LooseInstances) AI_FreeInstance(instance, 0);
    LooseInstances.clear(); // a test may set the fixture up again
    // Gives up the fixture's own use; the model is freed here if that was the last one.
    if (Model && --Model->uw_UseCount == 0) AI_FreeModel(Model, 0);
    for (AI_tdst_Model *model : m_models)
        if (--model->uw_UseCount == 0) AI_FreeModel(model, 0);
    m_models.clear();
    WOR_gpst_WorldAIInstance = nullptr;
    AI_gpst_MainActors[0] = AI_gpst_MainActors[1] = nullptr;
    // The table points into CalledFunctions, a member of the fixture, so it must not outlive it.
    AI_gpast_DynAIFunctionTT = nullptr;
    AI_gi_DynAIFunctionCount = 0;
    ENG_gst_AppLinks = {};
    AI_ResetGlobals();
}

// Always adds to the shared model, even when the function is meant for an instance of another one;
// the model then owns it.
AI_tdst_Function *ScriptFixture::Function(const datakit::NodeListBuilder &list) {
    auto *function = static_cast<AI_tdst_Function *>(Zeroed(sizeof(AI_tdst_Function)));
    function->pst_Nodes = AI_Test_ResolveList(list);
    AI_DecodeFunction(function); // as the loader does after resolving
    function->w_UseCount = 1;
    // Numbered by position so that identifiers differ within the model: the third function gets
    // 0xF0000002.
    function->ul_Identifier = 0xF0000000u + uint32_t(Model->l_NbFunctions);
    // Checked before the store, so the 513th function stops the test run instead of writing past
    // the table.
    if (Model->l_NbFunctions >= kMaxFunctions) std::abort(); // the fixture's model is full
    Model->ppst_Functions[Model->l_NbFunctions++] = function;
    return function;
}

// Wraps the nodes in the start and end nodes of a called function. The result is still unresolved
// and is meant for Bodies.
datakit::NodeListBuilder ScriptFixture::Body(const std::function<void(datakit::NodeListBuilder &)> &build) {
    datakit::NodeListBuilder body;
    body.BodyStart();
    build(body);
    body.BodyEnd();
    return body;
}

// Replaces the table of called functions, with body i at index i. The entries share the node lists
// of functions owned by the model, so the table frees nothing.
void ScriptFixture::Bodies(const std::vector<datakit::NodeListBuilder> &bodies) {
    CalledFunctions.assign(bodies.size(), AI_tdst_DynAIFunction{});
    for (size_t i = 0; i < bodies.size(); ++i) {
        CalledFunctions[i].ul_Index = uint32_t(i);
        CalledFunctions[i].pst_Nodes = Function(bodies[i])->pst_Nodes;
    }
    // Taken after the vector has its final size, since growing it would move the entries.
    AI_gpast_DynAIFunctionTT = CalledFunctions.data();
    AI_gi_DynAIFunctionCount = int32_t(CalledFunctions.size());
}

void ScriptFixture::Variable(uint32_t offset, int dims, uint32_t elements, int16_t typeId, uint16_t flags,
                             AI_tdst_Model *model) {
    AI_tdst_VarsDesc *desc = (model ? model : Model)->pst_VarsDesc;
    // The dimension count goes into the top two bits and the element count into the lower thirty:
    // one dimension of 12 elements gives 0x4000000C. The type id is stored as its table row.
    desc->pst_Descriptors[desc->ul_Count++] = {offset, uint32_t(dims) << 30 | elements, int16_t(AI_IdToRow(typeId)),
                                               flags};
}

// Makes an instance of the model, or of the shared one when none is given. Track functions are
// stored in the model's description, so a track not named here keeps the function set by an
// earlier call.
AI_tdst_Instance *ScriptFixture::Instance(std::vector<AI_tdst_Function *> tracks, AI_tdst_Model *model) {
    if (!model) model = Model;
    AI_tdst_VarsDesc *desc = model->pst_VarsDesc;
    for (size_t t = 0; t < tracks.size() && t < AI_C_NbTracks; ++t) {
        // Retained before the old one is released: if both are the same function, releasing first
        // could drop its last use.
        AI_RetainFunction(tracks[t]); // the description holds its track functions counted
        AI_ReleaseFunction(desc->apst_TrackFunctions[t]);
        desc->apst_TrackFunctions[t] = tracks[t];
    }
    auto *instance = static_cast<AI_tdst_Instance *>(Zeroed(sizeof(AI_tdst_Instance)));
    instance->pst_Model = model;
    model->uw_UseCount += 1;
    instance->pc_VarsBuffer = static_cast<uint8_t *>(Zeroed(desc->ul_Size));
    instance->pc_VarsBufferInit = static_cast<uint8_t *>(Zeroed(desc->ul_Size));
    std::memcpy(instance->pc_VarsBufferInit, desc->pc_InitValues, desc->ul_Size);
    // Runs once the model and both buffers are in place, as it sets the instance up from them.
    AI_ReinitInstance(instance, 1);
    // Stays the fixture's to free until ScriptObject gives it to an object.
    LooseInstances.push_back(instance);
    return instance;
}

// Creates an object that runs the instance and puts it into the world and its lists. The extra
// identity flags add to the three that a script object needs.
OBJ_tdst_GameObject *ScriptFixture::ScriptObject(AI_tdst_Instance *instance, uint32_t extraIdentity) {
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                        OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI |
                                                        extraIdentity);
    object->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    object->pst_Extended->pst_AI = instance;
    // The object now holds the instance, so TearDown must not free it a second time.
    std::erase(LooseInstances, instance);
    WOR_World_AddObject(World, object);
    WOR_AddObjectToLists(World, object);
    return object;
}

// Runs the list on a fresh instance, so variables start from their initial values each time. The
// current and called objects are not touched; a test that needs them sets them before.
AI_tdst_Node *ScriptFixture::Run(const datakit::NodeListBuilder &list) {
    AI_tdst_Function *function = Function(list);
    Current = Instance({function});
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = Current;
    AI_gi_CurrentTrackIndex = 0;
    AI_gi_StackLevel = 0;
    return AI_RunFunction(function, &Current->apst_TrackNode[0], 0, 0);
}

// Runs the list on a given instance and object, so variables keep what earlier runs left in them.
// The function is set on the instance alone and not in the model's description.
AI_tdst_Node *ScriptFixture::RunAsTrack(AI_tdst_Instance *instance, OBJ_tdst_GameObject *object,
                                        const datakit::NodeListBuilder &list) {
    AI_tdst_Function *function = Function(list);
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = instance;
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
    AI_gi_CurrentTrackIndex = 0;
    AI_gi_StackLevel = 0;
    instance->apst_TrackFunction[0] = function;
    instance->apst_TrackNode[0] = function->pst_Nodes;
    return AI_RunFunction(function, &instance->apst_TrackNode[0], 0, 0);
}

OBJ_tdst_GameObject *ScriptFixture::PlacedObject(uint32_t identity, const MATH_tdst_Vector &position) {
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(identity);
    // Identity first, as it would overwrite the position; the translation bit then tells the
    // matrix code that the position counts.
    Matrix_SetIdentity(&object->pst_Matrices[0]);
    object->pst_Matrices[0].T = position;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
    WOR_World_AddObject(World, object);
    WOR_AddObjectToLists(World, object);
    return object;
}

// AI_RunFunction puts the offset back to its base; the level tells what the list left.
static const uint8_t *CellAtDepth(int depth) {
    // Depth 1 is the top value: at level 3 it reads the cell at index 2.
    return reinterpret_cast<const uint8_t *>(AI_gast_StackCells) + (AI_gi_StackLevel - depth) * AI_C_StackCellSize;
}

// Copies the raw bytes without looking at the type; StackRow tells which type was pushed.
int32_t ScriptFixture::StackInt(int depth) const {
    int32_t v;
    std::memcpy(&v, CellAtDepth(depth), 4);
    return v;
}

float ScriptFixture::StackFloat(int depth) const {
    float v;
    std::memcpy(&v, CellAtDepth(depth), 4);
    return v;
}

MATH_tdst_Vector ScriptFixture::StackVector(int depth) const {
    MATH_tdst_Vector v;
    std::memcpy(&v, CellAtDepth(depth), sizeof v);
    return v;
}

int16_t ScriptFixture::StackRow(int depth) const { return AI_gast_StackTypes[AI_gi_StackLevel - depth].w_TypeRow; }

// Sets the callbacks of the shared model, with entry k serving kind k. Each function is retained,
// because the description holds its own use of it.
void ScriptFixture::ModelCallbacks(std::vector<AI_tdst_Function *> byKind) {
    AI_tdst_VarsDesc *desc = Model->pst_VarsDesc;
    desc->i_NbCallbacks = int32_t(byKind.size());
    desc->ppst_Callbacks = static_cast<AI_tdst_Function **>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(byKind.size() * sizeof(void *))));
    for (size_t k = 0; k < byKind.size(); ++k) {
        desc->ppst_Callbacks[k] = byKind[k];
        AI_RetainFunction(byKind[k]);
    }
}
