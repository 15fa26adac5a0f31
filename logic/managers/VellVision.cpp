/*
 * Drives a vision in two chained state machines on the object's main track. Spawners report their
 * progress by message; the message track folds the reports into one progress value, and each
 * threshold it passes spawns the next stage object. Once all six stages are out, the second
 * machine waits for the hero, takes him over, runs one set of scripted paths, plays a movie, opens
 * the save box, runs the other set and hands him back. Messages can also set the second machine's
 * state directly, so it does not always pass through every step. Started, complete, movie and
 * first-visit bits go into a saved record, which Init reads back before it starts anything.
 */
#include "logic/managers/VellVision.h"

#include <algorithm>
#include <iterator>

#include "VantorLayout.h"
#include "VellVisionLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/hero/VantorHealth.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

using S = SlotsVellVision;

// Row numbers into g_visionRefs, so their order must match its rows one for one. The stage
// templates come last to let SpawnInto add a stage number to kTemplate0: kTemplate0 is 10, and 10
// + 8 gives the 18 rows of the cache.
enum {
    kHero, kRegistry, kRewind, kGlobal, kMenus, kRearmSender, kPathModel, kMainTrack, kMessageTrack, kSound,
    kTemplate0, kVisionKeys = kTemplate0 + 8
};
RefCache<kVisionKeys> g_visionRefs({{{'(', AIModel_C_Key_Hero},
                                     {'(', AIModel_C_Key_IOListManager},
                                     {'(', AIModel_C_Key_RewindManager},
                                     {'(', AIModel_C_Key_Global},
                                     {'(', AIModel_C_Key_Interface},
                                     {'*', VellVision_C_RearmSenderModelKey},
                                     {'*', ScriptedPath_C_ModelKey},
                                     {'\'', VellVision_C_MainTrackKey},
                                     {'\'', VellVision_C_MessageTrackKey},
                                     {'/', VellVision_C_CompleteSound},
                                     {'(', VellVision_C_StageTemplates[0]},
                                     {'(', VellVision_C_StageTemplates[1]},
                                     {'(', VellVision_C_StageTemplates[2]},
                                     {'(', VellVision_C_StageTemplates[3]},
                                     {'(', VellVision_C_StageTemplates[4]},
                                     {'(', VellVision_C_StageTemplates[5]},
                                     {'(', VellVision_C_StageTemplates[6]},
                                     {'(', VellVision_C_StageTemplates[7]}}});

// The two counts bound every loop over the instance's spawner and path arrays. The message track
// runs on index 0 and the main track on index 2, and PutAway clears both by these numbers.
constexpr int32_t kSpawners = 3, kPaths = 4, kMainTrackIndex = 2, kMessageTrackIndex = 0;
// MessageTrack tells messages apart by id first and then by the first integer: 2 with 555 is a
// progress report, 7 with 1 asks for a save, and 7 with 2 or 3 adds or removes a blocker.
constexpr int32_t kEventId = 2, kProgressCode = 555, kNoticeId = 7, kSaveRequest = 1, kBlockerOn = 2, kBlockerOff = 3;
constexpr int32_t kStartId = 110, kMoveCode = 241, kMoveKind = 19, kListenerCode = 352, kHandBack = 3, kNone = -1;
constexpr int32_t kEffectsGroup = 2, kVoiceGroup = 1, kVisionMovie = 0, kDestroyedSelf = 6;
// The long hold keeps the fade up until the Save state restarts it with hold 0 and a fade-out of
// 0.1.
constexpr float kRewindSpent = 10.0f, kRewindGiven = 2.0f, kStage1Lift = 0.1501f, kExtraLift = 3.0f;
constexpr float kStage1Grow = 1.5f, kLongHold = 10000000.0f, kFadeOut = 0.1f;
constexpr int32_t kBlackFade = -1, kHeroUnavailable = 21, kType23Key = 0;
constexpr const char *kNotSaved = "SFX VellVision - Will NOT be saved";

float Now() { return AI_EvalFunc_TIMEGet_C(); }

OBJ_tdst_GameObject *ObjectOf(uint32_t ref) { return AIModel_ResolveRef(ref); }

// False for a null object and for a model that does not resolve, so a message without a sender
// matches no model.
bool IsModel(OBJ_tdst_GameObject *object, int row) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_visionRefs.Value(row));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

// An event of -1 means none is set, and nothing is sent; the start and end events of a vision may
// both be left that way.
void SendListeners(int32_t event) {
    if (event == kNone) return;
    AI_tdst_Message message{};
    message.i_Id = kEventId;
    message.i_Int1 = kListenerCode;
    message.i_Int2 = event;
    if (OBJ_tdst_GameObject *registry = g_visionRefs.Object(kRegistry)) IOListManager::fn_NotifyListeners(registry, &message);
}

// Runs on the vision's context: the main track on track 2, once.
void StartMain(AI_tdst_Instance *self) {
    // Guards against a second track change, which several callers could otherwise cause: Init,
    // LoadState and two kinds of message all come here. LoadState clears the flag first when it
    // needs the track set again.
    if (S::mi_Started(self)) return;
    S::mi_Started(self) = 1;
    AI_EvalFunc_AITrackChange_C(kMainTrackIndex, g_visionRefs.Function(kMainTrack));
}

// Makes the stage object of the template in the word when it is empty, at the position lifted by the height.
void SpawnInto(OBJ_tdst_GameObject *vision, uint32_t &word, int templateRow, const MATH_tdst_Vector *position,
               float lift) {
    // A word that still resolves means the stage exists, so repeated calls make no second copy.
    // When the duplication gives nothing, the word is left as it was.
    if (ObjectOf(word)) return;
    g_visionRefs.Refresh();
    const MATH_tdst_Vector at{position->x, position->y, position->z + lift};
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(g_visionRefs.Object(kTemplate0 + templateRow), &at, vision);
    if (!copy) return;
    AI_EvalFunc_OBJWorldReset_C(copy);
    word = AIModel_Ref(copy);
}

// The restart of the keyed screen fade (effect 1023).
void Fade(float hold, float fadeOut) { AI_EvalFunc_GFXEffect25Restart_C(kBlackFade, 0.0f, hold, fadeOut); }

// One step of each path of a set in order; true when every set path is done.
// The first set uses paths 0-3, only path 0 on a first visit with "one path
// first", paths 1-3 on later visits; the second set all four and resets
// each path before it starts.
bool RunPaths(OBJ_tdst_GameObject *vision, bool second) {
    // Each path goes through state 0 (note the time), 1 (wait for its delay), 2 (started, wait for
    // its end) and 3 (done). The states live in the instance, so each run picks up at the first
    // path that is not done. Paths at 3 fall through, which keeps the answer true until the states
    // are zeroed. A set with no paths is done at once.
    S::Procedure scope(vision);
    g_visionRefs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t first = 0, last = kPaths - 1;
    // With the one-path flag, the first visit runs index 0 alone and later visits run 1 to 3;
    // without it, all four run each time.
    if (!second && (S::mi_Flags(self) & VellVision_C_OnePathFirst)) {
        if (S::mi_Flags(self) & VellVision_C_FirstVisitDone)
            first = 1;
        else
            last = 0;
    }
    for (int32_t i = first; i <= last; ++i) {
        OBJ_tdst_GameObject *path = ObjectOf(second ? S::ao_PathsB(self, i) : S::ao_PathsA(self, i));
        if (!path) continue;
        // Only a trace: a path of another model is still started and asked below.
        if (!IsModel(path, kPathModel)) AIModel_Trace("AI Error: Object is NOT a scripted Path");
        int32_t &state = second ? S::ai_PathStatesB(self, i) : S::ai_PathStatesA(self, i);
        if (state == 0) {
            // Set A is not reset here because the HandBack state already does it at the end of a
            // visit.
            if (second) ScriptedPath_fn_Reset(path);
            // One start time serves all paths, since a path notes it only after those before it
            // are done. With a delay of 2 and a start at 10, message 110 goes out on the first run
            // at 12 or later. Both sets read the same delays.
            S::mf_PathStart(self) = Now();
            state = 1;
        }
        if (state == 1) {
            if (Now() - S::mf_PathStart(self) < S::af_PathDelays(self, i)) return false;
            AI_EvalFunc_MSGSendSimple_C(path, kStartId, 0);
            state = 2;
        }
        if (state == 2) {
            int32_t finished = 0;
            ScriptedPath_fn_GetFinished(path, &finished);
            // Returning here is what keeps the paths in sequence: the next one is not looked at
            // until this one reports its end.
            if (!finished) return false;
            state = 3;
        }
    }
    return true;
}

// The vision part, one step a run; false while it waits.
void VisionStep(OBJ_tdst_GameObject *vision, AI_tdst_Instance *self) {
    // A reference into the instance, so assigning to it is what carries the step over to the next
    // run. Except for the fall-through from 0 to Waiting, a run does at most one state.
    int32_t &state = S::mi_VisionState(self);
    OBJ_tdst_GameObject *actor = AI_EvalFunc_AIGlobalGet_C(0);
    switch (state) {
    case 0:
        S::mf_VisionStart(self) = Now();
        state = 3;
        [[fallthrough]];
    case 3:
        state = VellVision_C_Waiting;
        [[fallthrough]];
    case VellVision_C_Waiting: {
        int32_t inside = 0, hittable = 0;
        VellVision_fni_IsHeroInside(vision, &inside);
        OBJ_tdst_GameObject *hero = g_visionRefs.Object(kHero);
        // The fit check must come before the hero's slots are read; the condition below tests
        // known first for the same reason. A missing hero counts as unavailable, and the vision
        // goes on waiting.
        const bool known = hero && SlotsVantor::Fits(AI_InstanceOf(hero));
        if (known) Vantor_fn_bIsHittable(hero, &hittable);
        const bool unavailable = !known || SlotsVantor::mi_BhvClass(AI_InstanceOf(hero)) == kHeroUnavailable || !hittable;
        // Entry needs all three at once: no blockers, the hero inside, and a hero who can be
        // taken.
        if (S::mi_Blockers(self) > 0 || !inside || unavailable) return;
        const MATH_tdst_Vector at = VectorOps::PositionOf(vision), sight = VectorOps::SightOf(vision);
        if (actor) AI_EvalFunc_MSGSendFull_C(actor, kEventId, vision, vision, &at, &sight, 0.0f, 0.0f, kMoveCode, kMoveKind);
        SendListeners(S::mi_StartEvent(self));
        // Recording stays stopped for the whole visit; HandBack starts it again.
        AI_EvalFunc_RECStop_C();
        AI_EvalFunc_RECConsume_C(kRewindSpent);
        state = VellVision_C_Entered;
        return;
    }
    case VellVision_C_Entered: {
        // A blocker that arrives before the hero is ready sends the vision back to Waiting, where
        // the entry tests run afresh.
        if (S::mi_Blockers(self) > 0) {
            state = VellVision_C_Waiting;
            return;
        }
        int32_t ready = 0;
        // With no actor the flag stays 0, so the state does not advance.
        if (actor) Vantor_fn_GetReadyFlag(actor, &ready);
        if (!ready) return;
        // Paired with the resume at the end of the PathsA state.
        SNDITF_PauseGroup(kVoiceGroup);
        state = VellVision_C_PathsB;
        return;
    }
    case VellVision_C_PathsB: {
        int32_t done = 0;
        VellVision_fni_RunPathsB(vision, &done);
        if (!done) return;
        Fade(kLongHold, 0.0f);
        state = VellVision_C_Movie;
        return;
    }
    case VellVision_C_Movie: {
        int32_t notPlayed = 0;
        VellVision_fni_IsMovieNotPlayed(vision, &notPlayed);
        // PlayMovie sets the played mark that was just asked for, so later visits, and visits
        // after a load that restored the mark, skip the movie.
        if (notPlayed) VellVision_fn_PlayMovie(vision);
        // Needed besides the fade in PathsB, because MessageTrack can set the Movie state directly
        // and that earlier fade is then never started.
        Fade(kLongHold, 0.0f);
        VellVision_fn_RearmSector(vision);
        state = VellVision_C_AfterMovie;
        return;
    }
    case VellVision_C_AfterMovie: state = 12; return; // through 11
    case 12: state = VellVision_C_Save; return;
    case VellVision_C_Save: {
        int32_t idle = 0;
        if (OBJ_tdst_GameObject *global = g_visionRefs.Object(kGlobal)) Global::Global_fni_IsSlot140Negative(global, &idle);
        // Holds the vision, still faded, until the global object answers yes; without a global
        // object the answer stays 0 and the wait goes on.
        if (!idle) return;
        Fade(0.0f, kFadeOut);
        // The box opens before the PathsA and HandBack states have run, so FirstVisitDone may not
        // be set yet; SaveState allows for that.
        VellVision_fn_RequestSave(vision, 0);
        state = VellVision_C_PathsA;
        return;
    }
    case VellVision_C_PathsA: {
        int32_t done = 0;
        VellVision_fni_RunPathsA(vision, &done);
        if (!done) return;
        SNDITF_ResumeGroup(kVoiceGroup);
        state = VellVision_C_HandBack;
        return;
    }
    case VellVision_C_HandBack:
        AI_EvalFunc_RECStart_C();
        VCR_Manager_fn_SetNegativeTimeAvailable(g_visionRefs.Object(kRewind), kRewindGiven);
        if (actor) AI_EvalFunc_MSGSendSimple_C(actor, kNoticeId, kHandBack);
        SendListeners(S::mi_EndEvent(self));
        // Back to Waiting rather than to an end state, so the hero can enter again. This is why
        // the path states below are returned to 0.
        state = VellVision_C_Waiting;
        S::mi_ArmedForRelease(self) = 0;
        S::mi_Flags(self) |= VellVision_C_FirstVisitDone;
        for (int32_t i = 0; i < kPaths; ++i) {
            // Only the state is zeroed for set B, since RunPaths resets those paths itself when it
            // finds state 0. Set A gets both here.
            if (ObjectOf(S::ao_PathsB(self, i))) S::ai_PathStatesB(self, i) = 0;
            if (OBJ_tdst_GameObject *path = ObjectOf(S::ao_PathsA(self, i))) {
                S::ai_PathStatesA(self, i) = 0;
                ScriptedPath_fn_Reset(path);
            }
        }
        return;
    default: return;
    }
}

} // namespace

void VellVision_fn_AddSpawner(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    // Raises the number that AllSpawnersDone waits for and that GetAverageProgress divides by, so
    // spawners should be counted before their reports are judged.
    S::mi_ExpectedSpawners(Self()) += 1;
}

// Finds the spawner's entry, or claims a free one on its first report, so the index stays the same
// for all later reports. A negative result means that no entry was left, and the message track
// then drops the report.
void VellVision_fni_GetSpawnerIndex(OBJ_tdst_GameObject *vision, int32_t *out, OBJ_tdst_GameObject *spawner) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    auto entry = [self](int32_t j) -> uint32_t & { return S::ao_Spawners(self, j); };
    if (!spawner) AIModel_Trace("AI Error: invalid Spawner");
    *out = spawner ? AIModel_RefListFind(entry, kSpawners, AIModel_Ref(spawner)) : -1;
    if (*out >= 0) return;
    *out = AIModel_RefListFree(entry, kSpawners);
    if (*out >= 0 && spawner) entry(*out) = AIModel_Ref(spawner);
}

// Needs at least one registered spawner, all registered ones at 1.0, and enough of them. With 3
// expected and a single one registered at 1.0 the answer is still 0; with 5 expected, three
// finished ones are enough because the list holds no more.
void VellVision_fni_AllSpawnersDone(OBJ_tdst_GameObject *vision, int32_t *out) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    int32_t set = 0, done = 0;
    for (int32_t i = 0; i < kSpawners; ++i) {
        if (!ObjectOf(S::ao_Spawners(self, i))) continue;
        ++set;
        done += S::af_SpawnerProgress(self, i) >= 1.0f;
    }
    // All registered: as many entries as expected, or the three there are.
    const bool registered = set >= S::mi_ExpectedSpawners(self) || set == kSpawners;
    *out = set > 0 && done == set && registered;
}

// Divides by the expected count, not by the number registered, so silent spawners hold the average
// down: with 2 expected and one report of 0.5 the result is 0.25. An expected count of 0 gives 0
// instead of a division by zero.
void VellVision_fnf_GetAverageProgress(OBJ_tdst_GameObject *vision, float *out) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    float sum = 0.0f;
    for (int32_t i = 0; i < kSpawners; ++i)
        if (ObjectOf(S::ao_Spawners(self, i))) sum += S::af_SpawnerProgress(self, i);
    const int32_t expected = S::mi_ExpectedSpawners(self);
    *out = expected > 0 ? sum / float(expected) : 0.0f;
}

void VellVision_fn_SpawnStage1(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    // SpawnInto has the same test, but without this one a repeated call would restart the time
    // that AnimateStage1 measures from.
    if (ObjectOf(S::mo_Stage1(Self()))) return;
    SpawnInto(vision, S::mo_Stage1(Self()), 0, position, kStage1Lift);
    S::mf_Stage1Time(Self()) = Now();
}
void VellVision_fn_SpawnStage2(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    SpawnInto(vision, S::mo_Stage2(Self()), 1, position, 0.0f);
}
void VellVision_fn_SpawnStage3(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    SpawnInto(vision, S::mo_Stage3(Self()), 2, position, 0.0f);
}
void VellVision_fn_SpawnStage4(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    SpawnInto(vision, S::mo_Stage4(Self()), 3, position, 0.0f);
}
void VellVision_fn_SpawnStage5(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    SpawnInto(vision, S::mo_Stage5(Self()), 4, position, 0.0f);
}
void VellVision_fn_SpawnStage6(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position) {
    S::Procedure scope(vision);
    // Three objects make up this stage. Each has its own word, so one that already exists does not
    // stop the others from being made.
    SpawnInto(vision, S::mo_Stage6(Self()), 5, position, 0.0f);
    SpawnInto(vision, S::mo_Stage6ExtraA(Self()), 6, position, kExtraLift);
    SpawnInto(vision, S::mo_Stage6ExtraB(Self()), 7, position, 0.0f);
}

// Scales four parameters linearly from 0 to their full rate over 1.5 time units after the spawn.
// Halfway, at 0.75, x is 0.5 and parameter 10 gets about 2.94. Past the end nothing more is
// written, so the last values written stay.
void VellVision_fn_AnimateStage1(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *stage = ObjectOf(S::mo_Stage1(self));
    if (!stage) return;
    const float x = (Now() - S::mf_Stage1Time(self)) / kStage1Grow;
    if (x > 1.0f) return;
    const struct {
        int32_t number;
        float rate;
    } growth[] = {{10, 5.880313f}, {0, 2.822687f}, {3, 0.2f}, {4, 0.5f}};
    for (const auto &g : growth) AI_EvalFunc_MDFType23ParamSet_C(stage, kType23Key, g.number, g.rate * x);
}

void VellVision_fn_DestroyStages(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    uint32_t *words[] = {&S::mo_Stage1(self), &S::mo_Stage2(self), &S::mo_Stage3(self), &S::mo_Stage4(self),
                         &S::mo_Stage5(self), &S::mo_Stage6(self), &S::mo_Stage6ExtraA(self), &S::mo_Stage6ExtraB(self)};
    // Each word is cleared with its object: a word naming a destroyed object
    // would keep the stage from being made again.
    for (uint32_t *word : words) {
        OBJ_tdst_GameObject *stage = ObjectOf(*word);
        if (!stage) continue;
        *word = 0;
        // The word is cleared before the call, because on this result the function leaves at once
        // and touches no further word of the instance.
        if (OBJ_Destroy_C(stage) == kDestroyedSelf) return;
    }
}

void VellVision_fni_RunPathsA(OBJ_tdst_GameObject *vision, int32_t *out) { *out = RunPaths(vision, false); }
void VellVision_fni_RunPathsB(OBJ_tdst_GameObject *vision, int32_t *out) { *out = RunPaths(vision, true); }

// Two tests: the hero must collide with the vision, and his own code must then agree that he can
// enter. The output is zeroed first, so a missing hero or no contact reads as outside.
void VellVision_fni_IsHeroInside(OBJ_tdst_GameObject *vision, int32_t *out) {
    S::Procedure scope(vision);
    g_visionRefs.Refresh();
    *out = 0;
    OBJ_tdst_GameObject *hero = g_visionRefs.Object(kHero);
    if (!hero || !AI_EvalFunc_COLObjectsCollide_C(hero, vision)) return;
    Vantor_fn_bCanEnterVision(hero, out);
}

void VellVision_fn_PlayMovie(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    // Marked as played even when the tens digit is 0 and no movie starts. Otherwise the number is
    // built from both digits: tens 2 and units 3 play movie 23.
    S::mi_MoviePlayed(self) = 1;
    if (S::mi_VisionTens(self))
        AI_EvalFunc_VIDPlayNumbered_C(kVisionMovie, S::mi_VisionUnits(self) + 10 * S::mi_VisionTens(self), 1, 0);
}

void VellVision_fni_IsMovieNotPlayed(OBJ_tdst_GameObject *vision, int32_t *out) {
    S::Procedure scope(vision);
    *out = S::mi_MoviePlayed(Self()) == 0;
}

void VellVision_fn_RearmSector(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    if (OBJ_tdst_GameObject *sector = ObjectOf(S::mo_Sector(Self()))) Sector_fn_Rearm(sector);
}

void VellVision_fn_RequestSave(OBJ_tdst_GameObject *vision, int32_t request) {
    S::Procedure scope(vision);
    g_visionRefs.Refresh();
    // Only request 0 opens the box; any other value is ignored.
    if (request != 0) return;
    SaveGameMessageBox_fn_Open(g_visionRefs.Object(kMenus), S::mi_VisionTens(Self()), S::mi_VisionUnits(Self()));
}

void VellVision_fn_SaveState(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    uint32_t saved = 0;
    if (S::mi_Started(self)) saved |= VellVision_C_SavedStarted;
    // An exact comparison works here because completion stores the literal 1.0 instead of a
    // computed average.
    if (S::mf_Progress(self) == 1.0f) saved |= VellVision_C_SavedComplete;
    if (S::mi_MoviePlayed(self)) saved |= VellVision_C_SavedMovie;
    const int32_t flags = S::mi_Flags(self);
    // A save taken in the middle of a complete one-path visit already counts as the first visit,
    // although HandBack has not set the flag. After a load the vision then goes on with paths 1 to
    // 3.
    if (((flags & VellVision_C_OnePathFirst) && S::mf_Progress(self) == 1.0f &&
         S::mi_VisionState(self) != VellVision_C_Waiting) ||
        (flags & VellVision_C_FirstVisitDone))
        saved |= VellVision_C_SavedFirstVisit;
    IO_SaveState(S::mi_OwnerKey(self), kNotSaved, int32_t(saved));
}

void VellVision_fn_LoadState(OBJ_tdst_GameObject *vision) {
    S::Procedure scope(vision);
    AI_tdst_Instance *self = Self();
    const int32_t key = S::mi_OwnerKey(self);
    // Without a key, or without an integer in the record, the instance keeps the values it had.
    if (key == IO_C_OwnerKeyNotSet) return;
    const IO_tdst_SavedState record = IO_RestoreState(key, kNotSaved);
    if (!record.b_Integer) return;
    const uint32_t saved = uint32_t(record.i_Integer);
    if (saved & VellVision_C_SavedStarted) {
        S::mf_Progress(self) = 0.0f;
        // Cleared so that StartMain does not return early: the flag may already be set while the
        // track still has to be changed.
        S::mi_Started(self) = 0;
        StartMain(self);
    }
    // Must follow the started bit, which sets the progress to 0. With 1.0 restored, the first main
    // run passes all six thresholds and brings every stage out together.
    if (saved & VellVision_C_SavedComplete) {
        S::mf_Progress(self) = 1.0f;
        for (int32_t i = 0; i < kSpawners; ++i) S::af_SpawnerProgress(self, i) = 1.0f;
    }
    if (saved & VellVision_C_SavedMovie) S::mi_MoviePlayed(self) = 1;
    if (saved & VellVision_C_SavedFirstVisit) {
        S::mi_ArmedForRelease(self) = 0;
        // The saved bit can also come from a vision without the one-path flag; there it has no use
        // for choosing paths and is not restored.
        if (S::mi_Flags(self) & VellVision_C_OnePathFirst) S::mi_Flags(self) |= VellVision_C_FirstVisitDone;
    }
}

int VellVision_Init() {
    OBJ_tdst_GameObject *vision = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Must precede LoadState, which can call StartMain; that looks up the main track in the cache
    // without refreshing it.
    g_visionRefs.Refresh();
    VellVision_fn_LoadState(vision);
    AI_EvalFunc_AITrackChange_C(kMessageTrackIndex, g_visionRefs.Function(kMessageTrack));
    // After the load on purpose: if the record already started the vision, this call does nothing.
    if (S::mi_StartAtInit(self)) StartMain(self);
    return AIModel_C_TrackDone;
}

int VellVision_Reset() {
    OBJ_tdst_GameObject *vision = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(vision);
    AI_EvalFunc_OBJDisable_C(vision, 0);
    // Lets the next StartMain change the track again.
    S::mi_Started(self) = 0;
    for (int32_t i = 0; i < kPaths; ++i) S::ai_PathStatesA(self, i) = S::ai_PathStatesB(self, i) = 0;
    for (int32_t i = 0; i < kSpawners; ++i) {
        S::ao_Spawners(self, i) = 0;
        S::af_SpawnerProgress(self, i) = 0.0f;
    }
    // A vision that takes no reports counts as complete from the outset, so its stages come out as
    // soon as the main track runs.
    if (S::mi_TakesProgress(self) == 0) S::mf_Progress(self) = 1.0f;
    return AIModel_C_TrackDone;
}

int VellVision_MessageTrack() {
    OBJ_tdst_GameObject *vision = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_visionRefs.Refresh();
    // Works through everything queued in one run, which relies on each fetch taking its message
    // off the queue. The copy keeps the fields steady while the branches below call other code.
    while (AI_EvalFunc_MSGCount_C(vision) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(vision);
        OBJ_tdst_GameObject *sender = ObjectOf(message.st_Sender.ul_Word);
        if (message.i_Id == kStartId) {
            StartMain(self);
            // The sender's model decides where the second machine goes on: a rearm sender leads to
            // Save, past the movie, and a scripted path leads to Movie. The main track acts on
            // that state only once the stages are done.
            if (IsModel(sender, kRearmSender)) {
                VellVision_fn_RearmSector(vision);
                S::mi_VisionState(self) = VellVision_C_Save;
            } else if (IsModel(sender, kPathModel)) {
                S::mi_VisionState(self) = VellVision_C_Movie;
            }
        } else if (message.i_Id == kEventId && message.i_Int1 == kProgressCode) {
            StartMain(self);
            // After completion further reports are dropped, so the completed object is told just
            // once.
            if (!S::mi_TakesProgress(self) || S::mf_Progress(self) >= 1.0f) continue;
            int32_t i = -1;
            VellVision_fni_GetSpawnerIndex(vision, &i, sender);
            if (i < 0) continue;
            float &reported = S::af_SpawnerProgress(self, i);
            // Progress never falls back: a report of 0.3 after one of 0.5 leaves 0.5.
            reported = std::max(reported, message.f_Float1);
            int32_t done = 0;
            VellVision_fni_AllSpawnersDone(vision, &done);
            if (done) {
                if (OBJ_tdst_GameObject *told = ObjectOf(S::mo_Completed(self))) AI_EvalFunc_MSGSendSimple_C(told, kStartId, 0);
                S::mf_Progress(self) = 1.0f;
            } else {
                VellVision_fnf_GetAverageProgress(vision, &S::mf_Progress(self));
            }
        } else if (message.i_Id == kNoticeId && message.i_Int1 == kSaveRequest) {
            VellVision_fn_SaveState(vision);
        } else if (message.i_Id == kNoticeId && message.i_Int1 == kBlockerOn) {
            S::mi_Blockers(self) += 1;
        } else if (message.i_Id == kNoticeId && message.i_Int1 == kBlockerOff) {
            // Held at 0, so a surplus release cannot cancel a blocker that comes later.
            S::mi_Blockers(self) = std::max(S::mi_Blockers(self) - 1, 0);
            int32_t inside = 0;
            VellVision_fni_IsHeroInside(vision, &inside);
            // The last release with the hero inside goes straight to the movie, skipping the entry
            // and the set B paths. HandBack disarms this, so later releases leave the state alone.
            if (inside && S::mi_ArmedForRelease(self) && S::mi_Blockers(self) == 0)
                S::mi_VisionState(self) = VellVision_C_Movie;
        }
    }
    return AIModel_C_TrackDone;
}

namespace {

// The stage waits: the state that waits, the progress it waits for, the
// spawn, and the state after it. Each state before a wait moves to it.
struct StageStep {
    int32_t i_Before, i_Wait;
    float f_Threshold;
    void (*pfn_Spawn)(OBJ_tdst_GameObject *, const MATH_tdst_Vector *);
    int32_t i_After;
};
// Rows must stay in running order, each i_After equal to the next i_Before, because StageSteps
// walks the table once per run. The state numbers themselves do not rise steadily.
constexpr StageStep kStageSteps[] = {{0, 1, 0.15f, VellVision_fn_SpawnStage1, 20},
                                     {20, 21, 0.2f, VellVision_fn_SpawnStage2, 3},
                                     {3, 4, 0.4f, VellVision_fn_SpawnStage3, 6},
                                     {6, 7, 0.6f, VellVision_fn_SpawnStage4, 9},
                                     {9, 10, 0.8f, VellVision_fn_SpawnStage5, 12},
                                     {12, 13, 1.0f, VellVision_fn_SpawnStage6, 15}};
constexpr int32_t kLastSpawned = 15;

// Runs the stage states as far as the progress allows; true once all six are out.
bool StageSteps(OBJ_tdst_GameObject *vision, AI_tdst_Instance *self) {
    int32_t &state = S::mi_StageState(self);
    // One run can pass several rows. From state 0 with progress 0.5, stages 1 to 3 spawn and the
    // state stops at 7, waiting for 0.6; the next run skips the first three rows and resumes
    // there.
    for (const StageStep &step : kStageSteps) {
        if (state == step.i_Before) state = step.i_Wait;
        if (state != step.i_Wait) continue;
        if (S::mf_Progress(self) < step.f_Threshold) return false;
        const MATH_tdst_Vector at = VectorOps::PositionOf(vision);
        step.pfn_Spawn(vision, &at);
        if (step.i_After == kLastSpawned) AI_EvalFunc_SNDCall_C(vision, kEffectsGroup, g_visionRefs.Value(kSound));
        state = step.i_After;
    }
    if (state == kLastSpawned) state = VellVision_C_StagesDone;
    return state == VellVision_C_StagesDone;
}

} // namespace

int VellVision_MainTrack() {
    OBJ_tdst_GameObject *vision = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_visionRefs.Refresh();
    const bool stagesDone = StageSteps(vision, self);
    // Comes after StageSteps, so the run that spawns stage 1 also writes its first values.
    if (S::mi_StageState(self) > 1) VellVision_fn_AnimateStage1(vision); // stage 1 is out
    if (stagesDone) VisionStep(vision, self);
    return AIModel_C_TrackDone;
}

int VellVision_Save() {
    if (S::Fits(Self())) VellVision_fn_SaveState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int VellVision_PutAway() {
    OBJ_tdst_GameObject *vision = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    // The state is saved before the stages are destroyed and the tracks cleared.
    VellVision_fn_SaveState(vision);
    VellVision_fn_DestroyStages(vision);
    AI_EvalFunc_AITrackClear_C(kMessageTrackIndex);
    AI_EvalFunc_AITrackClear_C(kMainTrackIndex);
    return AIModel_C_TrackDone;
}

namespace {

// Ties each track key to its function. The message and main track keys are the same ones
// g_visionRefs looks up, so a track change in Init or StartMain depends on these rows being
// registered.
const AI_tdst_CompiledRow kVisionRows[] = {
    {VellVision_C_InitKey, VellVision_Init},          {VellVision_C_ResetKey, VellVision_Reset},
    {VellVision_C_MessageTrackKey, VellVision_MessageTrack}, {VellVision_C_MainTrackKey, VellVision_MainTrack},
    {VellVision_C_SaveKey, VellVision_Save},          {VellVision_C_PutAwayKey, VellVision_PutAway},
};
AI_tdst_CompiledList g_visionList{kVisionRows, int32_t(std::size(kVisionRows)), nullptr, S::Info().ul_Words};

} // namespace

// Hands over the address of the list, which therefore lives at namespace scope and not inside this
// function.
void VellVision_RegisterTracks() { AI_RegisterCompiledList(&g_visionList); }
