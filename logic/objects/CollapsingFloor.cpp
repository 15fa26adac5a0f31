/*
 * Runs a floor of up to 25 groups of up to 10 pieces that shake, fall and land once someone steps
 * on them or message 110 arrives. Initialisation measures the groups and finds where the pieces
 * will land, then loads the saved state, which needs those places. The group track moves each
 * group from armed to done through a state word in the instance's slots; the message track can
 * trigger the armed groups and start it. The save keeps one bit per group, and the resync track
 * brings object flags, visibility and loop sounds back in line with the state words.
 */
#include "logic/objects/CollapsingFloor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CollapsingFloorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace {

using CF = SlotsCollapsingFloor;

// The values index g_floorRefs, so they must keep the order of its list. The shake and fall
// entries are read as plain references, to fill particle slots that the level left empty.
enum { kFloorRelay, kFloorShake, kFloorFall, kFloorMessageRow, kFloorGroupRow, kFloorKeys };
RefCache<kFloorKeys> g_floorRefs({{{'(', AIModel_C_Key_FeedbackRelay},
                                   {'(', 0x25000443},
                                   {'(', 0x0800148b},
                                   {'\'', CollapsingFloor_C_MessageKey},
                                   {'\'', CollapsingFloor_C_GroupKey}}});

constexpr const char *kFloorKeyNotSet = "The owner key is not set for this object [CollapsingFloor]";
constexpr int32_t kFloorGroups = 25, kFloorPieces = 10, kFloorGroupTrack = 2;
// Each state is a single bit and later states have higher values, so the code can test a state
// with & and also compare with < and >. The loop mark lies in the kept bits, outside the state.
constexpr int32_t kArmed = 1, kTriggered = 2, kShaking = 4, kFallStarts = 8, kFalling = 16, kLanded = 32,
                  kFinishing = 64, kDone = 128, kStateBits = 0x3FF, kKeptBits = 0xE000, kLoopOn = 0x2000;
constexpr int32_t kFloorCode = 700, kFloorFlag8 = 8, kFloorPieceFlags = 0x21;
constexpr float kBoxScale = 1.03f;

OBJ_tdst_GameObject *FloorMe() { return AI_gpst_CurrentGameObject; }
float FloorNow() { return AI_EvalFunc_TIMEGet_C(); }
// The slot takes the piece before the group, while this helper takes the group first. The result
// may be null, which the callers check.
OBJ_tdst_GameObject *Piece(int32_t group, int32_t piece) {
    return AIModel_ResolveRef(CF::mo_Pieces(Self(), piece, group));
}
// The clamp keeps loops over the pieces within the ten slots, whatever the count slot holds.
int32_t Pieces(int32_t group) { return std::clamp(CF::mi_PieceCount(Self(), group), 0, kFloorPieces); }
// Without the mask a shaking group with its loop on would read 0x2004 and compare as later than
// done.
int32_t GroupState(int32_t group) { return CF::mi_GroupState(Self(), group) & kStateBits; }
// Replaces the state and leaves the loop mark: 0x2004 with a new state of 8 becomes 0x2008. The
// state passed in must hold no bits outside the low ten, as it is simply merged in.
void SetGroupState(int32_t group, int32_t state) {
    int32_t &word = CF::mi_GroupState(Self(), group);
    word = (word & kKeptBits) | state;
}

MATH_tdst_Vector FloorPos(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(object, &at);
    return at;
}

// Plays from the group's first piece. A sound of 0 means none.
void FloorSound(int32_t sound, int32_t soundGroup, int32_t group) {
    if (!sound) return;
    if (OBJ_tdst_GameObject *first = Piece(group, 0)) AI_EvalFunc_SNDCall_C(first, soundGroup, uint32_t(sound));
}

// An instance of the particles at each piece of the group, the three parameter vectors as its axes.
template <typename Params> void FloorParticles(uint32_t particles, Params params, int32_t group) {
    OBJ_tdst_GameObject *generator = AIModel_ResolveRef(particles);
    if (!generator) return;
    AI_tdst_Instance *self = Self();
    for (int32_t j = 0; j < Pieces(group); ++j)
        if (OBJ_tdst_GameObject *piece = Piece(group, j)) {
            const MATH_tdst_Vector at = FloorPos(piece);
            AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &params(self, 0), &params(self, 1), &params(self, 2),
                                                 nullptr);
        }
}

// The bounds are relative to the piece, so its position is added. They are enlarged by 3 percent
// about that position, so someone standing on the surface still counts as inside: with the piece
// at z 5 and an upper bound of 1, the box ends at 6.03.
bool InPieceBox(OBJ_tdst_GameObject *piece, const MATH_tdst_Vector &point) {
    MATH_tdst_Vector lo{}, hi{};
    AI_EvalFunc_COLBVMinGet_C(piece, &lo);
    AI_EvalFunc_COLBVMaxGet_C(piece, &hi);
    const MATH_tdst_Vector at = FloorPos(piece);
    const MATH_tdst_Vector a{at.x + lo.x * kBoxScale, at.y + lo.y * kBoxScale, at.z + lo.z * kBoxScale};
    const MATH_tdst_Vector b{at.x + hi.x * kBoxScale, at.y + hi.y * kBoxScale, at.z + hi.z * kBoxScale};
    return AI_EvalFunc_MATHPointInBox_C(&a, &b, &point) != 0;
}

void HidePiece(OBJ_tdst_GameObject *piece) {
    AI_EvalFunc_OBJHiddenSet_C(piece, 1);
    AI_EvalFunc_COLInstanceFlags_C(piece, 0, -1);
}

// Uses the group's bounds, so it must not run before InitGroup has gathered them. Without a grid,
// or with marking switched off, it does nothing.
void GridMark(int32_t group, int32_t amount) {
    if (!CF::mi_GridMarking(Self()) || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    AI_EvalFunc_GRIDRectAdd_C(&CF::mv_GroupBounds(Self(), 0, group), &CF::mv_GroupBounds(Self(), 1, group), amount);
}

void InitGroup(int32_t i) {
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector &lo = CF::mv_GroupBounds(self, 0, i), &hi = CF::mv_GroupBounds(self, 1, i);
    // Starting from these extremes, the first piece replaces both corners whatever its position.
    lo = {9999999.0f, 9999999.0f, 9999999.0f};
    hi = {-9999999.0f, -9999999.0f, -9999999.0f};
    CF::mi_PieceCount(self, i) = 0;
    CF::mi_LoopHeard(self, i) = 0;
    static constexpr float kModeFactor[] = {-10.0f, -40.0f, -80.0f};
    // An unknown mode is brought to the nearest of the three, which keeps the table index in
    // range.
    const int32_t mode = std::clamp(CF::mi_FallMode(self), 0, 2);
    for (int32_t j = 0; j < kFloorPieces; ++j) {
        OBJ_tdst_GameObject *piece = Piece(i, j);
        // The first empty slot ends the group: with slots 0, 1 and 3 filled, the count is 2 and
        // the last piece is ignored.
        if (!piece) break;
        if (!AI_EvalFunc_OBJIdentityFlagsTest_C(piece, 0x100)) AIModel_Trace("CollapsingFloor : a piece has no collision");
        AI_EvalFunc_OBJFlagsSetMask_C(piece, kFloorPieceFlags, 0);
        ++CF::mi_PieceCount(self, i);
        CF::mf_GroupTime(self, i) = 0.0f;
        const MATH_tdst_Vector at = FloorPos(piece);
        // The fall takes its speed from the distance between this and the current position, so
        // equal values mean a start from rest.
        CF::mv_PrevPosition(self, j, i) = at;
        MATH_tdst_Vector bvLo{}, bvHi{};
        AI_EvalFunc_COLBVMinGet_C(piece, &bvLo);
        AI_EvalFunc_COLBVMaxGet_C(piece, &bvHi);
        lo = {std::min(lo.x, at.x + bvLo.x), std::min(lo.y, at.y + bvLo.y), std::min(lo.z, at.z + bvLo.z) * 0.99f};
        hi = {std::max(hi.x, at.x + bvHi.x), std::max(hi.y, at.y + bvHi.y), std::max(hi.z, at.z + bvHi.z) * 1.01f};
        // The factors are negative, so a positive gravity pulls down: gravity 1 in mode 1 gives
        // -40.
        CF::mf_FallAccel(self, j, i) = CF::mf_FallGravity(self) * kModeFactor[mode];
        if (CF::mf_SpinSpeed(self, j, i) > 0.0f) {
            if (!AI_EvalFunc_OBJIdentityFlagsTest_C(piece, 0x200)) AIModel_Trace("CollapsingFloor : a spinning piece cannot turn");
            MATH_tdst_Vector axis{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f),
                                  AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f)};
            // With an axis of length 1, the spin speed alone decides how far a piece turns.
            AI_EvalFunc_MATHVecNormalize_C(&axis, &axis);
            CF::mv_SpinAxis(self, j, i) = axis;
        }
        // Looks for the place where the piece will land. It is found now, while the piece is at
        // its starting position, because the fall and the load both depend on it.
        const MATH_tdst_Vector from{at.x, at.y, at.z + CF::mf_RayStart(self)}, reach{0.0f, 0.0f, -CF::mf_RayLength(self)};
        if (AI_EvalFunc_COLRayCast_C(piece, &from, &reach, -1, 0, 0, 1)) {
            AI_EvalFunc_COLRayHitNormalGet_C(piece, &CF::mv_LandNormal(self, j, i));
            AI_EvalFunc_COLRayHitPointGet_C(piece, &CF::mv_LandPosition(self, j, i));
        } else {
            // With nothing hit, the piece falls 128 below its position, so one at z 10 ends at
            // -118.
            CF::mv_LandPosition(self, j, i) = {at.x, at.y, at.z - 128.0f};
        }
        // Flag 8 is off until the group falls; the group track sets it then and clears it on
        // landing.
        AI_EvalFunc_OBJFlagsSetMask_C(piece, 0, kFloorFlag8);
    }
    if (CF::mi_PieceCount(self, i) == 0) return;
    // The other methods go through groups 0 to count - 1, so the filled groups must come first,
    // without an empty one between them.
    ++CF::mi_GroupCount(self);
    CF::mf_GroupTime(self, i) = 0.0f;
    // A random offset is stored as it is, triggered or armed: the trigger adds the time to it.
    if (CF::mi_RandomDelays(self)) CF::mf_GroupTime(self, i) = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    SetGroupState(i, CF::mi_StartTriggered(self) ? kTriggered : kArmed);
    GridMark(i, 134);
}

} // namespace

void CollapsingFloor_fn_SaveState(OBJ_tdst_GameObject *floor) {
    CF::Procedure scope(floor);
    AI_tdst_Instance *self = Self();
    const int32_t count = std::clamp(CF::mi_GroupCount(self), 0, kFloorGroups);
    int32_t bits = 0;
    for (int32_t i = 0; i < count; ++i)
        if (GroupState(i) > kArmed) bits |= 1 << (count - 1 - i);
    IO_SaveState(CF::mi_OwnerKey(self), kFloorKeyNotSet, bits);
}

void CollapsingFloor_fn_LoadState(OBJ_tdst_GameObject *floor) {
    CF::Procedure scope(floor);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(CF::mi_OwnerKey(self), kFloorKeyNotSet);
    if (!saved.b_Integer) return;
    const int32_t count = std::clamp(CF::mi_GroupCount(self), 0, kFloorGroups);
    // Three groups can give 0 to 7, so 8 would be refused. Nothing has been changed by then.
    if (saved.i_Integer < 0 || (count < 31 && saved.i_Integer >= (1 << count))) {
        AIModel_Trace("CollapsingFloor : the saved state is not this floor's, every group starts armed");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!(saved.i_Integer & (1 << (count - 1 - i)))) continue;
        // A saved group is not dropped again: it is done at once, and its pieces go to the places
        // found by InitGroup.
        SetGroupState(i, kDone);
        for (int32_t j = 0; j < Pieces(i); ++j)
            if (OBJ_tdst_GameObject *piece = Piece(i, j)) {
                AI_EvalFunc_OBJPosSet_C(piece, &CF::mv_LandPosition(self, j, i));
                if (CF::mi_HideWhenDone(self)) HidePiece(piece);
            }
    }
}

void CollapsingFloor_fn_WobblePiece(OBJ_tdst_GameObject *floor, int32_t group, int32_t piece) {
    CF::Procedure scope(floor);
    if (group < 0 || group >= kFloorGroups || piece < 0 || piece >= kFloorPieces) return;
    OBJ_tdst_GameObject *object = Piece(group, piece);
    if (!object) return;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJInitPosGet_C(object, &at);
    // Starts from the initial position, not the current one, so the swings do not add up. Each
    // piece swings by up to 0.02 at its own rate: the factor is 50 for piece 0 and 100 for piece
    // 1.
    at.z += 0.02f * std::cos(50.0f * float(piece + 1) * (FloorNow() - CF::mf_GroupTime(Self(), group)));
    AI_EvalFunc_OBJPosSet_C(object, &at);
}

void CollapsingFloor_fn_SetGroupFlag8(OBJ_tdst_GameObject *floor, int32_t group, int32_t on) {
    CF::Procedure scope(floor);
    // The slots are fixed arrays, so an index from outside is checked before it is used.
    if (group < 0 || group >= kFloorGroups) return;
    for (int32_t j = 0; j < Pieces(group); ++j)
        if (OBJ_tdst_GameObject *piece = Piece(group, j))
            AI_EvalFunc_OBJFlagsSetMask_C(piece, on ? kFloorFlag8 : 0, on ? 0 : kFloorFlag8);
}

int CollapsingFloor_InitTrack() {
    OBJ_tdst_GameObject *me = FloorMe();
    AI_tdst_Instance *self = Self();
    if (!CF::Fits(self)) return AIModel_C_TrackDone;
    g_floorRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(me, 64);
    AI_EvalFunc_MSGEnable_C(me);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(me, 0x1000)) AIModel_Trace("CollapsingFloor : the object lacks the extended flag 0x1000");
    if (CF::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kFloorKeyNotSet);
    if (CF::mf_RayLength(self) == 0.0f) {
        AIModel_Trace("CollapsingFloor : no ray length, -1 is taken");
        CF::mf_RayLength(self) = -1.0f;
    }
    // The shake particles decide for the whole set: if they do not resolve, the fall and land
    // choices are replaced too, and landing shows none.
    if (!AIModel_ResolveRef(CF::mo_ShakeParticles(self))) {
        CF::mo_ShakeParticles(self) = g_floorRefs.Value(kFloorShake);
        CF::mo_FallParticles(self) = g_floorRefs.Value(kFloorFall);
        CF::mo_LandParticles(self) = 0;
        CF::mi_NoLandParticles(self) = 0;
    }
    // Set to zero first, as InitGroup adds one for each group that has pieces.
    CF::mi_GroupCount(self) = 0;
    for (int32_t i = 0; i < kFloorGroups; ++i) InitGroup(i);
    // Has to follow the InitGroup calls, which supply the group count and landing places and would
    // set a restored group back to armed.
    CollapsingFloor_fn_LoadState(FloorMe());
    AI_EvalFunc_AITrackChange_C(0, g_floorRefs.Function(kFloorMessageRow));
    // A floor already started runs its groups on the track this row occupies. Otherwise that track
    // is emptied, and message 110 later puts the group row on track 2.
    if (CF::mi_Started(self))
        AI_EvalFunc_AITrackCurChange_C(g_floorRefs.Function(kFloorGroupRow));
    else
        AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CollapsingFloor_MessageTrack() {
    OBJ_tdst_GameObject *me = FloorMe();
    AI_tdst_Instance *self = Self();
    if (!CF::Fits(self)) return AIModel_C_TrackDone;
    g_floorRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (message.i_Id == 110 && !CF::mi_Started(self)) {
            CF::mi_Started(self) = 1;
            for (int32_t i = 0; i < kFloorGroups; ++i)
                if (CF::mi_GroupState(self, i) & kArmed) SetGroupState(i, kTriggered);
            AI_EvalFunc_AITrackChange_C(kFloorGroupTrack, g_floorRefs.Function(kFloorGroupRow));
        } else if (message.i_Id == 7 && message.i_Int1 == 1) {
            CollapsingFloor_fn_SaveState(FloorMe());
        }
    }
    return AIModel_C_TrackDone;
}

int CollapsingFloor_GroupTrack() {
    AI_tdst_Instance *self = Self();
    if (!CF::Fits(self)) return AIModel_C_TrackDone;
    g_floorRefs.Refresh();
    // The second actor counts only with mi_CompanionTriggers; otherwise its place is null and the
    // loops pass over it.
    OBJ_tdst_GameObject *actors[2] = {AI_EvalFunc_AIGlobalGet_C(0),
                                      CF::mi_CompanionTriggers(self) ? AI_EvalFunc_AIGlobalGet_C(1) : nullptr};
    OBJ_tdst_GameObject *hero = actors[0];
    const float now = FloorNow(), dt = AI_EvalFunc_TIMEGetDt_C();
    const int32_t count = std::clamp(CF::mi_GroupCount(self), 0, kFloorGroups);
    bool allFinal = true, heroOnGround = false;
    bool told[2] = {false, false};
    for (int32_t i = 0; i < count; ++i) {
        int32_t state = GroupState(i);
        // Judged by the state at the start of the run, so the track is cleared one run after the
        // last group is done. A floor without groups clears it at once.
        if (state < kDone) allFinal = false;
        if (state == kArmed) {
            for (int32_t a = 0; a < 2; ++a) {
                if (!actors[a]) continue;
                const MATH_tdst_Vector at = FloorPos(actors[a]);
                // The group's box is a cheap first test; only an actor inside it is compared with
                // the single pieces.
                if (!AI_EvalFunc_MATHPointInBox_C(&CF::mv_GroupBounds(self, 0, i), &CF::mv_GroupBounds(self, 1, i), &at))
                    continue;
                for (int32_t j = 0; j < Pieces(i); ++j) {
                    OBJ_tdst_GameObject *piece = Piece(i, j);
                    if (!piece || !InPieceBox(piece, at)) continue;
                    // An actor gets the message once per run, even when several groups are
                    // triggered together. The actor loop goes on after a hit, so a companion on
                    // the same group is told as well.
                    if (!told[a]) AI_EvalFunc_MSGSendSimple_C(actors[a], 2, kFloorCode);
                    told[a] = true;
                    state = kTriggered;
                    break;
                }
            }
        }
        // Not an else, so a group stepped on in this run starts to shake in the same run.
        if (state == kTriggered) {
            // The slot holds 0 or a random offset until now. An offset of 0.4 at time 12 gives
            // 12.4, so the shake of that group ends 0.4 later.
            CF::mf_GroupTime(self, i) += now;
            FloorSound(CF::mi_TriggerSound(self), CF::mi_TriggerSoundGroup(self), i);
            if (CF::mi_LoopSound(self)) {
                FloorSound(CF::mi_LoopSound(self), CF::mi_LoopSoundGroup(self), i);
                // Written straight into the slot; SetGroupState at the end of the loop keeps this
                // bit.
                CF::mi_GroupState(self, i) |= kLoopOn;
            }
            FloorParticles(CF::mo_ShakeParticles(self), CF::mv_ShakeParams, i);
            state = kShaking;
        } else if (state == kShaking) {
            if (AI_EvalFunc_TIMEElapsed_C(CF::mf_GroupTime(self, i), CF::mf_ShakeTime(self))) {
                state = kFallStarts;
            } else {
                // With mi_KeepShaking the group shakes for its full time. Otherwise it needs an
                // actor on one of its pieces in every run, and falls early once they have left.
                bool occupied = CF::mi_KeepShaking(self) != 0;
                for (int32_t j = 0; j < Pieces(i) && !occupied; ++j)
                    if (OBJ_tdst_GameObject *piece = Piece(i, j))
                        for (OBJ_tdst_GameObject *actor : actors)
                            if (actor && InPieceBox(piece, FloorPos(actor))) occupied = true;
                if (occupied) {
                    if (hero && AI_EvalFunc_COLReportExists_C(hero, 64)) heroOnGround = true;
                    if (!CF::mi_NoWobble(self, i))
                        for (int32_t j = 0; j < Pieces(i); ++j) CollapsingFloor_fn_WobblePiece(FloorMe(), i, j);
                } else {
                    // Moves the start back by the whole shake time, so that this time counts as
                    // used up.
                    CF::mf_GroupTime(self, i) -= CF::mf_ShakeTime(self);
                    state = kFallStarts;
                }
            }
        } else if (state == kFallStarts) {
            if (AIModel_ResolveRef(CF::mo_FallParticles(self))) {
                FloorParticles(CF::mo_ShakeParticles(self), CF::mv_ShakeParams, i);
                if (CF::mi_FallNoCollision(self))
                    for (int32_t j = 0; j < Pieces(i); ++j)
                        if (OBJ_tdst_GameObject *piece = Piece(i, j); piece && AI_EvalFunc_OBJIdentityFlagsTest_C(piece, 0x100))
                            AI_EvalFunc_COLInstanceFlags_C(piece, 0, -1);
            }
            // The loop mark is cleared only when there is a stop sound to play; without one it
            // stays set.
            if (CF::mi_LoopSound(self) && CF::mi_LoopStopSound(self)) {
                FloorSound(CF::mi_LoopStopSound(self), CF::mi_LoopSoundGroup(self), i);
                CF::mi_GroupState(self, i) &= ~kLoopOn;
            }
            FloorSound(CF::mi_FallSound(self), CF::mi_FallSoundGroup(self), i);
            state = kFalling;
            CollapsingFloor_fn_SetGroupFlag8(FloorMe(), i, 1);
        } else if (state == kFalling) {
            bool above = false;
            for (int32_t j = 0; j < Pieces(i); ++j) {
                OBJ_tdst_GameObject *piece = Piece(i, j);
                if (!piece) continue;
                const MATH_tdst_Vector at = FloorPos(piece), land = CF::mv_LandPosition(self, j, i);
                if (at.z <= land.z) continue;
                // Set before the pause test, so a paused frame cannot pass for a landing.
                above = true;
                // A paused frame moves nothing: the step would repeat the last frame's fall.
                if (dt == 0.0f) continue;
                FloorParticles(CF::mo_FallParticles(self), CF::mv_FallParams, i);
                // The new height is the current one plus the last step plus the pull. From rest at
                // 10 with -40 and a dt of 0.02 it is 9.984, then 9.952.
                float z = 2.0f * at.z - CF::mv_PrevPosition(self, j, i).z + dt * dt * CF::mf_FallAccel(self, j, i);
                MATH_tdst_Vector next{at.x, at.y, z};
                if (std::fabs(at.x - land.x) <= 0.1f && std::fabs(at.y - land.y) <= 0.1f && std::fabs(z - land.z) <= 0.1f)
                    next = land;
                else
                    next.z = std::max(std::min(z, at.z), land.z);
                // Must store the position from before the move, or the next step would find no
                // speed.
                CF::mv_PrevPosition(self, j, i) = at;
                AI_EvalFunc_OBJPosSet_C(piece, &next);
                if (CF::mf_SpinSpeed(self, j, i) > 0.0f) {
                    const MATH_tdst_Vector &axis = CF::mv_SpinAxis(self, j, i);
                    const float turn = dt * CF::mf_SpinSpeed(self, j, i);
                    const MATH_tdst_Vector angles{turn * axis.x, turn * axis.y, turn * axis.z};
                    AI_EvalFunc_OBJRotateLocal_C(piece, &angles);
                }
            }
            // The heights were read before this run's move, so the group lands one run after its
            // last piece has arrived.
            if (!above) {
                CollapsingFloor_fn_SetGroupFlag8(FloorMe(), i, 0);
                state = kLanded;
            }
        }
        // From here landing, finishing and done follow in one run, so the landing sound and
        // particles come once.
        if (state == kLanded) {
            GridMark(i, 128);
            FloorSound(CF::mi_LandSound(self), CF::mi_LandSoundGroup(self), i);
            if (!CF::mi_NoLandParticles(self)) FloorParticles(CF::mo_LandParticles(self), CF::mv_LandParams, i);
            state = kFinishing;
        }
        if (state == kFinishing) {
            if (CF::mi_HideWhenDone(self))
                for (int32_t j = 0; j < Pieces(i); ++j)
                    if (OBJ_tdst_GameObject *piece = Piece(i, j)) HidePiece(piece);
            state = kDone;
        }
        SetGroupState(i, state);
    }
    // Sent once per run, however many groups shake. The request is tiny and renewed each run: a dt
    // of 0.016 gives the minimum of 0.0001.
    if (heroOnGround)
        if (OBJ_tdst_GameObject *relay = g_floorRefs.Object(kFloorRelay))
            LevelEvent_fn_PushTimedEvent(relay, 1, std::max(0.0001f, 0.001f - dt), 110.0f, 120.0f);
    if (allFinal) AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CollapsingFloor_ResyncTrack() {
    OBJ_tdst_GameObject *me = FloorMe();
    AI_tdst_Instance *self = Self();
    if (!CF::Fits(self)) return AIModel_C_TrackDone;
    const int32_t count = std::clamp(CF::mi_GroupCount(self), 0, kFloorGroups);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t state = GroupState(i);
        // Groups that have landed keep what the group track or the load gave them.
        if (state >= kFinishing) continue;
        CollapsingFloor_fn_SetGroupFlag8(FloorMe(), i, (state & kFalling) != 0);
        for (int32_t j = 0; j < Pieces(i); ++j) {
            OBJ_tdst_GameObject *piece = Piece(i, j);
            if (!piece) continue;
            if (state < kFallStarts && AI_EvalFunc_OBJIdentityFlagsTest_C(piece, 0x100))
                AI_EvalFunc_COLInstanceFlags_C(me, -1, 0);
            // A group in an earlier state may still be hidden from having been done before, so its
            // pieces are shown again with their collision.
            if (CF::mi_HideWhenDone(self)) {
                AI_EvalFunc_OBJHiddenSet_C(piece, 0);
                AI_EvalFunc_COLInstanceFlags_C(piece, -1, 0);
            }
        }
        const int32_t loop = CF::mi_GroupState(self, i) & kLoopOn;
        // mi_LoopHeard holds the loop mark as the last resync left it. Without a change since then
        // no sound is forced, so repeated runs do not restart it.
        if (loop == CF::mi_LoopHeard(self, i)) continue;
        OBJ_tdst_GameObject *first = Piece(i, 0);
        const int32_t group = CF::mi_LoopSoundGroup(self), sound = CF::mi_LoopSound(self), stop = CF::mi_LoopStopSound(self);
        if (first && (state & kShaking)) {
            if (!loop && sound) AI_EvalFunc_SNDPlayForced_C(first, group, uint32_t(sound));
        } else if (first && loop && sound && stop) {
            AI_EvalFunc_SNDPlayForced_C(first, group, uint32_t(stop));
        }
        CF::mi_LoopHeard(self, i) = loop;
    }
    return AIModel_C_TrackDone;
}

int CollapsingFloor_SaveTrack() {
    if (!CF::Fits(Self())) return AIModel_C_TrackDone;
    CollapsingFloor_fn_SaveState(FloorMe());
    return AIModel_C_TrackDone;
}

namespace {

// The save function stands under two keys, so a change to it affects both rows.
const AI_tdst_CompiledRow kFloorRows[] = {
    {CollapsingFloor_C_InitKey, CollapsingFloor_InitTrack},
    {CollapsingFloor_C_MessageKey, CollapsingFloor_MessageTrack},
    {CollapsingFloor_C_GroupKey, CollapsingFloor_GroupTrack},
    {CollapsingFloor_C_ResyncKey, CollapsingFloor_ResyncTrack},
    {CollapsingFloor_C_SaveKey, CollapsingFloor_SaveTrack},
    {CollapsingFloor_C_SaveKeyB, CollapsingFloor_SaveTrack},
};
AI_tdst_CompiledList g_floorList{kFloorRows, int32_t(std::size(kFloorRows)), nullptr, CF::Info().ul_Words};

} // namespace

void CollapsingFloor_RegisterTracks() { AI_RegisterCompiledList(&g_floorList); }
