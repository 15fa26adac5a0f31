// Playing players into objects; see ANIplay.h.
#include "engine/animation/ANIplay.h"

#include "base/log.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "sdk/MATHs/MATHquat.h"

ANI_tdst_State ANI_gst_State = {};

namespace {

// Pose buffers: 64 bones and the root, one set per nesting level of plays.
// Beside each, the bones' rotations as quaternions while they are known
// (the keys' own, and the mixes'), which spares reading them back out of the
// matrices.
constexpr int kPoseLevels = 4;
MATH_tdst_Matrix gPose[kPoseLevels][ANI_C_MaxBones + 1];
struct PoseRotations {
    MATH_tdst_Quaternion played[ANI_C_MaxBones]; // the channel's keys (the play context's slots)
    MATH_tdst_Quaternion pose[ANI_C_MaxBones];
    uint64_t poseSet; // bit i: pose[i] holds the rotation of the pose's bone i
};
PoseRotations gPoseRotations[kPoseLevels];
int gPoseLevel = 0;

enum class Part { Whole, RootOnly, RootHeld };

uint16_t RootTracks(const EVE_tdst_ListTracks *list) {
    if (!list->uw_NumTracks) return 0;
    return list->uw_NumTracks > 1 && list->pst_AllTracks[1].uw_Gizmo == EVE_C_Gizmo_Object ? 2 : 1;
}

// Saves the event player's context and the animation state for one entry
// point; the destructor puts both back.
class PlayScope {
public:
    // own: the player's own reference matrix; null plays against the object's extra matrix.
    PlayScope(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player,
              MATH_tdst_Matrix *own)
        : m_Play(EVE_gst_Play), m_Step(EVE_gf_Step), m_State(ANI_gst_State) {
        ANI_gst_State.pst_Object = object;
        ANI_gst_State.pst_Anim = anim;
        ANI_gst_State.pst_Player = player;
        ANI_gst_State.i_OwnReference = own != nullptr;
        ANI_gst_State.pst_Reference = own ? own : ANI_ReferenceMatrix(object);
        EVE_gst_Play.pst_Owner = object;
        EVE_gst_Play.pst_ExtraMatrix = ANI_gst_State.pst_Reference;
        // Only a blend of this level's own collects the keys' rotations.
        EVE_gst_Play.pst_GizmoRotations = nullptr;
        EVE_gst_Play.ul_GizmoRotationsSet = 0;
        ++gPoseLevel;
    }
    ~PlayScope() {
        --gPoseLevel;
        EVE_gst_Play = m_Play;
        EVE_gf_Step = m_Step;
        ANI_gst_State = m_State;
    }
    PlayScope(const PlayScope &) = delete;
    PlayScope &operator=(const PlayScope &) = delete;
    // This level's pose buffer; null when plays nest too deep to blend bones.
    MATH_tdst_Matrix *Pose() const { return gPoseLevel <= kPoseLevels ? gPose[gPoseLevel - 1] : nullptr; }
    PoseRotations *Rotations() const { return gPoseLevel <= kPoseLevels ? &gPoseRotations[gPoseLevel - 1] : nullptr; }

private:
    EVE_tdst_PlayContext m_Play;
    float m_Step;
    ANI_tdst_State m_State;
};

// Plays one channel's list for dt seconds of world time; gives the ran-out
// answer and the unplayed world time.
int PlayChannel(OBJ_tdst_GameObject *object, ANI_tdst_Channel *channel, float dt, Part part, float *leftWorld) {
    EVE_tdst_ListTracks *list = channel->st_Data.pst_ListTracks;
    const uint16_t roots = RootTracks(list), count = list->uw_NumTracks;
    uint16_t held = 0;
    if (part == Part::RootOnly) list->uw_NumTracks = roots;
    if (part == Part::RootHeld)
        for (uint16_t r = 0; r < roots && r < channel->st_Data.uw_NumRuns; ++r) {
            EVE_tdst_TrackRun *run = &channel->st_Data.pst_Runs[r];
            if (run->uw_Flags & EVE_C_RunFlag_Running) held |= uint16_t(1u << r);
            run->uw_Flags &= ~EVE_C_RunFlag_Running;
        }
    ANI_gst_State.pst_Channel = channel;
    EVE_gst_Play.pst_Owner = object;
    if (!ANI_gst_State.i_OwnReference) ANI_gst_State.pst_Reference = ANI_ReferenceMatrix(object);
    EVE_gst_Play.pst_ExtraMatrix = ANI_gst_State.pst_Reference;
    EVE_gst_Play.i_AIRestrict = (channel->uw_Flags & ANI_C_ChannelFlag_Secondary) ? 1 : 0;
    EVE_gf_Step = dt * channel->f_Frequency / 60.0f;
    float left = 0.0f;
    int ran = EVE_PlayListTracks(&channel->st_Data, &left);
    list->uw_NumTracks = count;
    for (uint16_t r = 0; r < 2; ++r)
        if (held & (1u << r)) channel->st_Data.pst_Runs[r].uw_Flags |= EVE_C_RunFlag_Running;
    EVE_gst_Play.i_AIRestrict = 0;
    *leftWorld = ran && channel->f_Frequency != 0.0f ? left * 60.0f / channel->f_Frequency : 0.0f;
    return ran;
}

float TrackElapsed(ANI_tdst_Channel *channel, uint16_t track) {
    float elapsed = 0.0f;
    EVE_GetTrackTimes(&channel->st_Data, track, &elapsed, nullptr);
    return elapsed;
}

// The frozen player's time for this frame (the transition player's rules):
// its root tracks went ahead in the transition play, its bone tracks catch up
// by how far the first of them lags behind the root.
float FrozenTime(ACT_tdst_ActionPlayer *player, float dt) {
    ANI_tdst_Channel *c0 = &player->st_Player.pst_Channels[0];
    dt = ANI_PlayerHeldTime(player, dt);
    if (player->uc_TransitionFlags & ACT_C_TransitionFlag_Frozen) return 0.0f;
    const uint16_t firstBone = RootTracks(c0->st_Data.pst_ListTracks);
    if (dt == 0.0f || firstBone >= c0->st_Data.pst_ListTracks->uw_NumTracks) return 0.0f;
    float time = TrackElapsed(c0, 0) - TrackElapsed(c0, firstBone);
    return time < 0.001f ? 0.0f : time;
}

// Plays the whole list with the root tracks held until the time is used.
void PlayHeld(OBJ_tdst_GameObject *object, ANI_tdst_Channel *channel, float time) {
    for (int guard = 0; guard < 64; ++guard) {
        float left = 0.0f;
        if (!PlayChannel(object, channel, time, Part::RootHeld, &left) || left <= 0.0f) return;
        time = left;
    }
}

// Root pose of an object matrix against the reference (the matrix itself without one).
void RootPose(MATH_tdst_Matrix *out, const MATH_tdst_Matrix *matrix, const MATH_tdst_Matrix *inverseReference) {
    if (inverseReference)
        Matrix_Mul(out, matrix, inverseReference);
    else
        *out = *matrix;
}

void ApplyRoot(MATH_tdst_Matrix *matrix, const MATH_tdst_Matrix *root, const MATH_tdst_Matrix *reference) {
    if (reference)
        Matrix_Mul(matrix, root, reference);
    else
        *matrix = *root;
}

// The end of ANI_MixMatrix once the mixed rotation q is known: the rotation
// and the translation moved by factor towards src's go into dst.
void FinishMix(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, const MATH_tdst_Quaternion *q, float factor) {
    MATH_tdst_Vector t;
    Vec3_Lerp(&t, &dst->T, &src->T, factor);
    Matrix_FromQuat(dst, q);
    dst->T = t;
    dst->lType |= (src->lType & MATH_Ci_Translation);
}

// Mixes the bones the channel just played into the pose by factor (the first
// contributor's are copied). keyed: bit i on when the play context's slot i
// holds bone i's rotation as its key left it.
void CollectBones(const ANI_tdst_Anim *anim, MATH_tdst_Matrix *pose, PoseRotations *rotations, uint64_t keyed,
                  float factor, bool first) {
    if (!pose) return;
    const uint32_t n = ANI_PoseBoneCount(anim);
    const MATH_tdst_Matrix *played[ANI_C_MaxBones];
    for (uint32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
        played[i] = bone ? ANI_PoseMatrix(bone) : nullptr;
        if (first && played[i]) pose[i] = *played[i];
    }
    if (first) {
        for (uint32_t i = 0; i < n; ++i)
            if (keyed & (uint64_t(1) << i)) rotations->pose[i] = rotations->played[i];
        rotations->poseSet = keyed;
        return;
    }
    // ANI_MixMatrix for every bone, in a pass per step rather than a bone at
    // a time: each step's work for one bone does not wait on the next's, so
    // the long chains of the conversions and slerps of several bones overlap.
    MATH_tdst_Quaternion from[ANI_C_MaxBones], to[ANI_C_MaxBones];
    MATH_tdst_Quaternion *mixed = rotations->pose;
    MATH_tdst_SlerpArc arcs[ANI_C_MaxBones];
    for (uint32_t i = 0; i < n; ++i) {
        if (!played[i]) continue;
        const uint64_t bit = uint64_t(1) << i;
        if (rotations->poseSet & bit)
            from[i] = rotations->pose[i];
        else
            Quat_FromMatrix(&from[i], &pose[i]);
        if (keyed & bit)
            to[i] = rotations->played[i];
        else
            Quat_FromMatrix(&to[i], played[i]);
    }
    // The slerps (Quat_Slerp to the bit) in two steps as well: the arcs, then
    // the interpolations.
    uint64_t mixedSet = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (played[i]) Quat_MakeArc(&from[i], &to[i], &arcs[i]);
    for (uint32_t i = 0; i < n; ++i)
        if (played[i]) {
            Quat_SlerpCore(&mixed[i], factor, &from[i], &to[i], arcs[i].f_Angle, arcs[i].f_InvSin);
            mixedSet |= uint64_t(1) << i;
        }
    for (uint32_t i = 0; i < n; ++i)
        if (played[i]) FinishMix(&pose[i], played[i], &mixed[i], factor);
    // A bone without a matrix keeps its pose, whose rotation is no longer known here.
    rotations->poseSet = mixedSet;
}

void WriteBones(const ANI_tdst_Anim *anim, const MATH_tdst_Matrix *pose) {
    if (!pose) return;
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = ANI_Bone(anim, i)) *ANI_PoseMatrix(bone) = pose[i];
}

struct RootResult {
    int ranOut = 0;
    float left = 0.0f;
};

// The root advance of a blended play: every contributing channel plays its
// root tracks from the same start and the root poses are blended.
RootResult RootAdvance(OBJ_tdst_GameObject *object, ANI_tdst_Player *player, MATH_tdst_Matrix *ownReference,
                       float dt, bool frozen, ACT_tdst_ActionPlayer *frozenPlayer, MATH_tdst_Matrix produced[8]) {
    ANI_tdst_Channel *channels = player->pst_Channels, *c0 = &channels[0];
    const bool weighted = c0->uw_Flags & ANI_C_ChannelFlag_WeightedTime;
    if ((c0->uw_Flags & ANI_C_ChannelFlag_AtEnd) && dt > 0.0f)
        for (int i = 0; i < 8; ++i) channels[i].f_WeightedTime = 0.0f;
    if (dt != 0.0f) c0->uw_Flags &= ~ANI_C_ChannelFlag_AtEnd;
    const MATH_tdst_Matrix saved = *ANI_PoseMatrix(object);
    MATH_tdst_Matrix inverse, root, blended;
    float weightedBefore = 0.0f;
    for (int i = 0; i < 8; ++i) weightedBefore += channels[i].f_WeightedTime;

    RootResult result;
    int decider = -1;
    bool deciderRanOut = false;
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i) {
        ANI_tdst_Channel *c = &channels[i];
        if (!ANI_ChannelUsed(c)) continue;
        c->uw_Flags |= ANI_C_ChannelFlag_Visited;
        if ((weighted ? c->f_WeightedTime : c->f_Weight) <= 0.0f) continue;
        const bool first = decider < 0;
        if (!first) *ANI_PoseMatrix(object) = saved;
        float time = dt;
        if (frozen && i == 0 && frozenPlayer && (frozenPlayer->uc_StateBits & ACT_C_State_HoldTime) &&
            c->st_Data.uw_NumRuns)
            time = c->st_Data.pst_Runs[0].f_Time;
        float left = 0.0f;
        int ran = PlayChannel(object, c, time, Part::RootOnly, &left);
        // Playing may capture a new reference, which moves the object's matrix block.
        MATH_tdst_Matrix *matrix = ANI_PoseMatrix(object);
        const MATH_tdst_Matrix *reference = ownReference ? ownReference : ANI_ReferenceMatrix(object);
        if (reference) Matrix_Invert(&inverse, reference);
        if (first || (ran && !deciderRanOut)) {
            decider = i;
            deciderRanOut = ran;
            result = {ran, left};
            if (i != 0 && left <= 0.0f && c->uw_Duration && ANI_ChannelUsed(c0))
                EVE_SetTracksTime(&c0->st_Data, float(c0->uw_Duration) * TrackElapsed(c, 0) / float(c->uw_Duration));
            if (frozen && left > 0.0f && ANI_ChannelUsed(c0)) EVE_SetTracksToEnd(&c0->st_Data);
        }
        float factor;
        if (weighted) {
            if (first) {
                // Progress of the first contributor in frames, shared out by weight.
                float progress = TrackElapsed(c0, 0) * 60.0f - weightedBefore;
                for (int k = 0; k < 8; ++k) {
                    ANI_tdst_Channel *o = &channels[k];
                    if (!ANI_ChannelUsed(o) || o->f_Weight <= 0.0f) continue;
                    o->f_WeightedTime += o->f_Weight * progress;
                    if (o->f_WeightedTime < 0.0f) o->f_WeightedTime = 0.0f;
                }
            }
            sum += c->f_WeightedTime;
            factor = sum > 0.0f ? c->f_WeightedTime / sum : 1.0f;
            produced[i] = *matrix;
        } else {
            sum += c->f_Weight;
            factor = c->f_Weight / sum;
        }
        RootPose(&root, matrix, reference ? &inverse : nullptr);
        if (first)
            blended = root;
        else
            ANI_MixMatrix(&blended, &root, factor);
    }
    if (decider >= 0)
        ApplyRoot(ANI_PoseMatrix(object), &blended, ownReference ? ownReference : ANI_ReferenceMatrix(object));
    if (result.left > 0.0f) c0->uw_Flags |= ANI_C_ChannelFlag_AtEnd;
    return result;
}

} // namespace

MATH_tdst_Matrix *ANI_ReferenceMatrix(OBJ_tdst_GameObject *object) { return OBJ_GetExtraMatrix(object); }

void ANI_MixMatrix(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, float factor) {
    MATH_tdst_Quaternion q0, q1, q;
    Quat_FromMatrix(&q0, dst);
    Quat_FromMatrix(&q1, src);
    Quat_Slerp(&q, &q0, &q1, factor, true);
    FinishMix(dst, src, &q, factor);
}

float ANI_PlayerHeldTime(const ACT_tdst_ActionPlayer *player, float dt) {
    const ANI_tdst_Channel *c0 = player->st_Player.pst_Channels;
    return (player->uc_StateBits & ACT_C_State_HoldTime) && c0 && c0->st_Data.uw_NumRuns ? c0->st_Data.pst_Runs[0].f_Time
                                                                                       : dt;
}

int ANI_PlayerPlay(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap, float dt, float *out,
                   int frozen) {
    ANI_tdst_Player *player = &ap->st_Player;
    ANI_tdst_Channel *channels = player->pst_Channels;
    *out = 0.0f;
    if (!channels || !ANI_ChannelUsed(&channels[0])) return 0;
    MATH_tdst_Matrix *own = anim && ap == ANI_TransitionPlayer(anim) ? &ap->st_PoseMatrix : nullptr;
    PlayScope scope(object, anim, ap, own);

    if (!ANI_PlayerHasBlendChannels(player)) {
        if (!frozen) {
            float time = anim && ap == ANI_ActionPlayer(anim) && anim->uc_Deferred ? anim->f_DeferredConsumed : dt;
            return PlayChannel(object, &channels[0], time, Part::Whole, out);
        }
        EVE_gst_Play.i_CaptureEnable = 0;
        PlayHeld(object, &channels[0], FrozenTime(ap, dt));
        ap->uc_StateBits &= ~ACT_C_State_HoldTime;
        return 0;
    }

    if (channels[0].f_Weight < 0.0f) channels[0].f_Weight = 0.0f;
    const bool weighted = channels[0].uw_Flags & ANI_C_ChannelFlag_WeightedTime;
    MATH_tdst_Matrix produced[8];
    RootResult root;
    if (!frozen) root = RootAdvance(object, player, own, dt, false, nullptr, produced);
    const MATH_tdst_Matrix afterRoot = *ANI_PoseMatrix(object);

    EVE_gst_Play.i_CaptureEnable = 0;
    MATH_tdst_Matrix *pose = scope.Pose();
    PoseRotations *rotations = scope.Rotations();
    // The keys' slots are the owner's gizmos, which are the bones collected below.
    if (rotations && anim == ANI_ObjectAnim(object)) EVE_gst_Play.pst_GizmoRotations = rotations->played;
    float sum = 0.0f;
    int contributors = 0;
    const float frozenTime = frozen ? FrozenTime(ap, dt) : 0.0f;
    for (int i = 0; i < 8; ++i) {
        ANI_tdst_Channel *c = &channels[i];
        if (!ANI_ChannelUsed(c) || c->f_Weight <= 0.0f) continue;
        c->uw_Flags &= ~ANI_C_ChannelFlag_Visited;
        if (weighted && !frozen) *ANI_PoseMatrix(object) = produced[i];
        EVE_gst_Play.ul_GizmoRotationsSet = 0;
        if (frozen) {
            PlayHeld(object, c, frozenTime);
            if (i != 0 && !contributors && c->uw_Duration && ANI_ChannelUsed(&channels[0]))
                AI_ANIChannelTimeSet(&channels[0], TrackElapsed(c, 0) / float(c->uw_Duration));
        } else {
            float left = 0.0f;
            PlayChannel(object, c, dt, Part::RootHeld, &left);
        }
        sum += c->f_Weight;
        CollectBones(anim, pose, rotations, EVE_gst_Play.ul_GizmoRotationsSet, c->f_Weight / sum, contributors == 0);
        ++contributors;
    }
    if (contributors > 1) WriteBones(anim, pose);
    if (frozen) ap->uc_StateBits &= ~ACT_C_State_HoldTime;
    if (weighted && !frozen) *ANI_PoseMatrix(object) = afterRoot;
    if (root.ranOut || (channels[0].uw_Flags & ANI_C_ChannelFlag_AtEnd)) {
        ANI_PlayerSetToEnd(player);
        channels[0].uw_Flags |= ANI_C_ChannelFlag_AtEnd;
    }
    *out = root.left;
    return root.ranOut;
}

int ANI_PlayerPlayRoot(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *ap, float dt,
                       float *out) {
    ANI_tdst_Player *player = &ap->st_Player;
    *out = 0.0f;
    if (!player->pst_Channels || !ANI_ChannelUsed(&player->pst_Channels[0])) return 0;
    PlayScope scope(object, anim, ap, &ap->st_PoseMatrix);
    // The transition play sets the player's matrix at item changes itself.
    EVE_gst_Play.i_CaptureEnable = 0;
    if (ANI_PlayerHasBlendChannels(player)) {
        MATH_tdst_Matrix produced[8];
        RootResult root = RootAdvance(object, player, &ap->st_PoseMatrix, dt, true, ap, produced);
        *out = root.left;
        return root.ranOut;
    }
    return PlayChannel(object, &player->pst_Channels[0], dt, Part::RootOnly, out);
}

void ANI_PlayerComputePose(OBJ_tdst_GameObject *object, ACT_tdst_ActionPlayer *ap, MATH_tdst_Matrix *out) {
    ANI_tdst_Player *player = &ap->st_Player;
    const MATH_tdst_Matrix saved = *ANI_PoseMatrix(object);
    Matrix_SetIdentity(out);
    if (!player->pst_Channels) return;
    PlayScope scope(object, ANI_gst_State.pst_Anim, ap, nullptr);
    EVE_gst_Play.i_CaptureEnable = 0;
    // Root poses alone: keys not turned by any reference.
    ANI_gst_State.i_OwnReference = 1;
    ANI_gst_State.pst_Reference = nullptr;
    const bool weighted = player->pst_Channels[0].uw_Flags & ANI_C_ChannelFlag_WeightedTime;
    MATH_tdst_Matrix blended;
    Matrix_SetIdentity(&blended);
    float sum = 0.0f;
    bool any = false;
    for (int i = 0, n = ANI_ChannelCount(player); i < n; ++i) {
        ANI_tdst_Channel *c = &player->pst_Channels[i];
        float factor = n == 1 ? 1.0f : weighted ? c->f_WeightedTime : c->f_Weight;
        if (!ANI_ChannelUsed(c) || factor <= 0.0f) continue;
        MATH_tdst_Matrix *matrix = Matrix_SetIdentity(ANI_PoseMatrix(object));
        float left;
        PlayChannel(object, c, 0.0f, Part::RootOnly, &left);
        matrix = ANI_PoseMatrix(object);
        sum += factor;
        if (!any)
            blended = *matrix;
        else
            ANI_MixMatrix(&blended, matrix, factor / sum);
        any = true;
    }
    *ANI_PoseMatrix(object) = saved;
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, &blended);
    Matrix_Mul(out, &inverse, &saved);
}
