/*
 * Carries an object along the nodes of a network, bending its path around each middle node with a
 * quadratic curve. Init raises the start flag, Start installs the run track, and Run turns the
 * object's forward axis into a move and hands it to Follow. Follow keeps three nodes, three
 * control points and a progress from 0 to 1 in the instance's slots; crossing either end of the
 * curve shifts the nodes by one and rebuilds the points. With no node left ahead, EndPath notifies
 * the end targets and clears the tracks. Init must run before the first Follow, which reads the
 * network only when the flag is up.
 */
#include "logic/objects/LevelNetworkMover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "IO_NetworkMoverLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace level_network_mover {

using S = SlotsIO_NetworkMover;

// These index g_moverRefs, so their order must match the keys below: the registry is fetched as an
// object, the run row as a function.
enum { kRegistry, kRunRow, kKeys };
RefCache<kKeys> g_moverRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'(', AIModel_C_Key_IOListManager}, {'\'', IO_NetworkMover_C_RunKey}}});

constexpr int32_t kMoverList = 14, kEndNotice = 110, kEndAnswer = 104, kCommand = 7, kSave = 1, kSaveNow = 5;
// The sight may be 30 degrees off the move.
constexpr float kAlongCos = 0.866025f;
// Where a mover backing past a leg's start comes onto the leg before.
constexpr float kBackedProgress = 0.989f;
// Twenty of these steps make 1, so samples 0 to 20 in TraceCurve cover the whole curve.
constexpr float kSampleStep = 0.05f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f}, kLocalForward{0.0f, 1.0f, 0.0f};

NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(S::mi_Network(self)); }

// Passes null on, so lookups can be chained past the last node or made with no network set.
OBJ_tdst_GameObject *Next(OBJ_tdst_GameObject *mover, NET_tdst_Network *network, OBJ_tdst_GameObject *node) {
    return node && network ? AI_EvalFunc_NETNextGet_C(mover, network, node, 0, 0) : nullptr;
}

MATH_tdst_Vector Middle(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return VectorOps::Scale(VectorOps::Add(a, b), 0.5f);
}

// The control points of the curve around node B: it starts half way along the
// leg before (at A itself when A is the first node) and ends half way along
// the leg after (at C itself when C is the last), so curves meet.
void SetPoints(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *a = AIModel_ResolveRef(S::mo_NodeA(self));
    OBJ_tdst_GameObject *b = AIModel_ResolveRef(S::mo_NodeB(self));
    OBJ_tdst_GameObject *c = AIModel_ResolveRef(S::mo_NodeC(self));
    // The old points stay when a node is missing; Follow tests the three node words before it uses
    // the points.
    if (!a || !b || !c)
        return;
    const MATH_tdst_Vector pa = VectorOps::PositionOf(a), pb = VectorOps::PositionOf(b),
                           pc = VectorOps::PositionOf(c);
    NET_tdst_Network *network = Network(self);
    // With nodes at x = 0, 4 and 10 and one more after them, the root curve gets the points 0, 4
    // and 7. After a shift the next curve starts at the middle of 4 and 10, again 7, so there is
    // no jump.
    const bool first = network && AI_EvalFunc_NETRootGet_C(network) == a;
    S::mv_PointA(self) = first ? pa : Middle(pa, pb);
    S::mv_PointB(self) = pb;
    S::mv_PointC(self) = Next(mover, network, c) ? Middle(pb, pc) : pc;
}

// Close to the curve's length: the mean of its chord and its control polygon.
float CurveLength(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, const MATH_tdst_Vector &c) {
    using VectorOps::Distance;
    // Exact when b lies on the straight line between a and c, where chord and polygon agree. For
    // legs of 3 and 4 at a right angle it gives (5 + 3 + 4) / 2 = 6.
    return 0.5f * (Distance(a, c) + Distance(a, b) + Distance(b, c));
}

// Turns the mover's own +y (the way the run track pushes it) along the
// direction; its sight, the object's -y, then looks the other way.
void Face(OBJ_tdst_GameObject *mover, const MATH_tdst_Vector &direction) {
    // A zero direction has no unit vector, so the mover keeps the way it faces.
    if (VectorOps::IsZero(direction))
        return;
    const MATH_tdst_Vector sight = VectorOps::Unit(VectorOps::Negated(direction));
    AI_EvalFunc_OBJSightBankingSet_C(mover, &sight, &kUp);
}

// Sets the nodes from the network's root at progress 0. In a network of fewer than three nodes
// Next yields null for the later ones, and Follow ends the path on a zero node word. The node
// words must be stored before SetPoints, which reads them back.
void TakeFirstNodes(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self) {
    NET_tdst_Network *network = Network(self);
    OBJ_tdst_GameObject *first = network ? AI_EvalFunc_NETRootGet_C(network) : nullptr;
    OBJ_tdst_GameObject *second = Next(mover, network, first);
    S::mo_PreviousNode(self) = 0;
    S::mo_NodeA(self) = AIModel_Ref(first);
    S::mo_NodeB(self) = AIModel_Ref(second);
    S::mo_NodeC(self) = AIModel_Ref(Next(mover, network, second));
    S::mf_Progress(self) = 0.0f;
    SetPoints(mover, self);
    if (first && second)
        Face(mover, VectorOps::Sub(VectorOps::PositionOf(second), VectorOps::PositionOf(first)));
}

// At the curve's end the nodes move one on; false when there is no node after.
bool ShiftForward(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *after = Next(mover, Network(self), AIModel_ResolveRef(S::mo_NodeC(self)));
    if (!after)
        return false;
    // The order matters: each line overwrites the word that the line before has just saved.
    // Whatever part of the step went beyond the old curve is dropped, as progress restarts at 0.
    S::mo_PreviousNode(self) = S::mo_NodeA(self);
    S::mo_NodeA(self) = S::mo_NodeB(self);
    S::mo_NodeB(self) = S::mo_NodeC(self);
    S::mo_NodeC(self) = AIModel_Ref(after);
    S::mf_Progress(self) = 0.0f;
    SetPoints(mover, self);
    return true;
}

// Backing past the curve's start: the nodes move one back when there is one.
void ShiftBack(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *previous = AIModel_ResolveRef(S::mo_PreviousNode(self));
    NET_tdst_Network *network = Network(self);
    // With nothing behind, the mover is held at the curve's start instead of running off it with a
    // negative progress.
    if (!previous || !network) {
        S::mf_Progress(self) = 0.0f;
        return;
    }
    // The reverse order of ShiftForward, so C takes B before B takes A. Just one node behind A is
    // remembered, so the one before it is asked of the network. Progress lands near the end of the
    // earlier curve, which is where the mover crossed over.
    S::mo_NodeC(self) = S::mo_NodeB(self);
    S::mo_NodeB(self) = S::mo_NodeA(self);
    S::mo_NodeA(self) = AIModel_Ref(previous);
    S::mo_PreviousNode(self) = AIModel_Ref(AI_EvalFunc_NETPreviousGet_C(mover, network, previous));
    S::mf_Progress(self) = kBackedProgress;
    SetPoints(mover, self);
}

// Clearing track 0 takes the run track off, and mi_Stopped makes a later Follow answer 0 for any
// non-zero move, so another caller cannot push the mover on either.
void EndPath(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self, int32_t *out) {
    NetworkMover_fn_End(mover);
    S::mi_Stopped(self) = 1;
    AI_EvalFunc_AITrackClear_C(2);
    AI_EvalFunc_AITrackClear_C(0);
    *out = 0;
}

// Advances the mover by the move's length as a share of the curve's: on a curve of length 6 a move
// of 0.3 adds 0.05 to the progress. A zero move is tested before the stop, so it answers 1 even
// for a stopped mover.
void Follow(OBJ_tdst_GameObject *mover, int32_t *out, const MATH_tdst_Vector &move) {
    AI_tdst_Instance *self = Self();
    // Tested before the zero move, so a mover that stands still gets its nodes as well.
    if (S::mi_StartFlag(self)) {
        S::mi_StartFlag(self) = 0;
        TakeFirstNodes(mover, self);
    }
    *out = 1;
    if (VectorOps::IsZero(move))
        return;
    if (S::mi_Stopped(self)) {
        *out = 0;
        return;
    }
    if (!S::mo_NodeA(self) || !S::mo_NodeB(self) || !S::mo_NodeC(self)) {
        EndPath(mover, self, out);
        return;
    }
    const MATH_tdst_Vector along = VectorOps::Unit(move);
    // The run track pushes along +y while the sight is -y, so the dot product is usually near -1;
    // the absolute value accepts a move along the sight in either direction.
    if (std::fabs(VectorOps::Dot(VectorOps::SightOf(mover), along)) < kAlongCos) {
        *out = 0;
        return;
    }
    // These are references into the slots: after a shift below they read the new curve's points.
    const MATH_tdst_Vector &a = S::mv_PointA(self), &b = S::mv_PointB(self), &c = S::mv_PointC(self);
    const float t = S::mf_Progress(self);
    // The curve's direction at t: 2 (b - a) + 2t (a - 2b + c).
    const MATH_tdst_Vector bend = VectorOps::Add(VectorOps::Sub(a, VectorOps::Scale(b, 2.0f)), c);
    // Half the derivative is enough, as only its sign against the move is used. A mover turned
    // back along its path thus lowers its progress.
    const MATH_tdst_Vector tangent = VectorOps::AddScaled(VectorOps::Sub(b, a), bend, t);
    const float sign = VectorOps::Dot(tangent, move) < 0.0f ? -1.0f : 1.0f;
    // A leg of no length is passed at once.
    const float length = CurveLength(a, b, c);
    const float step = length > 0.0f ? VectorOps::Length(move) / length : 1.0f;
    // Only the upper end is clamped. 0.98 + 0.05 becomes 1 and shifts forward, while 0.02 - 0.05
    // stays at -0.03 so that the test below sees it and shifts back.
    S::mf_Progress(self) = std::min(t + step * sign, 1.0f);
    if (S::mf_Progress(self) >= 1.0f) {
        MATH_tdst_Vector end = c;
        if (!ShiftForward(mover, self)) {
            // The old position is read before the mover is set on the curve's last point; read
            // afterwards, the difference would be zero and Face would do nothing.
            const MATH_tdst_Vector from = VectorOps::PositionOf(mover);
            AI_EvalFunc_OBJPosSet_C(mover, &end);
            Face(mover, VectorOps::Sub(end, from));
            EndPath(mover, self, out);
            return;
        }
    } else if (S::mf_Progress(self) < 0.0f) {
        ShiftBack(mover, self);
    }
    const MATH_tdst_Vector from = VectorOps::PositionOf(mover);
    MATH_tdst_Vector at{};
    // Progress and points are read from the slots again, since a shift may have replaced them.
    NetworkMover_fn_Place(mover, &at, S::mf_Progress(self), &S::mv_PointA(self), &S::mv_PointB(self),
                          &S::mv_PointC(self));
    AI_EvalFunc_OBJPosSet_C(mover, &at);
    Face(mover, VectorOps::Sub(at, from));
}

// An empty target slot is skipped. An object set in both slots gets the message twice, as nothing
// compares the two.
void SendEnd(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self, int32_t i) {
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_EndTargets(self, i));
    if (!target)
        return;
    AI_tdst_Message message{};
    AI_EvalFunc_MSGClear_C(&message);
    const bool answer = S::mi_EndBy104(self) != 0;
    message.i_Id = answer ? kEndAnswer : kEndNotice;
    message.st_Sender.ul_Word = AIModel_Ref(answer ? target : mover);
    message.st_Second.ul_Word = AIModel_Ref(mover);
    AI_EvalFunc_MSGSend_C(target, &message);
}

void TraceWithoutOwner(AI_tdst_Instance *self) {
    if (S::mi_OwnerKey(self) == -1)
        AIModel_Trace("NetworkMover : no owner key");
}

// The curve through the three node objects, sampled for the trace only.
void TraceCurve(OBJ_tdst_GameObject *mover, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *a = AIModel_ResolveRef(S::mo_NodeA(self));
    OBJ_tdst_GameObject *b = AIModel_ResolveRef(S::mo_NodeB(self));
    OBJ_tdst_GameObject *c = AIModel_ResolveRef(S::mo_NodeC(self));
    if (!a || !b || !c || !S::mi_SampleCurve(self))
        return;
    // Built from the node positions and not from the stored points, so between middle nodes the
    // traced curve reaches further than the one travelled.
    const MATH_tdst_Vector pa = VectorOps::PositionOf(a), pb = VectorOps::PositionOf(b),
                           pc = VectorOps::PositionOf(c);
    for (int32_t i = 0; i <= 20; ++i) {
        MATH_tdst_Vector at{};
        NetworkMover_fn_Place(mover, &at, float(i) * kSampleStep, &pa, &pb, &pc);
        char line[96];
        std::snprintf(line, sizeof line, "NetworkMover : curve %.2f %.3f %.3f %.3f", double(float(i) * kSampleStep),
                      double(at.x), double(at.y), double(at.z));
        AIModel_Trace(line);
    }
}

// Leaves the network alone: the raised flag makes the first Follow read it.
int Init() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(me);
    S::mi_Stopped(self) = 0;
    S::mi_StartFlag(self) = 1;
    return AIModel_C_TrackDone;
}

int Start() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_moverRefs.Refresh();
    // Writes 0 over mi_Stopped, so a start also lifts an earlier stop. Nodes and progress keep
    // their values, because the start flag is raised by Init alone.
    NetworkMover_fn_GetState(me, &S::mi_Stopped(self));
    // A track ending with the done result has its resume marker reset.
    if (S::mi_Stopped(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_AITrackChange_C(0, g_moverRefs.Function(kRunRow));
    NetworkMover_fn_Start(me);
    if (OBJ_tdst_GameObject *registry = g_moverRefs.Object(kRegistry); registry && IO_ListsEnabled())
        IOListManager::fn_RegisterObject(registry, kMoverList, AIModel_Ref(me));
    return AIModel_C_TrackDone;
}

int Run() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    // Scaling by the frame time gives a speed per second: a frame of 0.04 s moves a forward vector
    // of length 1 by 0.04 units. The answer in going is not needed here, as EndPath clears the
    // track itself.
    if (S::mi_Moving(self)) {
        MATH_tdst_Vector move{};
        AI_EvalFunc_MATHVecTransform_C(me, &kLocalForward, &move);
        move = VectorOps::Scale(move, AI_EvalFunc_TIMEGetDt_C());
        int32_t going = 0;
        fn_FollowNetworkPath(me, &going, &move);
    }
    // Runs for a standing mover too. The loop relies on MSGGetLast taking the message off the
    // queue; messages that match neither test are dropped.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        if (m.i_Id == kCommand && m.i_Int1 == kSave)
            NetworkMover_fn_SaveState(me);
        else if (m.i_Id == kCommand && m.i_Int1 == kSaveNow)
            AIModel_Trace("NetworkMover : save request 5");
    }
    if (S::mo_NodeA(self) && S::mo_NodeB(self) && S::mo_NodeC(self))
        TraceCurve(me, self);
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_NetworkMover_C_InitKey, ::IO_NetworkMover_InitTrack},
    {IO_NetworkMover_C_StartKey, ::IO_NetworkMover_StartTrack},
    {IO_NetworkMover_C_RunKey, ::IO_NetworkMover_RunTrack},
};
// Holds a pointer to kRows, so the rows must live as long as the registered list.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace level_network_mover

void NetworkMover_fn_GetState(OBJ_tdst_GameObject *mover, int32_t *out) {
    level_network_mover::S::Procedure scope(mover);
    level_network_mover::TraceWithoutOwner(Self());
    *out = 0;
}

void NetworkMover_fn_Start(OBJ_tdst_GameObject *mover) {
    using level_network_mover::S;
    S::Procedure scope(mover);
    S::mo_Entry1(Self()) = AIModel_Ref(AI_EvalFunc_FindEntry_C(mover, 1));
    S::mo_Entry2(Self()) = AIModel_Ref(AI_EvalFunc_FindEntry_C(mover, 2));
}

// The Bernstein form multiplied out: a + 2t (b - a) + t² (a - 2b + c). At t = 0.5 this is a
// quarter of a, half of b and a quarter of c, so b pulls the curve towards it and is in general
// not touched.
void NetworkMover_fn_Place(OBJ_tdst_GameObject *, MATH_tdst_Vector *out, float t, const MATH_tdst_Vector *a,
                           const MATH_tdst_Vector *b, const MATH_tdst_Vector *c) {
    using namespace VectorOps;
    const MATH_tdst_Vector bend = Add(Sub(*a, Scale(*b, 2.0f)), *c);
    *out = AddScaled(AddScaled(*a, Sub(*b, *a), 2.0f * t), bend, t * t);
}

void NetworkMover_fn_End(OBJ_tdst_GameObject *mover) {
    level_network_mover::S::Procedure scope(mover);
    for (int32_t i = 0; i < 2; ++i)
        level_network_mover::SendEnd(mover, Self(), i);
}

void NetworkMover_fn_SaveState(OBJ_tdst_GameObject *mover) {
    level_network_mover::S::Procedure scope(mover);
    level_network_mover::TraceWithoutOwner(Self());
}

void fn_FollowNetworkPath(OBJ_tdst_GameObject *mover, int32_t *out, const MATH_tdst_Vector *move) {
    level_network_mover::S::Procedure scope(mover);
    level_network_mover::Follow(mover, out, *move);
}

int IO_NetworkMover_InitTrack() { return level_network_mover::Init(); }
int IO_NetworkMover_RunTrack() { return level_network_mover::Run(); }
int IO_NetworkMover_StartTrack() { return level_network_mover::Start(); }
void IO_NetworkMover_RegisterTracks() { AI_RegisterCompiledList(&level_network_mover::g_list); }
