// ScriptWorld: the real script engine and one world in memory for the tests
// of compiled models. Objects carry instances of the fixture's model whose
// tracks are native functions; a pass runs the world's script pass once with
// a fixed frame step on a clock of its own, scaled by the script time factor
// as the game's clock is, whose script time holds while a script time pause
// does (the engine's own counter); the global object table,
// messages, factory store, input masks, random generator and traces are the
// engine's own (the sticks and pad 1 are scripted through the input layer's
// test pads), so a
// test sees exactly what a model did; calls into models and built-ins not
// built yet land in the stub table's recorders.
#pragma once

#include <filesystem>
#include <vector>

#include "../ai/script_fixture.h"
#include "ai/AIinterp.h"
#include "ai/AIstruct.h"
#include "sdk/INOut/INOjoystick.h"
#include "tools/datakit/archive_writer.h"

class ScriptWorld : public ScriptFixture {
protected:
    ScriptWorld() { VarsSize = 4096; }
    // A new world generation: every compiled function resolves its keys again.
    void SetUp() override;
    // Unbinds the well-known objects and clears the stub recorders.
    void TearDown() override;
    // An object of the model's layout-default block, bound to its well-known key (0: none).
    template <typename ModelSlots>
    OBJ_tdst_GameObject *ModelObject(uint32_t key, std::vector<AI_tdpfn_Native> tracks = {}) {
        OBJ_tdst_GameObject *object = NativeObject(std::move(tracks));
        ModelSlots::Defaults(AI_InstanceOf(object));
        if (key) BindKey(key, object);
        return object;
    }
    void BindKey(uint32_t key, OBJ_tdst_GameObject *object);
    // A function of the fixture's model bound to the native body.
    AI_tdst_Function *NativeFunction(AI_tdpfn_Native native);
    // A script object (message list on) whose instance runs the native tracks.
    OBJ_tdst_GameObject *NativeObject(std::vector<AI_tdpfn_Native> tracks);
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

    float GameTime = 0.0f;          // seconds; the script clock reads it
    uint64_t GameMicroseconds = 0;  // the same in µs
    float RealStep = 0.1f;          // seconds of real time a Frame covers
    INO_tdst_ScriptedPads Pads{};

private:
    std::filesystem::path m_archive; // empty while no archive is open
};
