// The bird group's lists, engagement, release and messages; see BirdGroup.h.
#include "logic/combat/BirdGroup.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "BirdGroupLayout.h"
#include "HoverFlyerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/Spawner.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEventModel.h"

namespace {

using G = SlotsBirdGroup;
using B = SlotsHoverFlyer;

// These ids are compared with a message's i_Id in Morrak_Combat_Manager_Messages; kEventId is also
// the id put on the orders sent to members.
constexpr int32_t kEventId = 2, kSaveId = 7, kActivate = 107, kNotice = 110, kMapChange = 111;
// kOrder, kRemove and kRegister travel in i_Int1 of a kEventId message. kPlaces bounds both the
// places list and the trigger volumes, so the two share one size.
constexpr int32_t kOrder = 550, kRemove = 525, kRegister = 526, kPlaces = 4;
// kEngage and kCallBack are the two roles an order carries in f_Float1. kMemberSpeed serves as a
// life value: Register writes it to a member's life and full life.
constexpr float kEngage = 1.0f, kCallBack = 3.0f, kMemberSpeed = 10.0f;
// Bird states out of the fight, and the one already fighting (no order sent).
constexpr int32_t kDying = 4, kDead = 6, kFighting = 3;

// The order must match the entries of g_birdGroupRefs, since each enumerator is the index of its
// key; kKeys is the size.
enum { kKeyHero, kKeyBird, kKeyWatch, kKeyEngaged, kKeys };
RefCache<kKeys> g_birdGroupRefs({{{'(', AIModel_C_Key_Hero},
                                  {'*', HoverFlyer_C_ModelKey},
                                  {'\'', BirdGroup_C_WatchTrackKey},
                                  {'\'', BirdGroup_C_EngageTrackKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The Fits test comes last and guards the callers, which read or write the bird's fields straight
// after a true answer.
bool IsBird(OBJ_tdst_GameObject *object) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_birdGroupRefs.Value(kKeyBird));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model) && B::Fits(AI_InstanceOf(object));
}

// The member slots in use: the capacity, held to the block's ten (past them
// the attackers would run into the count and the members' values into the
// watched object).
int32_t Capacity(AI_tdst_Instance *self) {
    // Every loop over members or attackers takes its bound from here: a stored 12 gives 10 and a
    // trace, while -3 gives 0, so the loops do not run at all.
    const int32_t capacity = G::mi_Capacity(self);
    if (capacity > BirdGroup_C_MostMembers) {
        AIModel_Trace("BirdGroup : more member slots than the block holds; ten are used");
        return BirdGroup_C_MostMembers;
    }
    return std::max(capacity, 0);
}

// The braces zero every field that is not set here, so the member sees only the sender, the ids
// and the role.
void Order(OBJ_tdst_GameObject *group, OBJ_tdst_GameObject *member, float role) {
    AI_tdst_Message order{};
    order.st_Sender = Ref32::Of(group);
    order.i_Id = kEventId;
    order.i_Int1 = kOrder;
    order.f_Float1 = role;
    AI_EvalFunc_MSGSend_C(member, &order);
}

// An object that is not a bird gives 0, which is none of kDying, kDead or kFighting, so Engage
// orders it like an idle bird.
int32_t BirdState(OBJ_tdst_GameObject *bird) { return IsBird(bird) ? B::mi_State(AI_InstanceOf(bird)) : 0; }

// A new member (message 526): stored while there is room, else it forgets the group.
void Register(OBJ_tdst_GameObject *group, AI_tdst_Instance *self, const AI_tdst_Message &message) {
    if (!G::mo_Watched(self)) G::mo_Watched(self) = g_birdGroupRefs.Value(kKeyHero);
    // The sender of the registration becomes the spawner of the whole group, so the latest sender
    // replaces the one before, even when the object is then refused.
    G::mo_Spawner(self) = message.st_Sender.ul_Word;
    OBJ_tdst_GameObject *bird = AIModel_ResolveRef(message.st_Second.ul_Word);
    if (IsBird(bird)) {
        const int32_t count = G::mi_MemberCount(self);
        // The count is also the index of the next slot. With a capacity of 10, a count of 9 fills
        // slot 9 and becomes 10, and the next bird is told to forget the group.
        if (count >= 0 && count < Capacity(self)) {
            G::ao_Members(self, count) = AIModel_Ref(bird);
            AI_tdst_Instance *vars = AI_InstanceOf(bird);
            B::mi_Absorbable(vars) = G::mi_MemberValue(self);
            B::mo_Coordinator(vars) = AIModel_Ref(group);
            B::mi_Side(vars) = G::ai_MemberSides(self, count);
            // A member value of 0 leaves the bird's own life untouched.
            if (G::mi_MemberValue(self)) B::mf_FullLife(vars) = B::mf_Life(vars) = kMemberSpeed;
            G::mi_MemberCount(self) = count + 1;
        } else {
            BirdGroup_fn_ForgetOwner(bird, group);
        }
    }
    // The watch starts only when track 2 is empty, so a bird that registers during a watch or a
    // fight does not interrupt it.
    if (!AI_EvalFunc_AITrackGet_C(2)) AI_EvalFunc_AITrackChange_C(2, g_birdGroupRefs.Function(kKeyWatch));
}

void ClearPlaces(AI_tdst_Instance *self) {
    for (int32_t j = 0; j < kPlaces; ++j) G::ao_Places(self, j) = 0;
}

// Removes the object of the slot when there is one, and empties the slot.
void RemoveAt(OBJ_tdst_GameObject *group, uint32_t &slot) {
    // RemoveMember may already have emptied this slot through its own search; the store at the end
    // also covers a reference that no longer resolves.
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(slot)) {
        int32_t found = 0;
        BirdGroup_fn_RemoveMember(group, &found, object, 0);
    }
    slot = 0;
}

} // namespace

// Self() is taken after the scope is opened because the procedure can be called from another
// object's track. Out becomes 1 only for a registration; a removal leaves it 0.
void BirdGroup_fn_HandleEvent(OBJ_tdst_GameObject *group, int32_t *out, const AI_tdst_Message *message) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    g_birdGroupRefs.Refresh();
    *out = 0;
    if (message->i_Id != kEventId) return;
    if (message->i_Int1 == kRemove) {
        int32_t found = 0;
        if (OBJ_tdst_GameObject *member = AIModel_ResolveRef(message->st_Second.ul_Word))
            BirdGroup_fn_RemoveMember(group, &found, member, 1);
    } else if (message->i_Int1 == kRegister) {
        Register(group, self, *message);
        *out = 1;
    }
}

void BirdGroup_fn_IsSaveKind(OBJ_tdst_GameObject *, int32_t *out, const AI_tdst_Message *message) {
    *out = message->i_Int1 == 2 || message->i_Int1 == 3;
}

// Walks the members in slot order and hands out roles. With 2 wanted and slots holding A, a dead
// bird, B and C, A and B get 1.0 and fill attacker slots 0 and 1, C gets 3.0, and out is 2. The
// caller has to store the result in mi_AttackerCount.
void BirdGroup_fn_Engage(OBJ_tdst_GameObject *group, int32_t *out) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    g_birdGroupRefs.Refresh();
    float role = kEngage;
    int32_t count = 0;
    const int32_t capacity = Capacity(self);
    for (int32_t i = 0; i < capacity; ++i) {
        // Clearing slot i here cannot wipe an attacker stored earlier: count grows by at most one
        // per pass, so it never exceeds i and stores land in slots already cleared.
        G::ao_Attackers(self, i) = 0;
        OBJ_tdst_GameObject *member = AIModel_ResolveRef(G::ao_Members(self, i));
        if (!member) continue;
        const int32_t state = BirdState(member);
        if (state == kDying || state == kDead) continue;
        // A bird already fighting gets no order, yet it still takes an attacker slot while the
        // role is kEngage.
        if (state != kFighting) Order(group, member, role);
        if (role != kEngage) continue;
        G::ao_Attackers(self, count++) = AIModel_Ref(member);
        // The test follows the store, so one member is engaged even when the wanted number is 0.
        if (count >= G::mi_Wanted(self)) role = kCallBack;
    }
    *out = count;
}

// The callers in this file resolve the member and check it for null first. The spawner is told and
// a bird is dropped even when no list held the member.
void BirdGroup_fn_RemoveMember(OBJ_tdst_GameObject *group, int32_t *out, OBJ_tdst_GameObject *member, int32_t drop) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    g_birdGroupRefs.Refresh();
    bool found = false;
    const int32_t capacity = Capacity(self);
    // The search does not stop at the first match, because an attacker is also in the member list,
    // often at another index.
    for (int32_t i = 0; i < capacity; ++i) {
        if (AIModel_ResolveRef(G::ao_Attackers(self, i)) == member) {
            G::ao_Attackers(self, i) = 0;
            // A map change zeroes the count before it removes the attackers.
            G::mi_AttackerCount(self) = std::max(G::mi_AttackerCount(self) - 1, 0);
            found = true;
        }
        if (AIModel_ResolveRef(G::ao_Members(self, i)) == member) {
            G::ao_Members(self, i) = 0;
            found = true;
        }
    }
    for (int32_t j = 0; j < kPlaces; ++j)
        if (AIModel_ResolveRef(G::ao_Places(self, j)) == member) {
            G::ao_Places(self, j) = 0;
            found = true;
        }
    if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(G::mo_Spawner(self)))
        Spawner_fn_ChildActorKilled(spawner, AIModel_Ref(member));
    if (IsBird(member)) {
        // The bird forgets the group before the drop, so its references to this group are already
        // gone when DropBird runs.
        BirdGroup_fn_ForgetOwner(member, group);
        BirdGroup_fn_DropBird(member, drop);
    }
    *out = found;
}

void BirdGroup_fn_bIsHeroInTrigger(OBJ_tdst_GameObject *group, int32_t *out) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    *out = 0;
    // An inactive group, or one whose watched object does not resolve, answers 0 without testing a
    // volume.
    if (!G::mi_Active(self)) return;
    OBJ_tdst_GameObject *watched = AIModel_ResolveRef(G::mo_Watched(self));
    if (!watched) return;
    // The loop ends at the first volume that is met, and triggers that do not resolve are skipped.
    for (int32_t j = 0; j < kPlaces && !*out; ++j)
        if (OBJ_tdst_GameObject *volume = AIModel_ResolveRef(G::ao_Triggers(self, j)))
            *out = AI_EvalFunc_COLBVTestEx_C(watched, volume) != 0;
}

// Unlike Engage, this sends the order to every resolved member whatever its state.
void Morrak_Combat_Manager_fn_RecallDrones(OBJ_tdst_GameObject *group) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    G::mi_AttackerCount(self) = 0;
    const int32_t capacity = Capacity(self);
    for (int32_t i = 0; i < capacity; ++i) {
        G::ao_Attackers(self, i) = 0;
        OBJ_tdst_GameObject *member = AIModel_ResolveRef(G::ao_Members(self, i));
        if (!member) continue;
        Order(group, member, kCallBack);
        char line[96];
        std::snprintf(line, sizeof line, "BirdGroup : called back %08x", AIModel_Ref(member));
        AIModel_Trace(line);
    }
}

void Morrak_Combat_Manager_fn_ClearOnMapChange(OBJ_tdst_GameObject *group) {
    G::Procedure scope(group);
    AI_tdst_Instance *self = Self();
    G::mi_AttackerCount(self) = 0;
    G::mi_MemberCount(self) = 0;
    const int32_t capacity = Capacity(self);
    for (int32_t i = 0; i < capacity; ++i) {
        // RemoveMember clears an object from all the lists at once, so a bird that is both member
        // and attacker is removed through whichever slot comes first and is not dropped twice.
        RemoveAt(group, G::ao_Members(self, i));
        RemoveAt(group, G::ao_Attackers(self, i));
        // The capacity can reach ten but there are only four places, so the test keeps the index
        // in range.
        if (i < kPlaces) RemoveAt(group, G::ao_Places(self, i));
    }
}

void BirdGroup_fn_ForgetOwner(OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject *owner) {
    if (!bird || !B::Fits(AI_InstanceOf(bird))) return;
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    // Each reference is compared on its own, so a bird that meanwhile belongs to another group
    // keeps that link.
    if (AIModel_ResolveRef(B::mo_Group(self)) == owner) B::mo_Group(self) = 0;
    if (AIModel_ResolveRef(B::mo_Coordinator(self)) == owner) B::mo_Coordinator(self) = 0;
}

void BirdGroup_fn_DetachGroup(OBJ_tdst_GameObject *bird) {
    if (!bird || !B::Fits(AI_InstanceOf(bird))) return;
    B::Procedure scope(bird);
    OBJ_tdst_GameObject *group = AIModel_ResolveRef(B::mo_Group(Self()));
    // The reference may lead to an object of another model, so its instance is checked before the
    // group field is written.
    AI_tdst_Instance *vars = group ? AI_InstanceOf(group) : nullptr;
    if (vars && G::Fits(vars)) G::mo_Spawner(vars) = 0;
}

int BirdGroup_WatchTrack() {
    OBJ_tdst_GameObject *group = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    g_birdGroupRefs.Refresh();
    if (!AI_EvalFunc_AIEvery11Frames_C(group)) return AIModel_C_TrackDone;
    // Until message 107 sets the active flag, the track suspends here instead of finishing its
    // pass.
    if (!G::mi_Active(self)) return TrackCtx::Suspend(AIModel_C_NoResume);
    int32_t inside = 0;
    BirdGroup_fn_bIsHeroInTrigger(group, &inside);
    if (!inside) return AIModel_C_TrackDone;
    int32_t engaged = 0;
    BirdGroup_fn_Engage(group, &engaged);
    G::mi_AttackerCount(self) = engaged;
    ClearPlaces(self);
    // With nobody to engage, track 2 is emptied, which lets the next registration start the watch
    // again.
    if (engaged > 0) AI_EvalFunc_AITrackChange_C(2, g_birdGroupRefs.Function(kKeyEngaged));
    else AI_EvalFunc_AITrackClear_C(2);
    return AIModel_C_TrackDone;
}

int Morrak_Combat_Manager_Engage() {
    OBJ_tdst_GameObject *group = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    g_birdGroupRefs.Refresh();
    if (!AI_EvalFunc_AIEvery11Frames_C(group) || !G::mi_Active(self)) return AIModel_C_TrackDone;
    // A removal lowers the count, for instance from 3 to 2 with 3 wanted. Engage then rebuilds the
    // whole attacker list, and its result replaces the count instead of being added.
    if (G::mi_AttackerCount(self) < G::mi_Wanted(self)) {
        int32_t engaged = 0;
        BirdGroup_fn_Engage(group, &engaged);
        G::mi_AttackerCount(self) = engaged;
        // There is no return here: if the hero is also outside, the code below still recalls the
        // members and puts the watch on track 2.
        if (!engaged) AI_EvalFunc_AITrackClear_C(2);
    }
    int32_t inside = 0;
    BirdGroup_fn_bIsHeroInTrigger(group, &inside);
    if (inside) return AIModel_C_TrackDone;
    Morrak_Combat_Manager_fn_RecallDrones(group);
    ClearPlaces(self);
    AI_EvalFunc_AITrackChange_C(2, g_birdGroupRefs.Function(kKeyWatch));
    return AIModel_C_TrackDone;
}

// Lets each member go without the drain flag. A member that is not a bird is only traced, but its
// slot is emptied too.
int BirdGroup_ReleaseTrack() {
    OBJ_tdst_GameObject *group = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    g_birdGroupRefs.Refresh();
    const int32_t capacity = Capacity(self);
    for (int32_t i = 0; i < capacity; ++i) {
        OBJ_tdst_GameObject *member = AIModel_ResolveRef(G::ao_Members(self, i));
        if (!member) continue;
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(G::mo_Spawner(self)))
            Spawner_fn_ChildActorKilled(spawner, AIModel_Ref(member));
        if (IsBird(member)) {
            BirdGroup_fn_ForgetOwner(member, group);
            BirdGroup_fn_DropBird(member, 0);
        } else {
            AIModel_Trace("BirdGroup : a member that is not a bird");
        }
        G::ao_Members(self, i) = 0;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Combat_Manager_Messages() {
    OBJ_tdst_GameObject *group = Me();
    AI_tdst_Instance *self = Self();
    if (!G::Fits(self)) return AIModel_C_TrackDone;
    g_birdGroupRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(group) > 0) {
        // The message is copied so that the handlers work on a stable value. Nothing else in the
        // loop takes a message off the queue, so its end depends on this call doing so.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(group);
        int32_t out = 0;
        switch (message.i_Id) {
        case kEventId: BirdGroup_fn_HandleEvent(group, &out, &message); break;
        case kSaveId: BirdGroup_fn_IsSaveKind(group, &out, &message); break;
        // Both tracks that watch the volumes depend on this flag, and nothing in this file sets it
        // back to 0.
        case kActivate: G::mi_Active(self) = 1; break;
        case kNotice: {
            char line[96];
            std::snprintf(line, sizeof line, "BirdGroup : notice from %08x", message.st_Sender.ul_Word);
            AIModel_Trace(line);
            AIModel_Trace("BirdGroup : the notice has no effect");
            break;
        }
        case kMapChange:
            Morrak_Combat_Manager_fn_ClearOnMapChange(group);
            AI_EvalFunc_AITrackClear_C(2);
            break;
        default: break;
        }
    }
    // The hero is written back after each run, even when no message came, so another watched
    // object does not outlast this track.
    G::mo_Watched(self) = g_birdGroupRefs.Value(kKeyHero);
    return AIModel_C_TrackDone;
}

namespace {
// The watch and engage keys here are the ones g_birdGroupRefs looks up for track changes, so the
// two tables must agree.
const AI_tdst_CompiledRow kGroupRows[] = {
    {BirdGroup_C_WatchTrackKey, BirdGroup_WatchTrack},
    {BirdGroup_C_ReleaseTrackKey, BirdGroup_ReleaseTrack},
    {BirdGroup_C_EngageTrackKey, Morrak_Combat_Manager_Engage},
    {BirdGroup_C_MessageTrackKey, Morrak_Combat_Manager_Messages},
    {BirdGroup_C_MessageEnableKey, LevelEvent_MessageEnableTrack},
};
// The list is registered by address, so it has to live as long as the program.
AI_tdst_CompiledList g_groupList{kGroupRows, int32_t(std::size(kGroupRows)), nullptr, G::Info().ul_Words};
} // namespace

void BirdGroup_RegisterTracks() { AI_RegisterCompiledList(&g_groupList); }
