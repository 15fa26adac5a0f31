#include "support/script_world.h"


#include <cstring>

#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/ai_frame.h"
#include "ai/ai_messages.h"
#include "ai/ai_objects.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLstruct.h"
#include "engine/frame_time.h"
#include "engine/world_change.h"
#include "engine/WORld/WORworld.h"
#include "graphics/effects/effect.h"
#include "graphics/graphic_object.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "engine/WORld/WORsuperworld.h"
#include "sdk/MATHs/MATHrand.h"
#include "tests/engine/collision/col_event_lines.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/world_archive.h"

namespace {

// Blocks are described as integer words, as a loaded model describes its
// variables: an object reset puts every word back from the initial block.
constexpr int16_t kIntegerType = 33;

} // namespace

void ScriptWorld::SetUp() {
    ScriptFixture::SetUp();
    Variable(0, 0, VarsSize / 4, kIntegerType);
    ENG_gst_AppLinks.pf_GameTime = &GameTime;
    ENG_gst_AppLinks.pull_GameTime = &GameMicroseconds;
    ++ENG_gul_ReferenceGeneration;
    AIModel_ResetStubs();
    // The models' effects go into the fixture's world, their automatic keys counted from the first again.
    WOR_gpst_CurrentWorld = World;
    Effect_guw_NextAutoKey = Effect_C_FirstAutoKey;
    Effect_guw_NextHighKey = Effect_C_FirstHighKey;
    // Effects build in the kit's scratch geometry: its graphic-object rows must be filled.
    if (!GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Retain) GFX_InitTypeTable();
    // Saved records live in a key map whose nodes come from the engine's
    // allocator: each test starts and ends with none, so none outlives it.
    AI_Factory_ClearKeyMap(1);
    Pads = {};
    INO_gpst_ScriptedPads = &Pads;
    INO_ButtonMask = {0, 0};
    Seed(1);
    // The every-n-frames built-ins count on an 8-bit frame counter: each test starts its phases from frame 0,
    // whatever frames the tests before it ran.
    AI_guc_FrameCounter = 0;
}

void ScriptWorld::TearDown() {
    m_layoutModels.clear();
    AIModel_UnbindWellKnown();
    AIModel_ResetStubs();
    AI_Factory_ClearKeyMap(1);
    INO_gpst_ScriptedPads = nullptr;
    INO_ButtonMask = {0, 0};
    WOR_gpst_CurrentWorld = nullptr;
    ScriptFixture::TearDown(); // closes the SuperWorld before the archive
    if (m_archive.empty()) return;
    LOA_Close();
    bigtest::CloseTestArchive(m_archive);
    WOR_gb_GameMode = true;
    m_archive.clear();
}

void ScriptWorld::GiveSkeleton(OBJ_tdst_GameObject *object, const std::vector<int> &entries) {
    // As the world loader sets a skeleton up: the model group and the object's own group hold the same bones,
    // and the object holds one use of each group and of its shape. The object's removal gives them back and
    // removes the bones with the last use, so a copy made from the object keeps what it shares.
    auto *shape = static_cast<ANI_tdst_Shape *>(Mem_AllocZeroed(sizeof(ANI_tdst_Shape)));
    std::memset(shape->auc_TableA, 0xFF, sizeof shape->auc_TableA);
    shape->uw_NbEntries = uint16_t(entries.size());
    shape->uw_NbUsers = 1;
    GRP_tdst_Group *model = GRP_Create(), *bones = GRP_Create();
    for (size_t i = 0; i < entries.size(); ++i) {
        OBJ_tdst_GameObject *bone = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                     OBJ_C_IdentityFlag_Hierarchy,
                                                 {0.0f, 0.0f, 0.0f});
        bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
        GRP_AddObject(model, bone);
        GRP_AddObject(bones, bone);
        shape->auc_TableA[i] = uint8_t(entries[i]);
    }
    model->l_NbUsers = bones->l_NbUsers = 1;
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    anim->pst_SkeletonModel = model;
    anim->pst_Skeleton = bones;
    anim->pst_DefaultShape = anim->pst_CurrentShape = shape;
}

void ScriptWorld::AddMap(datakit::ArchiveWriter &writer, uint32_t mapKey, uint32_t worldKey, uint32_t objectKey) {
    std::vector<datakit::ArchiveWorldList> lists;
    if (mapKey != worldKey) lists.push_back({mapKey, {{worldKey, ".wow"}}});
    datakit::AddWorlds(writer, {{worldKey, {objectKey}}}, lists, false);
}

void ScriptWorld::OpenArchive(const datakit::ArchiveWriter &writer) {
    m_archive = bigtest::TestArchivePath();
    ASSERT_TRUE(writer.Write(m_archive.string()));
    BIG_Open(m_archive.c_str());
    LOA_Init();
    WOR_gb_GameMode = false;
    WOR_SetSuperWorld(WOR_CreateSuperWorld());
}

void ScriptWorld::BindKey(uint32_t key, OBJ_tdst_GameObject *object) {
    if (!AIModel_BindWellKnown(key, object)) ADD_FAILURE() << "no well-known row for key " << key;
}

AI_tdst_Model *ScriptWorld::WordModel(uint32_t bytes) {
    AI_tdst_Model *model = NewModel(bytes);
    Variable(0, 0, bytes / 4, kIntegerType, 0, model);
    return model;
}

OBJ_tdst_GameObject *ScriptWorld::BoundObject(uint32_t functionKey, uint32_t bytes) {
    AI_tdst_Model *model = WordModel(bytes);
    model->uc_Resolved = 1; // its one function is native: no node list to resolve
    AI_tdst_Function *function = NativeFunction(nullptr, model);
    function->pfn_Native = AI_FindCompiledFunction(functionKey, &function->ul_BlockWords);
    OBJ_tdst_GameObject *object = ScriptObject(Instance({}, model), OBJ_C_IdentityFlag_Msg);
    AI_BindInstance(object);
    AI_FreeUnboundInstances();
    return object;
}

void ScriptWorld::BindModel(uint32_t key, const AI_tdst_Model *model) {
    if (!AIModel_BindKey(key, Ref32::Of(model).ul_Word)) ADD_FAILURE() << "the key table is full";
}

AI_tdst_Function *ScriptWorld::NativeFunction(AI_tdpfn_Native native, AI_tdst_Model *model) {
    if (!model) model = Model;
    auto *function = static_cast<AI_tdst_Function *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(sizeof(AI_tdst_Function))));
    std::memset(function, 0, sizeof *function);
    function->pfn_Native = native;
    function->w_UseCount = 1;
    function->ul_Identifier = 0xE0000000u + uint32_t(model->l_NbFunctions);
    model->ppst_Functions[model->l_NbFunctions++] = function;
    return function;
}

OBJ_tdst_GameObject *ScriptWorld::NativeObject(std::vector<AI_tdpfn_Native> tracks, AI_tdst_Model *model,
                                               uint32_t identity) {
    std::vector<AI_tdst_Function *> functions;
    for (AI_tdpfn_Native native : tracks) functions.push_back(native ? NativeFunction(native, model) : nullptr);
    AI_tdst_Instance *instance = Instance({}, model);
    for (size_t t = 0; t < functions.size(); ++t) {
        instance->apst_TrackFunction[t] = functions[t];
        instance->apst_TrackNode[t] = AI_NativePosition();
    }
    return ScriptObject(instance, OBJ_C_IdentityFlag_Msg | identity);
}

void ScriptWorld::Pass() {
    AI_MainCall(World);
}

void ScriptWorld::Frame() {
    FrameStep = RealStep * TIM_gf_ScriptTimeFactor;
    GameTime += FrameStep;
    GameMicroseconds += uint64_t(double(FrameStep) * 1e6 + 0.5);
    Pass();
}

AI_tdst_Function *ScriptWorld::BindFunction(uint32_t key, AI_tdpfn_Native native) {
    AI_tdst_Function *function = NativeFunction(native);
    if (!AIModel_BindKey(key, Ref32::Of(function).ul_Word)) ADD_FAILURE() << "the key table is full";
    return function;
}

void ScriptWorld::Inject(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2) {
    AI_EvalFunc_MSGSendInts_C(object, id, int1, int2);
}

void ScriptWorld::SetStick(int pad, int stick, const MATH_tdst_Vector &reading) {
    float *v = Pads.af_Stick[pad][stick];
    v[0] = reading.x;
    v[1] = reading.y;
    v[2] = reading.z;
}

void ScriptWorld::SetPad1Buttons(uint32_t mask) { Pads.st_Pad1 = {mask, Pads.st_Pad1.current}; }

void ScriptWorld::Seed(uint32_t seed) { MATH_srand(seed); }

OBJ_tdst_GameObject *ScriptWorld::EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    OBJ_tdst_GameObject *o = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    const float box[6] = {-100, -100, -100, 100, 100, 100};
    std::memcpy(o->pst_BV, box, sizeof box);
    AddLineCobs(o, {{Line{a, b, flags, COL_C_EventLine}}});
    return o;
}

OBJ_tdst_GameObject *ScriptWorld::EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                                            const MATH_tdst_Vector &vector, AI_tdst_Model *model) {
    OBJ_tdst_GameObject *o = NativeObject({}, model, OBJ_C_IdentityFlag_ColMap);
    const float box[6] = {-100, -100, -100, 100, 100, 100};
    std::memcpy(o->pst_BV, box, sizeof box);
    AddLineCobs(o, {{Line{a, b, flags, COL_C_EventLine}}});
    COL_tdst_EventLine *line = COL_GetFirstCobEventLines(o)->dpst_Lines[0];
    line->st_Up = line->st_SavedUp = vector;
    return o;
}

OBJ_tdst_GameObject *ScriptWorld::Upright(uint32_t flags, const MATH_tdst_Vector &bottom, float height,
                                          AI_tdst_Model *model) {
    return EventLine(flags, bottom, {bottom.x, bottom.y, bottom.z + height}, {0.0f, -1.0f, 0.0f}, model);
}
