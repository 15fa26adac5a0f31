// ScriptWorld: the real script engine and one world in memory for the tests
// of compiled models. Objects carry instances of the fixture's model whose
// tracks are native functions; a pass runs the world's script pass once with
// a fixed frame step on a clock of its own; the global object table,
// messages, factory store, input masks and traces are the engine's own, so a
// test sees exactly what a model did; calls into models and built-ins not
// built yet land in the stub table's recorders.
#pragma once

#include <vector>

#include "../ai/script_fixture.h"
#include "ai/AIinterp.h"
#include "ai/AIstruct.h"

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
    // Advances the fixed-step clock by FrameStep, then one pass.
    void Frame();
    // A native function of the model bound to the archive key, as a loaded
    // script function would resolve.
    AI_tdst_Function *BindFunction(uint32_t key, AI_tdpfn_Native native);

    float GameTime = 0.0f; // seconds; the script clock reads it
    // Sends a message {id, int1, int2} to the object.
    void Inject(OBJ_tdst_GameObject *object, int32_t id, int32_t int1 = 0, int32_t int2 = 0);
};
