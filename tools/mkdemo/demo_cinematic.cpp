/*
 * Writes a spot, a trigger and a scripted path, which find one another by key alone: the trigger's
 * variables name the path, and the path's object record names the track list that moves it. The
 * path and the trigger keep their files at fixed offsets from their object keys and share one
 * object writer. The spot needs only one integer and a single track, so the general script helpers
 * write it.
 */
#include "tools/mkdemo/demo_cinematic.h"

#include <utility>

#include "CineTriggerLayout.h"
#include "ScriptedPathLayout.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/companion/CineTrigger.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "tools/datakit/gao_writer.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint32_t kEvents = 0x2000000; // identity: the object plays a track list
constexpr int32_t kSkippable = 1;       // the path's replay mode whose start lets the player skip

// The instance key is taken as key + 1, so the model must have been added under that same number.
// An object given an eventsKey also needs kEvents in identity, as the path has; the trigger passes
// neither.
void AddObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, uint32_t identity,
               const MATH_tdst_Matrix &matrix, uint32_t eventsKey = datakit::kNoKey) {
    datakit::GaoObject gao;
    gao.name = name;
    gao.identity = kBaseRecord | kExtended | kScript | kMessages | identity;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.matrix = matrix;
    gao.instanceKey = key + 1;
    gao.eventsKey = eventsKey;
    archive.AddFile(key, datakit::WriteGao(gao));
}

// The type names a translation only; a caller that turns the matrix afterwards must add the
// rotation flag itself.
MATH_tdst_Matrix At(const MATH_tdst_Vector &at) {
    MATH_tdst_Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at, 1, 0};
    m.lType = MATH_Ci_Translation;
    return m;
}

void AddPath(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<ScriptedPathLayout, SlotsScriptedPath>(kScriptedPathLayoutRows);
    SetVar(vars, "mi_ReplayMode", {uint32_t(kSkippable)});
    AddTrackedModel(archive, kDemoCinePathKey + 1,
                    {ScriptedPath_C_InitKey, ScriptedPath_C_MessageTrackKey, ScriptedPath_C_PlayTrackKey,
                     ScriptedPath_C_StopKey, ScriptedPath_C_SaveKey, ScriptedPath_C_LoadKey,
                     ScriptedPath_C_ClearTrack2Key},
                    std::move(vars), {{0, ScriptedPath_C_InitKey}}, layout);
    // The offset + 4 is the first one free after the variables at + 3, giving 0x3E004024.
    const uint32_t list = kDemoCinePathKey + 4;
    // A single leg of 240 frames goes 12 along x, -2 along y and 4 up. It starts from the same
    // point as the object's matrix below, so the track begins where the object stands.
    archive.AddFile(list, ObjectPath(kDemoCinePathFrom, {{kDemoCineFrames, kDemoCinePathTo}}));
    // Looking from the path's start at the arena's centre, a little down.
    MATH_tdst_Matrix matrix = At(kDemoCinePathFrom);
    const MATH_tdst_Vector centre = kDemoArenaCenter, up{0.0f, 0.0f, 1.0f};
    // The aim is one unit above the centre: with the centre at height 0, z is 0 + 1 - 2 = -1,
    // hence the downward look. Only the direction matters, so the length is normalised away before
    // the matrix takes it.
    MATH_tdst_Vector sight{centre.x - kDemoCinePathFrom.x, centre.y - kDemoCinePathFrom.y,
                           centre.z + 1.0f - kDemoCinePathFrom.z};
    Vec3_Normalize(&sight, &sight);
    Matrix_SetSight(&matrix, &sight, &up);
    // The flag is added with |= so that the translation set by At stays declared beside the new
    // rotation.
    matrix.lType |= MATH_Ci_Rotation;
    AddObject(archive, kDemoCinePathKey, "Demo cinematic path", kEvents, matrix, list);
}

void AddTrigger(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<CineTriggerLayout, SlotsCineTrigger>(kCineTriggerLayoutRows);
    SetVar(vars, "mi_PlaysLeft", {1});
    // This is the path's object key, not its instance key + 1, and it goes in as an object
    // reference rather than a plain number.
    SetVarObject(vars, "mo_Target", kDemoCinePathKey);
    SetVar(vars, "mi_StartKey", {uint32_t(DEMO_C_CineStartCode)});
    SetVar(vars, "mi_EndKey", {uint32_t(DEMO_C_CineEndCode)});
    SetVar(vars, "mi_LockControls", {1});
    AddTrackedModel(archive, kDemoCineTriggerKey + 1,
                    {CineTrigger_C_InitKey, CineTrigger_C_MainKey, CineTrigger_C_RunKey,
                     CineTrigger_C_MessageTrackKey, CineTrigger_C_SaveKey, CineTrigger_C_LoadKey},
                    std::move(vars), {{0, CineTrigger_C_InitKey}}, layout);
    AddObject(archive, kDemoCineTriggerKey, "Demo cinematic trigger", 0, At(DEMO_C_CineSpotCenter));
}

} // namespace

std::vector<uint32_t> AddDemoCinematic(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddPath(archive, layout);
    AddTrigger(archive, layout);
    // The object key is defined as this instance key less one, so changing the instance key moves
    // both.
    AddTrackedModel(archive, DEMO_C_CineSpotInstanceKey, {DEMO_C_CineSpotTrackKey}, OneInt("reached"),
                    {{0, DEMO_C_CineSpotTrackKey}}, layout);
    AddScriptObject(archive, kDemoCineSpotKey, "Demo cinematic spot", DEMO_C_CineSpotInstanceKey);
    return {kDemoCineSpotKey, kDemoCineTriggerKey, kDemoCinePathKey};
}

} // namespace mkdemo
