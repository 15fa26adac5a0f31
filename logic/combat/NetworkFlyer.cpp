// The network flyer's tracks and procedures.
#include "logic/combat/NetworkFlyer.h"

#include <iterator>

#include "NetworkFlyerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/FlightSteering.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace VectorOps;
using N = SlotsNetworkFlyer;

namespace {

constexpr int32_t kEventId = 2, kStart = 550, kStop = 527, kSlowed = 2, kReady = int32_t(0x80000000u);
constexpr float kReach = 5.0f;

// Holds the fly track's key alone, hence Function(0) in OnCommand, which refreshes the table
// first.
RefCache<1> g_networkFlyerRefs(std::array<AIModel_tdst_Key, 1>{{{'\'', NetworkFlyer_C_FlyKey}}});

NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(uint32_t(N::mi_Network(self))); }

} // namespace

// Start shows the flyer, gives it a first node and puts the fly track on track 2; stop hides it
// and clears that track. Other commands just set the result to 0.
void NetworkFlyer_fn_OnCommand(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message) {
    N::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_networkFlyerRefs.Refresh();
    *out = 0;
    if (message->i_Int1 == kStart) {
        AI_EvalFunc_OBJHiddenSet_C(flyer, 0);
        // A message whose second object does not resolve keeps the network already stored.
        if (OBJ_tdst_GameObject *second = AIModel_ResolveRef(message->st_Second.ul_Word))
            N::mi_Network(self) = int32_t(Ref32::Of(AI_EvalFunc_NETFirstGet_C(second)).ul_Word);
        // No current node is passed, as the flyer is not on the network yet. The first target is
        // the node's plain position; a random height is added from the next node on.
        OBJ_tdst_GameObject *first = AI_EvalFunc_NETNextGet_C(flyer, Network(self), nullptr, 1, -1);
        N::mo_Node(self) = AIModel_Ref(first);
        if (first) N::mv_Target(self) = PositionOf(first);
        AI_EvalFunc_ACTActionSet_C(flyer, 0);
        AI_EvalFunc_AITrackChange_C(2, g_networkFlyerRefs.Function(0));
    } else if (message->i_Int1 == kStop) {
        AI_EvalFunc_OBJHiddenSet_C(flyer, 1);
        AI_EvalFunc_AITrackClear_C(2);
    }
}

// Gives the velocity change for this frame, not a velocity. The factor dt * 60 is 1 at 60 frames
// per second and 2 at 30, so the pull per second stays the same. The flyer's position is the one
// MainTrack stored, not a fresh reading.
void NetworkFlyer_fn_Steer(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *target) {
    N::Procedure scope(flyer);
    *out = Scale(Flight_Clamp(Sub(*target, N::mv_OwnPosition(Self())), 0.25f), AI_EvalFunc_TIMEGetDt_C() * 60.0f);
}

void NetworkFlyer_fn_AnimateWings(OBJ_tdst_GameObject *flyer) {
    N::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    static constexpr Flight_tdst_Wings kWings{{2, 1, 0}, -3.0f, -1.0f, 10.0f};
    // The vertical speed drives the beat, and the wing rate is passed by address so that it
    // carries over between frames.
    Flight_WingBeat(flyer, kWings, N::mv_Velocity(self).z, &N::mf_WingRate(self));
}

int NetworkFlyer_SetupTrack() {
    OBJ_tdst_GameObject *flyer = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!N::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_OBJHiddenSet_C(flyer, 0);
    AI_EvalFunc_AIByteSet_C(flyer, 127);
    AI_EvalFunc_MSGEnable_C(flyer);
    AI_EvalFunc_DYNHighFlagSet_C(flyer);
    // Or-ed in so that the other flag bits survive.
    N::mi_Flags(self) |= kReady;
    return AIModel_C_TrackDone;
}

int NetworkFlyer_MainTrack() {
    OBJ_tdst_GameObject *flyer = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!N::Fits(self)) return AIModel_C_TrackDone;
    // Position and sight are stored before the messages are handled; FlyTrack and Steer work from
    // the stored position, so this track has to keep running beside them.
    N::mv_OwnPosition(self) = PositionOf(flyer);
    AI_EvalFunc_OBJSightGet_C(flyer, &N::mv_Sight(self));
    N::mf_TimeFactor(self) = Flight_SlowDown(flyer, &N::mi_Flags(self), kSlowed, N::mf_SlowStart(self), N::mf_TimeFactor(self));
    while (AI_EvalFunc_MSGCount_C(flyer) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(flyer);
        int32_t out = 0;
        if (message.i_Id == kEventId) NetworkFlyer_fn_OnCommand(flyer, &out, &message);
    }
    return AIModel_C_TrackDone;
}

int NetworkFlyer_FlyTrack() {
    OBJ_tdst_GameObject *flyer = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!N::Fits(self)) return AIModel_C_TrackDone;
    if (Distance(N::mv_OwnPosition(self), N::mv_Target(self)) < kReach) {
        OBJ_tdst_GameObject *next = AI_EvalFunc_NETNextGet_C(flyer, Network(self), AIModel_ResolveRef(N::mo_Node(self)), 1, -1);
        N::mo_Node(self) = AIModel_Ref(next);
        // With no next node the old target stays and the node reference is empty, so while the
        // flyer remains within reach each run repeats the lookup without a current node.
        if (next) {
            MATH_tdst_Vector low{}, high{};
            AI_EvalFunc_COLBVMinGet_C(next, &low);
            AI_EvalFunc_COLBVMaxGet_C(next, &high);
            // The height is drawn between the bottom and top of the node's bounding volume and
            // added to its position: a node at z 10 with bounds -2 and 4 and a draw of 1.5 gives a
            // target at z 11.5.
            N::mf_NodeHeight(self) = AI_EvalFunc_MATHRandFloat_C(low.z, high.z);
            N::mv_Target(self) = Add(PositionOf(next), {0.0f, 0.0f, N::mf_NodeHeight(self)});
        }
    }
    // A zero velocity has no direction for the sight and banking below, so a slight upward one
    // replaces it.
    if (IsZero(N::mv_Velocity(self))) N::mv_Velocity(self) = {0.0f, 0.0f, 0.1f};
    // Must be saved before the pull is added, because the bank is computed from the difference
    // between the two velocities.
    N::mv_PrevVelocity(self) = N::mv_Velocity(self);
    MATH_tdst_Vector pull{};
    NetworkFlyer_fn_Steer(flyer, &pull, &N::mv_Target(self));
    N::mv_Velocity(self) = Flight_LimitSpeed(Add(N::mv_Velocity(self), pull), N::mf_MinSpeed(self), N::mf_MaxSpeed(self));
    AI_EvalFunc_DYNSpeedSet_C(flyer, &N::mv_Velocity(self));
    // Banked by ten times the turn from the new velocity back to the previous one.
    N::mf_Bank(self) = Flight_Bank(N::mf_Bank(self), N::mv_Velocity(self), N::mv_PrevVelocity(self), 10.0f, AI_EvalFunc_TIMEGetDt_C());
    const MATH_tdst_Vector up = Flight_BankedUp(N::mv_Velocity(self), N::mf_Bank(self)), sight = Unit(N::mv_Velocity(self));
    AI_EvalFunc_OBJRotationSet_C(flyer, &sight, &up);
    NetworkFlyer_fn_AnimateWings(flyer);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{NetworkFlyer_C_MainKey, NetworkFlyer_MainTrack},
                                     {NetworkFlyer_C_SetupKey, NetworkFlyer_SetupTrack},
                                     {NetworkFlyer_C_FlyKey, NetworkFlyer_FlyTrack}};
// Registration passes this list's address, and the list points to kRows, so both are kept at
// namespace scope, where they outlive the call.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, N::Info().ul_Words};

} // namespace

void NetworkFlyer_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
