/*
 * Keeps a group's objects on the points the camera sees, with three tracks: one counts the groups
 * and empties the tables, one drains messages and switches the run track on or off, and one
 * reworks the groups on each run. Two tables carry the state between runs: ai_ObjectPoint gives an
 * object's point and ai_PointObject a point's object, so object 2 on point 7 is stored as 7 in the
 * first and 2 in the second. Init must come before Run, because the free mark is -1 and 0 is a
 * valid index.
 */
#include "logic/objects/ViewSpawner.h"

#include <iterator>

#include "IO_ViewSpawnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsector.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace view_spawner {

using S = SlotsIO_ViewSpawner;

constexpr int32_t kGroups = 5, kObjects = 5, kPoints = 20, kRunTrack = 4;
constexpr int32_t kStart = 110, kStop = 111, kEvent = 2, kEventStart = 206, kEventStop = 207;
// The camera's view: a cone of cosine 0.7 to 100 m, measured flat.
constexpr float kViewCosine = 0.7f, kViewDistance = 100.0f;

enum { kKeyRun, kKeyCamera, kKeys };
// Rows follow the order of the enum above, since Function and Object look them up by row number.
RefCache<kKeys> g_viewRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', IO_ViewSpawner_C_RunKey}, {'(', AIModel_C_Key_Camera}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The flag is set with the track so that Messages can tell a start has already been made. The
// function comes from the cache, so callers refresh it first.
void StartRunning(AI_tdst_Instance *self) {
    S::mi_Running(self) = 1;
    AI_EvalFunc_AITrackChange_C(kRunTrack, g_viewRefs.Function(kKeyRun));
}

// The distance from the camera to the point when the camera sees it, else 0.
float InView(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *point) {
    // A missing camera or point counts as not seen. Without a camera, RunGroup therefore releases
    // the placed objects and places none.
    if (!camera || !point) return 0.0f;
    const MATH_tdst_Vector at = VectorOps::PositionOf(point);
    return AI_EvalFunc_OBJInSightCone_C(camera, &at, kViewCosine, kViewDistance, 1);
}

void PutOn(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *point) {
    const MATH_tdst_Vector at = VectorOps::PositionOf(point), sight = VectorOps::SightOf(point);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(object, &at);
    // Placed, not moved: the zone tests see no travel from where it stood.
    AI_EvalFunc_COLZoneOffsetSet_C(object, &at);
    AI_EvalFunc_OBJSightBankingSet_C(object, &sight, &up);
    // Undoes the disabling and hiding of a release, once the object already has its new place and
    // facing.
    AI_EvalFunc_OBJDisable_C(object, 0);
    AI_EvalFunc_OBJHiddenSet_C(object, 0);
}

void RunGroup(AI_tdst_Instance *self, OBJ_tdst_GameObject *camera, int32_t g) {
    const int32_t objects = S::ai_Objects(self, g), points = S::ai_Points(self, g);
    // Releases come before placements, so an object whose point has just left the view can take
    // another point in the same run.
    for (int32_t o = 0; o < objects; ++o) {
        const int32_t p = S::ai_ObjectPoint(self, o, g);
        if (p < 0 || InView(camera, AIModel_ResolveRef(S::ao_Point(self, p, g))) != 0.0f) continue;
        if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ao_Object(self, o, g))) {
            AI_EvalFunc_OBJDisable_C(object, 1);
            AI_EvalFunc_OBJHiddenSet_C(object, 1);
        }
        S::ai_ObjectPoint(self, o, g) = -1;
        S::ai_PointObject(self, p, g) = -1;
    }
    for (int32_t p = 0; p < points; ++p) {
        if (S::ai_PointObject(self, p, g) >= 0) continue;
        OBJ_tdst_GameObject *point = AIModel_ResolveRef(S::ao_Point(self, p, g));
        const float distance = InView(camera, point);
        if (distance == 0.0f) continue;
        int32_t chosen = -1;
        // Stops at the first object without a point; the search below for one to move runs only
        // when all are placed.
        for (int32_t o = 0; o < objects && chosen < 0; ++o)
            if (S::ai_ObjectPoint(self, o, g) < 0) chosen = o;
        if (chosen < 0) {
            // Starting from the free point's own distance means only an object standing strictly
            // farther is moved. With the free point at 30 and objects at 20, 45 and 60, the one at
            // 60 is taken; with the point at 70, none is and the point stays empty.
            float farthest = distance;
            for (int32_t o = 0; o < objects; ++o) {
                OBJ_tdst_GameObject *held = AIModel_ResolveRef(S::ao_Point(self, S::ai_ObjectPoint(self, o, g), g));
                const float d = held ? VectorOps::Distance(VectorOps::PositionOf(camera), VectorOps::PositionOf(held)) : 0.0f;
                if (d > farthest) {
                    farthest = d;
                    chosen = o;
                }
            }
            if (chosen < 0) continue;
            // The point given up becomes free at once; if its index is higher than p, this same
            // loop still comes to it.
            S::ai_PointObject(self, S::ai_ObjectPoint(self, chosen, g), g) = -1;
        }
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ao_Object(self, chosen, g));
        if (!object) continue;
        PutOn(object, point);
        S::ai_ObjectPoint(self, chosen, g) = p;
        S::ai_PointObject(self, p, g) = chosen;
    }
}

int Init() {
    g_viewRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Groups count from 0 up to the first whose object 0 is missing, so with groups 0, 1 and 3
    // filled the count is 2. Objects and points below are counted the same way, so a gap hides
    // what follows it.
    int32_t groups = 0;
    while (groups < kGroups && AIModel_ResolveRef(S::ao_Object(self, 0, groups))) ++groups;
    S::mi_Groups(self) = groups;
    for (int32_t g = 0; g < kGroups; ++g) {
        int32_t objects = 0, points = 0;
        while (g < groups && objects < kObjects && AIModel_ResolveRef(S::ao_Object(self, objects, g))) ++objects;
        while (g < groups && points < kPoints && AIModel_ResolveRef(S::ao_Point(self, points, g))) ++points;
        S::ai_Objects(self, g) = objects;
        S::ai_Points(self, g) = points;
        for (int32_t o = 0; o < kObjects; ++o) S::ai_ObjectPoint(self, o, g) = -1;
        for (int32_t p = 0; p < kPoints; ++p) S::ai_PointObject(self, p, g) = -1;
    }
    // Comes after the tables are emptied, so the run track starts with every object and point
    // free.
    if (S::mi_StartAtOnce(self)) StartRunning(self);
    return AIModel_C_TrackDone;
}

int Messages() {
    g_viewRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Ends because taking a message also removes it from the queue. Start and stop messages are
    // obeyed in the order they are taken.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        if (m.i_Id == kStart || (m.i_Id == kEvent && m.i_Int1 == kEventStart)) {
            if (!S::mi_Running(self)) StartRunning(self);
        } else if (m.i_Id == kStop || (m.i_Id == kEvent && m.i_Int1 == kEventStop)) {
            // The running flag goes with the track, so a later start runs again.
            S::mi_Running(self) = 0;
            // Stopping touches neither the objects nor the tables: what is placed stays placed,
            // and a later start carries on from there.
            AI_EvalFunc_AITrackClear_C(kRunTrack);
        }
    }
    return AIModel_C_TrackDone;
}

int Run() {
    g_viewRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *camera = g_viewRefs.Object(kKeyCamera);
    for (int32_t g = 0; g < S::mi_Groups(self); ++g) RunGroup(self, camera, g);
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_ViewSpawner_C_InitKey, ::IO_ViewSpawner_InitTrack},
    {IO_ViewSpawner_C_MessageKey, ::IO_ViewSpawner_MessageTrack},
    {IO_ViewSpawner_C_RunKey, ::IO_ViewSpawner_RunTrack},
};
// The last value is the layout's size in words.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace view_spawner

int IO_ViewSpawner_InitTrack() { return view_spawner::Init(); }
int IO_ViewSpawner_MessageTrack() { return view_spawner::Messages(); }
int IO_ViewSpawner_RunTrack() { return view_spawner::Run(); }
void IO_ViewSpawner_RegisterTracks() { AI_RegisterCompiledList(&view_spawner::g_list); }
