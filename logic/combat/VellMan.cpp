// The soldier model's life cycle: its spawn order and registration, the
// attacker slot a level event holds, scripted actions, destinations,
// guarding, death and the hand-back to its spawner, with its three tracks.
#include "logic/combat/VellMan.h"

#include <array>
#include <iterator>

#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/VellManAppear.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/hero/VantorActorMessage.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// These four are tested against mi_ActorFlags. The spawn order clears the first two again when
// mi_TeleportAllowed is 0, and the last makes VellEnemy_fn_ChangeNetwork leave the link state as
// it is.
constexpr int32_t kHideOnSpawn = 0x4000, kPlaceAtNetwork = 0x8000, kAimAtHero = 0x800, kFixedNetwork = 0x800000;
constexpr int32_t kAimAtHeroMark = 0x400, kExtraChannels = 5;
// Pairs of a flag bit and the weight it adds. The weights add up, so the first and third bits
// together give 2 + 5 = 7. The third flag is the sign bit, hence the cast from an unsigned
// literal.
constexpr int32_t kWeightBits[3][2] = {{0x20000000, 2}, {0x40000000, 3}, {int32_t(0x80000000u), 5}};
constexpr int32_t kBroughtIn = 3;
constexpr int32_t kActorList = 1, kRemovalKind = 6, kDeadState = 6, kDeadBehaviour = 64;
constexpr int32_t kGuardStance = 16, kIdle = 0, kScriptedBehaviour = 130, kVellManMode2 = 2;
constexpr int32_t kAfterScript = 0x8000000, kBlockingClass = 0x10000;
constexpr int32_t kDestinationCode = 6235, kSignalId = 8, kSignalInt = 22;
// The first value backdates an immediate death, the second is the tolerance for reaching a
// destination, and the third is a crumble distance far beyond ordinary level coordinates.
constexpr float kBodyGoesAfter = 15.0f, kArrival = 0.15f, kFarCrumble = 1e8f;
constexpr uint32_t kSignalKey = 0x320031fa;

// The names index the key table below, so both must keep the same order. A new key goes before
// kKeys, which sizes the cache, and at the same position in the table.
enum { kVellManKeyCombat, kKeyActors, kKeyGlobalState, kKeySignal, kKeyRemoval, kKeyDead, kKeyPathModel, kKeys };
RefCache<kKeys> g_vellManRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_ActorManager},
                                                            {'(', AIModel_C_Key_GlobalState},
                                                            {'(', kSignalKey},
                                                            {'\'', VellMan_C_RemovalCallbackKey},
                                                            {'\'', VellMan_C_DeadTrackKey},
                                                            {'*', ScriptedPath_C_ModelKey}}});

OBJ_tdst_GameObject *Soldier() { return AI_gpst_CurrentGameObject; }

// A manager still in the world: while a world closes, the managers may go before the soldier.
OBJ_tdst_GameObject *VellManManager(int key) {
    // The cache is refreshed before the lookup, and the result is then checked against the world
    // table. Callers must accept null and skip their manager work.
    g_vellManRefs.Refresh();
    OBJ_tdst_GameObject *manager = g_vellManRefs.Object(key);
    return AI_EvalFunc_OBJInWorldTable_C(manager) ? manager : nullptr;
}

OBJ_tdst_GameObject *VellManCombat() { return VellManManager(kVellManKeyCombat); }

// The music state is asked first, and vulnerability matters only when no music is on. With no
// combat manager, music stays 0 and vulnerability alone decides.
bool VellManInCombat(OBJ_tdst_GameObject *soldier) {
    int32_t music = 0, vulnerable = 0;
    if (OBJ_tdst_GameObject *combat = VellManCombat()) CombatMgr_fn_bIsMusicOn(combat, &music);
    if (!music) Enemy_fn_IsVulnerable(soldier, &vulnerable);
    return music || vulnerable;
}

const AI_tdst_Instance *GlobalState() {
    g_vellManRefs.Refresh();
    OBJ_tdst_GameObject *state = g_vellManRefs.Object(kKeyGlobalState);
    return state ? AI_InstanceOf(state) : nullptr;
}

void Hide(OBJ_tdst_GameObject *soldier, int32_t hidden) { AI_EvalFunc_OBJHiddenSet_C(soldier, hidden); }

// The two masks are complementary: (-1, 0) switches on and (0, -1) switches off. The cob flags and
// the instance flags are changed together so that they stay in step.
void SetCollision(OBJ_tdst_GameObject *soldier, bool on) {
    AI_EvalFunc_COLCobFlagsSetMask_C(soldier, on ? -1 : 0, on ? 0 : -1);
    AI_EvalFunc_COLInstanceFlags_C(soldier, on ? -1 : 0, on ? 0 : -1);
}

void RemoveFromHeroAttackers(OBJ_tdst_GameObject *soldier) {
    if (OBJ_tdst_GameObject *combat = VellManCombat()) CombatMgr_fn_RemoveAttacker(combat, AIModel_Ref(soldier));
}

} // namespace

// One word carries two values: the top byte goes to mi_WaveComboByte and the low 16 bits are the
// action number. For example, 0x05000010 gives byte 5 and action 16, and with alternate set the
// action becomes 0x80000010. With lookUp, the registered word replaces the plain action, which
// stays as the preset value.
void Enemy_fn_SetAnimChannelMode(OBJ_tdst_GameObject *soldier, int32_t action, int32_t alternate, int32_t lookUp) {
    S::Procedure scope(soldier);
    int32_t word = action;
    if (lookUp) CombatActor::fni_GetRegisteredAction(soldier, &word, action);
    int32_t changed = 0;
    fn_ChangeBehavior(soldier, &changed, word);
    // The shift is done unsigned so that a set top bit isn't smeared: 0x80000000 gives 128, not
    // -128.
    S::mi_WaveComboByte(Self()) = int32_t(uint32_t(word) >> 24);
    const int32_t number = word & 0xffff;
    CombatActor::fn_SetAction(soldier, alternate ? int32_t(uint32_t(number) | 0x80000000u) : number);
}

// A positive mf_DissolveDeath brings the soldier in through action 94; otherwise it is simply
// unhidden.
void Enemy_fn_ShowOrFade(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    constexpr int32_t kAppear = 94;
    if (S::mf_DissolveDeath(Self()) > 0.0f)
        Enemy_fn_StartAction(soldier, kAppear, 1, 1);
    else
        Hide(soldier, 0);
}

// Records the link between two nodes: its flags, the time of the step and the strafing ban. It
// doesn't store the new network, so a caller that moves the soldier must write mo_ZoneReference
// itself.
void VellEnemy_fn_ChangeNetwork(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!to) {
        AIModel_Trace("AI Error: No network to change to");
        return;
    }
    // A soldier fixed to its network, or one that stays on the same node, keeps its earlier step
    // time and link flags.
    if ((S::mi_ActorFlags(self) & kFixedNetwork) || from == to) return;
    OBJ_tdst_GameObject *root = Network_fn_Root(AI_EvalFunc_NETFirstGet_C(to));
    if (!root) return;
    // Without a starting node, the root is asked for one, and the link flags are then read from
    // that node.
    if (!from) {
        Network_fn_GetNextNode(root, &from, nullptr);
        if (!from) AIModel_Trace("AI Error: No node to start the network from");
    }
    // Starts at 0 so that a link for which nothing is written counts as having no flags.
    int32_t flags = 0;
    Network_fn_GetLinkFlags(root, &flags, from, to);
    S::mf_PathStepTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_PathStepFlags(self) = flags;
    S::mi_NoStrafe(self) = flags & 1;
    // This only reports, as the flags are already stored. Flags 2 or 16 are expected together with
    // 4: 18 is reported, 22 is not.
    if (!(flags & 4) && (flags & (2 | 16))) AIModel_Trace("AI Error: Link flags without a passage");
}

void VellEnemy_fn_HideExtraShapes(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Channel 0 marks an unused entry and is skipped without a random draw. A used channel is
    // hidden only on a draw of 1, so soldiers of the same model can look different. The lookup
    // comes after the draw, so a channel absent from the shape is reported only when it was drawn.
    for (int32_t i = 0; i < kExtraChannels; ++i) {
        const int32_t channel = S::ai_ExtraChannels(self, i);
        if (channel == 0 || AI_EvalFunc_MATHRandInt_C(0, 2) != 1) continue;
        if (OBJ_tdst_GameObject *shape = AI_EvalFunc_FindEntry_C(soldier, channel))
            Hide(shape, 1);
        else
            AIModel_Trace("AI Error: Extra Visual Channel was Not found in the Shape");
    }
}

// Reads the spawner from the message's sender, the network node from its second reference, the
// event number from i_Int2 and the kind of entry from f_Float1. It settles visibility, weight and
// network first, and ends by sending the soldier its first combat order.
void VellMan_fn_OnSpawnOrder(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    VellEnemy_fn_HideExtraShapes(soldier, message);
    // Held by reference, so the bits cleared below are cleared in the soldier's stored flags too.
    int32_t &options = S::mi_ActorFlags(self);
    if (options & kHideOnSpawn) {
        if (S::mi_TeleportAllowed(self))
            Hide(soldier, 1);
        else
            options &= ~kHideOnSpawn;
    }
    // Both references may resolve to null, so each use below checks for that.
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message->st_Sender.ul_Word);
    OBJ_tdst_GameObject *network = AIModel_ResolveRef(message->st_Second.ul_Word);
    if (options & kPlaceAtNetwork) {
        if (S::mi_TeleportAllowed(self)) {
            // A sender with a nonzero actor state marks the soldier as brought in. The mark is set
            // before Enemy_fn_ShowOrFade, which may start the appearing action.
            int32_t state = 0;
            if (sender) fni_GetActorState(sender, &state);
            if (state) S::mi_EffectMode(self) = kBroughtIn;
            Enemy_fn_ShowOrFade(soldier);
            MATH_tdst_Vector at{};
            if (network) AI_EvalFunc_OBJPosGet_C(network, &at);
            // The order point takes x and y from the node but keeps the soldier's own height: a
            // node at (10, 20, 5) and a soldier at height 2 give (10, 20, 2).
            at.z = S::mv_Position(self).z;
            S::mv_OrderPoint(self) = at;
        } else {
            options &= ~kPlaceAtNetwork;
        }
    }
    // The mark goes into mi_Options1535, a different word from the actor flags tested here.
    if (options & kAimAtHero) S::mi_Options1535(self) |= kAimAtHeroMark;
    // With none of the three bits set, mf_SpawnWeight keeps its value instead of becoming 0. With
    // the first two set, it becomes 2 + 3 = 5.
    if (options & (kWeightBits[0][0] | kWeightBits[1][0] | kWeightBits[2][0])) {
        int32_t weight = 0;
        for (const auto &bit : kWeightBits)
            if (options & bit[0]) weight += bit[1];
        S::mf_SpawnWeight(self) = float(weight);
    }
    // This must come before the next assignment, because mo_ZoneReference still holds the node the
    // soldier is leaving.
    VellEnemy_fn_ChangeNetwork(soldier, AIModel_ResolveRef(S::mo_ZoneReference(self)), network);
    S::mo_ZoneReference(self) = AIModel_Ref(network);
    S::mo_Spawner(self) = message->st_Sender.ul_Word;
    S::mi_EventNumber(self) = message->i_Int2;
    OBJ_tdst_GameObject *root = network ? Network_fn_Root(AI_EvalFunc_NETFirstGet_C(network)) : nullptr;
    // An f_Float1 of exactly 1 moves the soldier one node further at once, so the zone reference
    // ends on the node after the one in the message.
    if (root && message->f_Float1 == 1.0f) {
        OBJ_tdst_GameObject *next = nullptr;
        Network_fn_GetNextNode(root, &next, network);
        VellEnemy_fn_ChangeNetwork(soldier, network, next);
        S::mo_ZoneReference(self) = AIModel_Ref(next);
    }
    // f_Float1 of 1 gives order kind 3, 2 gives kind 2, and other values, 0 included, give kind 1.
    const int32_t kind = message->f_Float1 == 1.0f ? 3 : message->f_Float1 == 2.0f ? 2 : 1;
    AI_tdst_Message order{};
    Vantor_fn_BuildActorMessage(soldier, &order, kind);
    fn_SendCombatOrder(soldier, &order);
}

// A nonzero mi_Disengaged marks a held slot. A grant counts only when its value is this soldier's
// event number, while VellMan_C_WithdrawAll applies whatever the event number is.
void VellMan_fn_GrantAttackerSlot(OBJ_tdst_GameObject *soldier, int32_t value) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (value == VellMan_C_WithdrawAll) {
        // The immediate form of VellEnemy_fn_Die doesn't hide the soldier, so it is hidden here
        // first, even when mi_KeepVisibleDead is set.
        Hide(soldier, 1);
        VellEnemy_fn_Die(soldier, 1);
        return;
    }
    // A repeated grant stops here, so mf_AttackerSlotTime keeps the time of the first one.
    if (value != S::mi_EventNumber(self) || S::mi_Disengaged(self) != 0) return;
    S::mi_Disengaged(self) = 1;
    S::mf_AttackerSlotTime(self) = AI_EvalFunc_TIMEGet_C();
    // Only a soldier with a target is taken out of that target's layout, and only while the combat
    // manager is in the world.
    if (S::mo_Target(self) && VellManCombat()) CombatMgr_fn_LeaveLayout(VellManCombat(), S::mo_Target(self), AIModel_Ref(soldier));
    S::mi_HurtAwaitingSlot(self) = 0;
}

// The counterpart of VellMan_fn_GrantAttackerSlot. It needs the same event number and a slot held
// with the value 1, so a second release changes nothing.
void VellMan_fn_ReleaseAttackerSlot(OBJ_tdst_GameObject *soldier, int32_t value) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (value != S::mi_EventNumber(self) || S::mi_Disengaged(self) != 1) return;
    S::mi_Disengaged(self) = 0;
    S::mf_AttackerSlotTime(self) = 0.0f;
    if (S::mo_Target(self)) RemoveFromHeroAttackers(soldier);
}

// Nothing is refused here: the check only traces. While mi_WeaponModifiers is nonzero, a message
// passes silently only if its code is 559 and a 558 can be found for the soldier.
void VellMan_fn_CheckScriptMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message) {
    S::Procedure scope(soldier);
    constexpr int32_t kFirst = 558, kSecond = 559;
    if (S::mi_WeaponModifiers(Self()) && !(message->i_Int1 == kSecond && AI_EvalFunc_MSGFind_C(soldier, 2, kFirst) >= 0))
        AIModel_Trace("AI Error: Script message out of its pair");
}

void VellMan_fn_IsScriptIdle(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_ScriptRunning(Self()) == 0;
}

// Only stores the request; VellMan_fn_StartScriptedAction sets it running. A later message
// overwrites an earlier one.
void VellMan_fn_StoreScriptedAction(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_ScriptStored(self) = 1;
    // This is still a delay, not a clock time. A value of 2.5 started at time 100 becomes 102.5 in
    // VellMan_fn_StartScriptedAction.
    S::mf_ScriptedStart(self) = message->f_Float1;
    S::mi_ScriptParameter(self) = message->i_Int2;
    S::mf_ScriptFloat(self) = message->f_Float2;
    S::mv_ScriptedPosition(self) = {message->af_Vector2[0], message->af_Vector2[1], message->af_Vector2[2]};
    // The action number travels as a float in the message's first vector and is converted here.
    S::mi_ScriptedAction(self) = AIModel_FloatSwitch(message->af_Vector1[0]);
}

namespace {

// What starting and playing a scripted action share: the behaviour of the scripted action and its action.
void EnterScriptedAction(OBJ_tdst_GameObject *soldier) {
    // Callers read mi_Mode and save the action to resume before coming here, because the steps
    // below enter mode 2 and replace the current action.
    AI_tdst_Instance *self = Self();
    S::mf_Value(self) = 0.0f;
    S::mf_Value2(self) = 0.0f;
    const MATH_tdst_Vector still{};
    // The speed is zeroed so that movement from the previous action doesn't carry on into the
    // scripted one.
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    CombatActor::VellEnemy_fn_EnterMode2(soldier);
    // Behaviour and action come from different places: the behaviour word is the one registered
    // for 130, while the action played is the stored mi_ScriptedAction.
    int32_t word = -1, changed = 0;
    CombatActor::fni_GetRegisteredAction(soldier, &word, kScriptedBehaviour);
    fn_ChangeBehavior(soldier, &changed, word);
    S::mi_WaveComboByte(self) = int32_t(uint32_t(word) >> 24);
    CombatActor::fn_SetAction(soldier, S::mi_ScriptedAction(self));
}

} // namespace

void VellMan_fn_StartScriptedAction(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_ScriptRunning(self) = 1;
    S::mi_ScriptCleared(self) = 0;
    // Turns the stored delay into a clock time. It must happen once per stored request, as a
    // second start would add the clock again.
    S::mf_ScriptedStart(self) += AI_EvalFunc_TIMEGet_C();
    // In mode 2 the resume action saved earlier is kept, so that the current action doesn't
    // overwrite it.
    if (S::mi_Mode(self) != kVellManMode2) S::mi_ResumeAction(self) = S::mi_RequestedAction(self);
    EnterScriptedAction(soldier);
}

// Unlike VellMan_fn_StartScriptedAction, this leaves the running flag and the start time alone. In
// mode 2 an action above C_AltStanceOffset is saved without the offset, so offset + 16 is resumed
// as 16; a lower one leaves the saved action unchanged.
void VellMan_fn_PlayScriptedAction(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t current = S::mi_RequestedAction(self);
    if (S::mi_Mode(self) != kVellManMode2)
        S::mi_ResumeAction(self) = current;
    else if (current > CombatActor::C_AltStanceOffset)
        S::mi_ResumeAction(self) = current - CombatActor::C_AltStanceOffset;
    EnterScriptedAction(soldier);
}

void VellMan_fn_EndScriptedAction(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_ScriptRunning(self) = 0;
    S::mi_ActionReplaceable(self) = 1;
    CombatActor::VellEnemy_fn_StampReactionEnd(soldier);
    // -1 means that no action was saved. The soldier then goes to the guard stance when in combat,
    // or to idle otherwise.
    if (S::mi_ResumeAction(self) == -1) {
        Enemy_fn_StartAction(soldier, VellManInCombat(soldier) ? kGuardStance : kIdle, 1, 1);
        if (S::mi_WaveComboByte(self) != kBlockingClass) S::mi_WaveComboByte(self) = kAfterScript;
    } else {
        Enemy_fn_StartAction(soldier, S::mi_ResumeAction(self), 0, 1);
        // The saved action is used up, so the next end without a new save takes the branch above.
        S::mi_ResumeAction(self) = -1;
    }
    if (S::mi_Mode(self) != kVellManMode2) CombatActor::VellEnemy_fn_EnterMode2(soldier);
}

constexpr int32_t kListedActors = 10;

void ScriptedPath_fn_IsActorListed(OBJ_tdst_GameObject *sender, int32_t *out, uint32_t reference) {
    *out = 0;
    // Level scripts of other models send scripted actions too: they list nobody.
    g_vellManRefs.Refresh();
    // The sender must be confirmed as a scripted path before its slots are read, since another
    // model's variables would be misread through this layout.
    const auto *path = Mem_WordTo<AI_tdst_Model>(g_vellManRefs.Value(kKeyPathModel));
    if (!sender || !path || !AI_EvalFunc_AIModelIs_C(sender, path)) return;
    // From here on Self() is the sender's instance, which the list lookup below relies on.
    SlotsScriptedPath::Procedure scope(sender);
    *out = AIModel_RefListFind([](int32_t j) { return SlotsScriptedPath::ao_PointActors(Self(), j); },
                               kListedActors, reference) >= 0;
}

void VellEnemy_fn_bIsListedActor(OBJ_tdst_GameObject *soldier, int32_t *out, OBJ_tdst_GameObject *sender) {
    S::Procedure scope(soldier);
    // mo_WeaponOwner is read as an argument, so it still comes from the soldier, before the callee
    // switches the scope to the sender.
    ScriptedPath_fn_IsActorListed(sender, out, S::mo_WeaponOwner(Self()));
}

void VellMan_fn_OnDestinationMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message) {
    S::Procedure scope(soldier);
    // A soldier in a special state ignores new destinations. VellEnemy_fn_Die sets such a state,
    // so a dead soldier accepts none.
    if (S::mi_SpecialState(Self()) != 0) return;
    S::mi_DestinationPending(Self()) = 1;
    // The whole message is copied, because the later checks read its id, its code and its first
    // vector.
    S::mm_Destination(Self()) = *message;
}

void VellMan_fn_IsAtDestination(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    const AI_tdst_Message &destination = S::mm_Destination(Self());
    const MATH_tdst_Vector point{destination.af_Vector1[0], destination.af_Vector1[1], destination.af_Vector1[2]};
    const MATH_tdst_Vector own = S::mv_Position(Self());
    *out = AI_EvalFunc_MATHVecNear_C(&own, &point, kArrival);
}

void VellMan_fn_CheckDestination(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    const AI_tdst_Message &destination = S::mm_Destination(Self());
    // An id of 0 means a cleared destination. Other codes are left pending here even if the
    // soldier already stands at the point.
    if (destination.i_Id == 0 || destination.i_Int1 != kDestinationCode || !S::mi_DestinationPending(Self())) return;
    int32_t arrived = 0;
    VellMan_fn_IsAtDestination(soldier, &arrived);
    if (arrived) VellMan_fn_ClearDestination(soldier);
}

void VellMan_fn_ClearDestination(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_Strafing(Self()) = 0;
    S::mi_DestinationPending(Self()) = 0;
    // Only the id is reset, which is enough for VellMan_fn_CheckDestination; the rest of the old
    // message stays in the slot.
    S::mm_Destination(Self()).i_Id = 0;
}

void VellMan_fn_StartGuard(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // These steps run on each call, even when the soldier already guards. Only the effect part
    // further down is limited to the first.
    CombatActor::fn_ClearCombatSlots(soldier);
    CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
    Enemy_fn_StopAndIdle(soldier);
    Enemy_fn_AppendBlend(soldier, kFarCrumble, 0.1f);
    Enemy_fn_AppendBlend(soldier, 0.1f, 0.1f);
    // mi_Guarding keeps a repeated call from starting the effect again while it is on. Without
    // mi_GuardUsesEffect the flag isn't set at all.
    if (!S::mi_GuardUsesEffect(self) || S::mi_Guarding(self)) return;
    OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_Pelvis(self));
    Enemy_fn_SetCrumbleRange(soldier, effect, kFarCrumble);
    if (effect) Enemy_StartEffectModifier(effect, 1);
    S::mi_Guarding(self) = 1;
}

// Undoes the effect part of VellMan_fn_StartGuard: the flag is cleared so a later guard can start
// the effect again, and the crumble range is released before the modifier gets its closing value
// 4.
void VellMan_fn_StopGuard(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    Enemy_fn_StopAndIdle(soldier);
    if (!S::mi_GuardUsesEffect(self)) return;
    S::mi_Guarding(self) = 0;
    OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_Pelvis(self));
    Enemy_fn_ReleaseCrumbleRange(soldier, effect);
    if (effect) Enemy_StartEffectModifier(effect, 4);
}

void VellMan_fn_SendSignal22(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    g_vellManRefs.Refresh();
    OBJ_tdst_GameObject *receiver = g_vellManRefs.Object(kKeySignal);
    if (!receiver) return;
    AI_tdst_Message signal{};
    signal.i_Id = kSignalId;
    signal.i_Int1 = kSignalInt;
    signal.f_Float1 = 2.0f;
    signal.af_Vector1[2] = 0.4f;
    // The spawner is given this same reference in VellMan_fn_ReleaseSpawner to name the soldier.
    signal.st_Second.ul_Word = S::mo_WeaponOwner(Self());
    AI_EvalFunc_MSGSend_C(receiver, &signal);
}

void VellMan_fn_ClearTarget(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *) {
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
}

// Stops the body, takes the soldier out of combat, marks it dead and then swaps its tracks. It can
// run twice, since VellMan_RemovalCallback calls it for a soldier that may already be dead;
// mi_SpawnerReleased keeps the spawner from being told of the same death again.
void VellEnemy_fn_Die(OBJ_tdst_GameObject *soldier, int32_t immediate) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_Busy(self) = 1;
    if (AI_EvalFunc_DYNFlagsGet_C(soldier) & 4) {
        const MATH_tdst_Vector none{};
        AI_EvalFunc_DYNGravitySet_C(soldier, &none);
    }
    // Collision goes off even when the body stays visible.
    SetCollision(soldier, false);
    if (!S::mi_KeepVisibleDead(self) && !immediate) Hide(soldier, 1);
    constexpr int32_t kShadow = 6;
    AI_EvalFunc_MDFDisable_C(soldier, kShadow, -1, 1);
    // Comes before the dead state is written and the tracks are changed, so combat is left while
    // the stance and behaviour still have their old values.
    VellMan_fn_LeaveCombat(soldier, immediate);
    Enemy_fn_DeathCleanup(soldier, immediate);
    S::mi_Stance(self) = kDeadBehaviour;
    S::mi_BehaviourNumber(self) = kDeadBehaviour;
    S::mi_SpecialState(self) = kDeadState;
    // An immediate death is dated 15 back: at time 100 it stores 85, where a normal death stores
    // 100. The body's waiting time has then already passed.
    S::mf_DeathTime(self) = AI_EvalFunc_TIMEGet_C() - (immediate ? kBodyGoesAfter : 0.0f);
    // The other tracks are emptied first, so the dead track in slot 2 is the one left of these
    // five. VellMan_DeadSwitchTrack later recognises a dead soldier by that slot.
    for (int32_t track : {3, 1, 0, 4}) AI_EvalFunc_AITrackChange_C(track, nullptr);
    g_vellManRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(2, g_vellManRefs.Function(kKeyDead));
}

void VellMan_fn_LeaveCombat(OBJ_tdst_GameObject *soldier, int32_t immediate) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    VellMan_fn_ReleaseSpawner(soldier, S::mo_Spawner(self));
    Enemy_fn_RestoreGridCell(soldier);
    CombatActor::fn_HideOrDestroyWeapons(soldier, immediate);
    const AI_tdst_Instance *state = GlobalState();
    OBJ_tdst_GameObject *combat = VellManCombat();
    const uint32_t own = AIModel_Ref(soldier);
    // Attack state, attacker entry and actor entry are withdrawn only while mi_CompanionFights is
    // set and the combat manager is still in the world.
    if (state && SlotsGlobalState::mi_CompanionFights(state) && combat) {
        if (S::mo_Target(self)) CombatMgr_fn_SetSlotAttackState(combat, S::mo_Target(self), own, 0);
        CombatMgr_fn_RemoveAttacker(combat, own);
        CombatMgr_fn_RemoveActor(combat, S::mi_ActorType(self), own);
    }
    if (state && SlotsGlobalState::mi_ActorManager(state))
        if (OBJ_tdst_GameObject *actors = VellManManager(kKeyActors)) Actor_Manager_RemoveActor(actors, kActorList, soldier);
    // Cleared only now, because the attack state above is reset through the target.
    S::mo_Target(self) = 0;
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
}

void VellMan_fn_ReleaseSpawner(OBJ_tdst_GameObject *soldier, uint32_t spawner) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Makes the notice to the spawner happen once. The flag is set only after an owner was told,
    // so a call that finds no owner leaves it clear.
    if (S::mi_SpawnerReleased(self)) return;
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(spawner);
    if (!owner) {
        RemoveFromHeroAttackers(soldier);
        return;
    }
    // The spawner counts a soldier holding an attacker slot as alive.
    const int32_t life = S::mi_Life(self);
    if (S::mi_Disengaged(self)) S::mi_Life(self) = 1;
    Spawner_fn_ChildActorKilled(owner, S::mo_WeaponOwner(self));
    // The raised life exists only for the call above. A dead soldier with a slot reads 1 during
    // the call and 0 again afterwards.
    S::mi_Life(self) = life;
    S::mi_SpawnerReleased(self) = 1;
}

void VellMan_fn_UnlistFromSpawner(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(S::mo_Spawner(Self())))
        Spawner_fn_RemoveActor(spawner, S::mo_WeaponOwner(Self()));
}

// Held means that the spawner holds actors and doesn't let them go: holds 1 and letsGo 0 give 1,
// holds 1 and letsGo 1 give 0. Without a spawner the answer is 0.
void VellMan_fn_IsHeldBySpawner(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = 0;
    OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(S::mo_Spawner(Self()));
    if (!spawner) return;
    int32_t holds = 0, letsGo = 0;
    Spawner_fn_bHoldsActor(spawner, &holds);
    Spawner_fn_bLetsActorGo(spawner, &letsGo);
    *out = holds && !letsGo;
}

// Enters the soldier with both managers, prepares its effect and stance, and registers the removal
// callback. It finishes in a single run.
int VellMan_RegistrationTrack() {
    OBJ_tdst_GameObject *soldier = Soldier();
    // The slots may be read only once the instance is known to fit this layout.
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_vellManRefs.Refresh();
    S::mi_MapChangeSeen(self) = 0;
    if (OBJ_tdst_GameObject *actors = g_vellManRefs.Object(kKeyActors)) Actor_Manager_AddActor(actors, kActorList, soldier);
    int32_t added = 0;
    if (OBJ_tdst_GameObject *combat = VellManCombat()) CombatMgr_fn_bAddActor(combat, &added, S::mi_ActorType(self), soldier);
    // A combat manager that is absent also leaves added at 0, so the trace covers that case as
    // well as a refusal.
    if (!added) AIModel_Trace("AI Error: The soldier could not join the combat manager");
    Enemy_fn_SetupCrumbleEffect(soldier, AIModel_ResolveRef(S::mo_Pelvis(self)));
    Enemy_fn_SetStanceLayers(soldier);
    CombatActor::fn_SetAction(soldier, VellManInCombat(soldier) ? kGuardStance : kIdle);
    // Ties the removal to this soldier, so that VellMan_RemovalCallback can withdraw what was
    // registered above.
    AI_EvalFunc_AIKeyedEntryAdd_C(soldier, soldier, kRemovalKind, g_vellManRefs.Function(kKeyRemoval));
    return AIModel_C_TrackDone;
}

int VellMan_RemovalCallback() {
    OBJ_tdst_GameObject *soldier = Soldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    VellEnemy_fn_Die(soldier, 1);
    // A spawner already told through VellMan_fn_ReleaseSpawner isn't asked to remove the soldier a
    // second time.
    if (!S::mi_SpawnerReleased(Self())) VellMan_fn_UnlistFromSpawner(soldier);
    // The post effect is cleared only if it was used and its value isn't exactly 0.5.
    if (S::mi_PostEffectUsed(Self()) && S::mf_PostEffect(Self()) != 0.5f) Enemy_fn_ClearPostEffect(soldier);
    return AIModel_C_TrackDone;
}

int VellMan_DeadSwitchTrack() {
    OBJ_tdst_GameObject *soldier = Soldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_vellManRefs.Refresh();
    const MATH_tdst_Vector still{};
    // Track 2 tells dead from alive. The null test comes first, so an empty track can't match a
    // dead function that is itself null.
    if (self->apst_TrackFunction[2] && self->apst_TrackFunction[2] == g_vellManRefs.Function(kKeyDead)) {
        AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
        AI_EvalFunc_DYNGravitySet_C(soldier, &still);
        SetCollision(soldier, false);
        if (!S::mi_KeepVisibleDead(self)) Hide(soldier, 1);
    } else {
        // A living soldier gets back what death took away: downward gravity of 25, collision and
        // visibility.
        const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f};
        AI_EvalFunc_DYNGravitySet_C(soldier, &gravity);
        SetCollision(soldier, true);
        Hide(soldier, 0);
    }
    // The resets from here on apply to both cases, so neither a dead nor a living soldier keeps
    // old flashes or effects.
    Enemy_fn_ResetEffectMode(soldier);
    Enemy_fn_ClearPostEffect(soldier);
    Enemy_fn_ResetSecondFlash(soldier);
    Enemy_fn_ResetFlashEffect(soldier);
    Enemy_fn_ResetPelvisChannels(soldier);
    for (int32_t w = 0; w < 3; ++w) {
        // The flags are cleared even for an empty weapon slot; the modifier is disabled only on a
        // weapon that resolves.
        S::ai_WeaponFlags(self, w) = 0;
        if (OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(S::mo_Weapons(self, w)))
            AI_EvalFunc_MDFDisable_C(weapon, 9, -1, 1);
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kVellManRows[] = {{VellMan_C_RegistrationTrackKey, VellMan_RegistrationTrack},
                                     {VellMan_C_RemovalCallbackKey, VellMan_RemovalCallback},
                                     {VellMan_C_DeadSwitchTrackKey, VellMan_DeadSwitchTrack}};
// The row count comes from the table itself, so a new track needs only a new row. Registration
// receives this list's address, so the list has static storage.
AI_tdst_CompiledList g_vellManList{kVellManRows, int32_t(std::size(kVellManRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellMan_RegisterTracks() { AI_RegisterCompiledList(&g_vellManList); }
