// ScriptWorld: the real script engine and one world in memory for the tests
// of compiled models. Objects carry instances whose tracks are native
// functions, of the fixture's model (a block of VarsSize bytes) or of models
// of their own, each with its own variable description and block size (a
// layout's model, a hero-sized one), so a test tells models apart as the
// game does (AI_EvalFunc_AIModelIs_C, model keys); a pass runs the world's script pass once with
// a fixed frame step on a clock of its own, scaled by the script time factor
// as the game's clock is, whose script time holds while a script time pause
// does (the engine's own counter); the global object table,
// messages, factory store, input masks, random generator and traces are the
// engine's own (the sticks and pad 1 are scripted through the input layer's
// test pads), so a
// test sees exactly what a model did; calls into stubbed procedures land in
// the stub table's recorders.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../ai/script_fixture.h"
#include "ai/AIinterp.h"
#include "ai/AIstruct.h"
#include "logic/shared/Slots.h"
#include "sdk/INOut/INOjoystick.h"
#include "tools/datakit/archive_writer.h"

struct GRP_tdst_Group;
struct ANI_tdst_Shape;

class ScriptWorld : public ScriptFixture {
protected:
    ScriptWorld() { VarsSize = 4096; }
    // A new world generation: every compiled function resolves its keys again.
    void SetUp() override;
    // Unbinds the well-known objects and clears the stub recorders.
    void TearDown() override;
    // An object of the layout's model (one per layout and test: a block of
    // the layout's words whose initial values are the layout defaults),
    // bound to its well-known key (0: none); identity adds records (anims,
    // dynamics, zones) to the object's.
    template <typename ModelSlots>
    OBJ_tdst_GameObject *ModelObject(uint32_t key, std::vector<AI_tdpfn_Native> tracks = {}, uint32_t identity = 0) {
        const AIModel_tdst_LayoutInfo layout = ModelSlots::Info();
        AI_tdst_Model *&model = m_layoutModels[layout.psz_Name];
        if (!model) {
            model = WordModel(layout.ul_Words * 4);
            AIModel_tdst_LooseBlock initial(model->pst_VarsDesc->pc_InitValues, layout.ul_Words * 4);
            ModelSlots::Defaults(&initial.st_Instance);
        }
        OBJ_tdst_GameObject *object = NativeObject(std::move(tracks), model, identity);
        if (key) BindKey(key, object);
        return object;
    }
    void BindKey(uint32_t key, OBJ_tdst_GameObject *object);
    // An object bound as the loader binds a loaded one (AI_BindInstance):
    // its model has a block of the given bytes and one function, the
    // compiled function of the key as the function loader loads it.
    OBJ_tdst_GameObject *BoundObject(uint32_t functionKey, uint32_t bytes);
    // A model of its own with a zeroed block of the given bytes, described as
    // integer words as the fixture's model is.
    AI_tdst_Model *WordModel(uint32_t bytes);
    // Binds a script model's archive key, as a loaded model would resolve
    // for the compiled functions that name it.
    void BindModel(uint32_t key, const AI_tdst_Model *model);
    // A function of the model (null: the fixture's) bound to the native body.
    AI_tdst_Function *NativeFunction(AI_tdpfn_Native native, AI_tdst_Model *model = nullptr);
    // A script object (message list on, and the identity's records) whose
    // instance, of the model (null: the fixture's), runs the native tracks.
    OBJ_tdst_GameObject *NativeObject(std::vector<AI_tdpfn_Native> tracks, AI_tdst_Model *model = nullptr,
                                      uint32_t identity = 0);
    // One script pass over the world.
    void Pass();
    // Advances the clock by RealStep times the script time factor (FrameStep,
    // what the scripts read as the frame's time, becomes that step), then one pass.
    void Frame();
    // A native function of the model bound to the archive key, as a loaded
    // script function would resolve.
    AI_tdst_Function *BindFunction(uint32_t key, AI_tdpfn_Native native);
    // Sends a message {id, int1, int2} to the object.
    void Inject(OBJ_tdst_GameObject *object, int32_t id, int32_t int1 = 0, int32_t int2 = 0);
    // The reading pad's stick (0 or 1) gives from now on, as the devices would.
    void SetStick(int pad, int stick, const MATH_tdst_Vector &reading);
    // Pad 1's button mask for the next pass; the previous one becomes the
    // earlier mask, as the input layer's frame update does for pad 0
    // (INO_ButtonMask, which tests set directly).
    void SetPad1Buttons(uint32_t mask);
    // Adds a map to an archive: the world worldKey, whose object list (key
    // worldKey + 1) holds objectKey, a plain object; mapKey is a world list
    // naming it, or the world itself when the keys are equal.
    static void AddMap(datakit::ArchiveWriter &writer, uint32_t mapKey, uint32_t worldKey, uint32_t objectKey);
    // Opens the archive from a temporary file with the key loader and a
    // SuperWorld (world 0 of the world table) whose lists load on the main
    // thread, as the game's first list does; TearDown closes them.
    void OpenArchive(const datakit::ArchiveWriter &writer);
    // Seeds the engine's random generator; every test starts from seed 1, as the game does.
    void Seed(uint32_t seed);
    // An event line of type 1 from a to b (world points) with the flags, on
    // a cob of an owner of its own; the line's value is 0. Line queries of the
    // current world meet it.
    OBJ_tdst_GameObject *EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b);
    // The same with the line's vector (what the line-vector read gives: it
    // points out of the face the line belongs to) and an owner of the model.
    OBJ_tdst_GameObject *EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                                   const MATH_tdst_Vector &vector, AI_tdst_Model *model = nullptr);
    // An upright line of the flags (a column 0x10, a ladder or pole 32, a
    // rope 64) of the height from the bottom point, its vector -y, on an
    // owner of its own (of the model).
    OBJ_tdst_GameObject *Upright(uint32_t flags, const MATH_tdst_Vector &bottom, float height,
                                 AI_tdst_Model *model = nullptr);

    float GameTime = 0.0f;          // seconds; the script clock reads it
    uint64_t GameMicroseconds = 0;  // the same in µs
    // Gives the animated object a skeleton of one bone per entry (its shape
    // channel), which the object's removal takes with it.
    void GiveSkeleton(OBJ_tdst_GameObject *object, const std::vector<int> &entries);

    float RealStep = 0.1f;          // seconds of real time a Frame covers
    INO_tdst_ScriptedPads Pads{};

private:
    std::filesystem::path m_archive; // empty while no archive is open
    std::map<std::string, AI_tdst_Model *> m_layoutModels; // by layout name, for this test
};
