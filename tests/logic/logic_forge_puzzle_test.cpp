// The forge puzzle's init and timed-pipes tracks on objects with real
// particle generators: the valves' settings, the flow's emitters, every
// network emitter suspended but position 1's, and the lit pipes switched
// off once, on the first pass strictly later than one second after the turn.
#include "ForgePuzzleLayout.h"
#include "ai/builtins/AIparticles.h"
#include "logic/objects/ForgePuzzle.h"
#include "logic/shared/AIModel.h"
#include "support/particle_holder.h"
#include "support/script_world.h"

namespace {

using F = SlotsForgePuzzle;

class ForgePuzzle : public ScriptWorld {
protected:
    OBJ_tdst_GameObject *Emitter() {
        OBJ_tdst_GameObject *emitter = NativeObject({});
        GiveParticleGenerator(emitter);
        return emitter;
    }
    static uint32_t Flags(uint32_t ref) { return AI_EvalFunc_GFXParticleFlagsGet_C(AIModel_ResolveRef(ref)); }
};

TEST_F(ForgePuzzle, theInitSetsTheValvesAndLightsOnlyTheFirstPosition) {
    OBJ_tdst_GameObject *forge = ModelObject<F>(0, {ForgePuzzle_InitTrack});
    AI_tdst_Instance *f = AI_InstanceOf(forge);
    const int words[] = {12, 13, 21, 64, 41, 0, 23, 62, 44, 65, 42, 55, 47, 63, 45, 53, 48};
    for (int w : words)
        reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[w] = AIModel_Ref(Emitter());
    Frame();
    EXPECT_EQ(F::mi_FlowPosition(f), 1);
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    const int32_t settings[] = {3, 3, 2, 2}, values[] = {2, 4, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(F::mi_ValveSetting(f, i), settings[i]);
        EXPECT_EQ(F::mi_PreviousSetting(f, i), settings[i]);
        EXPECT_EQ(F::mi_InitValues(f, i), values[i]);
    }
    const int positions[] = {12, 13, 41, 0, 44, 65, 47, 63, 48};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(F::mo_FlowEmitters(f, i), reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[positions[i]]) << i;
    for (int w : words) {
        const uint32_t flags = Flags(reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[w]);
        SCOPED_TRACE(w);
        if (w == 13) {
            EXPECT_EQ(flags & 0x40040, 0x40u) << "position 1 emits";
        } else {
            EXPECT_EQ(flags & 0x40000, 0x40000u) << "suspended";
        }
    }
}

TEST_F(ForgePuzzle, theTimedPipesGoOffOnceOnTheFirstPassStrictlyAfterOneSecond) {
    OBJ_tdst_GameObject *forge = ModelObject<F>(0, {ForgePuzzle_TimedPipesTrack});
    AI_tdst_Instance *f = AI_InstanceOf(forge);
    OBJ_tdst_GameObject *lit[3] = {Emitter(), Emitter(), Emitter()};
    OBJ_tdst_GameObject *beyond = Emitter();
    F::mo_TimedPipes(f, 0) = AIModel_Ref(lit[0]);
    F::mo_TimedPipes(f, 1) = AIModel_Ref(lit[1]);
    F::mo_TimedPipes(f, 2) = AIModel_Ref(lit[2]);
    F::mo_TimedPipes(f, 4) = AIModel_Ref(beyond); // past the list's end
    GameTime = 10.0f;
    F::mf_LastTurn(f) = 9.0f;
    Pass();
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(lit[0]) & 0x40000, 0u) << "exactly one second: not yet";
    EXPECT_NE(f->apst_TrackFunction[0], nullptr);
    GameTime = 10.01f;
    Pass();
    for (OBJ_tdst_GameObject *pipe : lit)
        EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(pipe) & 0x40000, 0x40000u);
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(beyond) & 0x40000, 0u) << "the list ends at the first 0";
    EXPECT_EQ(f->apst_TrackFunction[0], nullptr) << "the track removes itself";
}

} // namespace
