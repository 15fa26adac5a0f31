// The heal sources the hero walks up to: the nearest usable source of the
// object list ahead (kind 38, within 2 m, from 0.3 m below to 2 m above his
// feet) when its state is 2 (ready). The hero then takes one orientation
// step of 0.2 s to the point 0.8 m before it, facing it, into the ground
// movement, and the camera is told of the walk-in (code 217).
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/HealthSource.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kSourceKind = 38, kSourceFilter = IOListManager::C_Find_Distance | IOListManager::C_Find_Sight;
constexpr float kSourceReach = 2.0f, kSourceCone = 0.0f, kSourceBelow = 0.3f, kSourceAbove = 2.0f;
constexpr int32_t kReady = 2, kPoweredValue = 7, kPoweredWalk = 383, kWalk = 382;
constexpr int32_t kWalkSoundState = 6, kWalkClass = 3, kWalkState = 1031;
constexpr int32_t kCameraWalkIn = 217, kLevelEvent = 2;
constexpr float kStandOff = 0.8f, kTurnTime = 0.2f, kRewindDrain = 4.0f;
constexpr uint32_t kGroundTrack = 0xbb000013;

enum Ref { R_List, R_Rewind, R_Camera, R_Ground, R_Count };
RefCache<R_Count> g_healRefs(std::array<AIModel_tdst_Key, R_Count>{{{'(', AIModel_C_Key_IOListManager},
                                                                     {'(', AIModel_C_Key_RewindManager},
                                                                     {'(', AIModel_C_Key_Camera},
                                                                     {'\'', kGroundTrack}}});

bool MusicHoldsTheState() {
    const int32_t state = AI_EvalFunc_SNDStateGet_C();
    return state == 3 || state == 4 || state == 5;
}

void TellCamera(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction, const MATH_tdst_Vector &point,
                bool powered) {
    OBJ_tdst_GameObject *camera = g_healRefs.Object(R_Camera);
    if (!camera) return;
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(hero);
    message.af_Vector1[0] = direction.x, message.af_Vector1[1] = direction.y, message.af_Vector1[2] = direction.z;
    message.af_Vector2[0] = point.x, message.af_Vector2[1] = point.y, message.af_Vector2[2] = point.z;
    message.i_Int1 = kCameraWalkIn;
    message.i_Int2 = powered ? 1 : 0;
    message.i_Id = kLevelEvent;
    AI_EvalFunc_MSGSend_C(camera, &message);
}

} // namespace

void Vantor_fn_bUseHealSource(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    g_healRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *list = g_healRefs.Object(R_List);
    if (!list) return;
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    uint32_t found = 0;
    IOListManager::IOList_fn_FindObject(list, &found, kSourceFilter, kSourceKind, &at, &sight, kSourceReach,
                                        kSourceCone, at.z - kSourceBelow, at.z + kSourceAbove);
    S::o_LinkedObject(self) = found;
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(found);
    if (!source) return;
    float state = 0.0f;
    IO_HealSource_fn_fGetState(source, &state);
    S::b_HealNoSource(self) = int32_t(std::lround(state));
    if (S::b_HealNoSource(self) != kReady) {
        S::o_LinkedObject(self) = 0;
        return;
    }
    int32_t flag = 0;
    IO_HealSource_fn_iGetFlag(source, &flag);
    if (flag == 0) IO_HealSource_fn_SetFlag(source, 1);

    const MATH_tdst_Vector there = Position(source);
    MATH_tdst_Vector direction{there.x - at.x, there.y - at.y, 0.0f};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length > 0.0f) direction = {direction.x / length, direction.y / length, 0.0f};
    const MATH_tdst_Vector point{there.x - kStandOff * direction.x, there.y - kStandOff * direction.y, at.z};
    const bool powered = S::i_PowerValue2220(self) == kPoweredValue;
    const int32_t walk = powered ? kPoweredWalk : kWalk;
    if (!MusicHoldsTheState()) AI_EvalFunc_SNDStateRequest_C(kWalkSoundState);
    S::i_OrientStep(self) = 0;
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &point, &direction, &C_Up, kTurnTime, walk, 0,
                                             g_healRefs.Value(R_Ground), C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    S::i_LandingMove(self) = 0;
    S::i_MoveItem(self) = C_NoAction;
    S::v_BlendStartSight(self) = direction;
    S::i_MoveValue912(self) = 0.0f;
    S::i_BehaviourMode(self) = kWalkClass;
    S::i_BehaviourState(self) = kWalkState;
    VCR_Manager_fn_DrainRewindBudget(g_healRefs.Object(R_Rewind), kRewindDrain);
    TellCamera(hero, direction, point, powered);
    *out = 1;
}
