/*
 * Gives each game object a fixed-size queue of script messages, plus one shared list of messages
 * to be delivered later. Sends end in AI_EvalFunc_MSGSend_C, which copies the message into the
 * target's queue or, when that is full, parks it on the delayed list. AI_ProcessDelayedMessages
 * moves due messages into the queues and must run repeatedly for them to arrive. Readers return
 * pointers into a queue or to one shared scratch message, so a result has to be used before the
 * next call that changes either. The functions at the end bind the native forms to script nodes.
 */
#include <cstring>
#include <utility>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/ai_module.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJidentity.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "base/log.h"
#include "sound/sound_interface.h"

// Scratch result shared by the readers: it stands for "no message" when i_Id is 0, and also
// carries the copy AI_EvalFunc_MSGTakeAt_C hands out. A later call overwrites it.
AI_tdst_Message AI_gst_EmptyMessage;
OBJ_tdst_GameObject *AI_gpst_MessageOwner = nullptr;

namespace {

constexpr int64_t kOverdueLimit = 5000000;    // a message waiting for a slot gives up after 5 s
constexpr int64_t kKeepDelivered = 13000000; // delivered messages stay 13 s for rewinds

// The gate for queue access: an object without extended data or without the Msg identity flag has
// no queue, even if a list is allocated. Callers must handle null.
OBJ_tdst_MessageList *ListOf(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg)
               ? object->pst_Extended->pst_Messages
               : nullptr;
}

// Resets only i_Id, so the other fields may still hold an earlier taken message. Callers have to
// test the ID before reading anything else.
AI_tdst_Message *Empty() {
    AI_gst_EmptyMessage.i_Id = 0;
    return &AI_gst_EmptyMessage;
}

// The list is circular around a sentinel, so both neighbours exist and no end cases are needed.
// The node is freed here: a loop must read its next pointer beforehand, and the sentinel itself
// must not be passed.
void Unlink(AI_tdst_DelayedNode *node) {
    node->pst_Prev->pst_Next = node->pst_Next;
    node->pst_Next->pst_Prev = node->pst_Prev;
    AI_gpst_DelayedMessages->ul_Count -= 1;
    Mem_Free(node);
}

// Common path of the short sends: the sender is the object whose script is running, and the fields
// not given stay zero.
void SendIds(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2) {
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(AI_gpst_CurrentGameObject);
    message.i_Id = id;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    AI_EvalFunc_MSGSend_C(object, &message);
}

} // namespace

// Returns 1 only when the message went straight into the queue. A target that has no queue or is
// not active this frame gets nothing, and nothing is parked for it.
int AI_EvalFunc_MSGSend_C(OBJ_tdst_GameObject *object, AI_tdst_Message *message) {
    OBJ_tdst_MessageList *list = ListOf(object);
    if (!list || !(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) return 0;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) object->pst_Extended->uw_Flags &= ~0x4000;
    // Fills the sender in the caller's own message, so the value remains there if that message is
    // sent again.
    if (message->st_Sender.IsNull() && AI_gpst_CurrentGameObject)
        message->st_Sender = Ref32::Of(AI_gpst_CurrentGameObject);
    // With zero delay the parked message is due at once and goes in at the first processing pass
    // that finds a free slot. The result is still 0, though the message may arrive later.
    if (list->ul_Count >= AI_C_MessageSlots) {
        AI_PostDelayedMessage(object, message, 0.0f);
        return 0;
    }
    list->ast_Messages[list->ul_Count++] = *message;
    return 1;
}

void AI_EvalFunc_MSGSendSimple_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1) { SendIds(object, id, int1, 0); }
void AI_EvalFunc_MSGSendInts_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2) {
    SendIds(object, id, int1, int2);
}
// Both vectors are read unconditionally and must not be null. A null sender reference is replaced
// by the current object in AI_EvalFunc_MSGSend_C.
void AI_EvalFunc_MSGSendFull_C(OBJ_tdst_GameObject *object, int32_t id, OBJ_tdst_GameObject *sender,
                               OBJ_tdst_GameObject *second, const MATH_tdst_Vector *vector1,
                               const MATH_tdst_Vector *vector2, float float1, float float2, int32_t int1, int32_t int2) {
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(sender);
    message.st_Second = Ref32::Of(second);
    std::memcpy(message.af_Vector1, vector1, sizeof message.af_Vector1);
    std::memcpy(message.af_Vector2, vector2, sizeof message.af_Vector2);
    message.f_Float1 = float1;
    message.f_Float2 = float2;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    message.i_Id = id;
    AI_EvalFunc_MSGSend_C(object, &message);
}

// The sound is requested whether or not the target accepted the message; the result comes from the
// sound call alone.
int32_t AI_EvalFunc_MSGSendWithSound_C(OBJ_tdst_GameObject *object, int32_t group, int32_t soundEvent, int32_t id,
                                       int32_t int1) {
    SendIds(object, id, int1, 0);
    return SNDITF_PlayEventOnObject(object, group, soundEvent, 0);
}

void AI_EvalFunc_MSGSendAll_C(AI_tdst_Message *message) {
    constexpr uint32_t kControl = OBJ_C_ControlFlag_ActiveThisFrame | OBJ_C_ControlFlag_ForceInactive;
    constexpr uint32_t kIdentity = OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg;
    for (int w = 0; w < WOR_gst_Universe.i_End; ++w) {
        WOR_tdst_World *world = WOR_gst_Universe.ast_Entries[w].pst_World;
        if (!world) continue;
        WOR_ForEachObject(world, [&](OBJ_tdst_GameObject *object) {
            // Comparing the masked flags with one bit demands that ActiveThisFrame is set and
            // ForceInactive is clear. The identity test needs both AI and Msg, so comparing with
            // zero would not do.
            if ((object->ul_ControlFlags & kControl) == OBJ_C_ControlFlag_ActiveThisFrame &&
                (object->ul_IdentityFlags & kIdentity) == kIdentity)
                AI_EvalFunc_MSGSend_C(object, message);
        });
    }
}

void AI_EvalFunc_MSGSendDelayed_C(OBJ_tdst_GameObject *object, AI_tdst_Message *message, float seconds) {
    AI_PostDelayedMessage(object, message, seconds);
}

int32_t AI_EvalFunc_MSGCount_C(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_MessageList *list = ListOf(object);
    return list ? int32_t(list->ul_Count) : 0;
}

// Takes the newest message by lowering the count; the slot keeps its contents. The pointer stays
// good only until another send reuses that slot. An empty queue yields slot 0 with its ID cleared.
AI_tdst_Message *AI_EvalFunc_MSGGetLast_C(OBJ_tdst_GameObject *object) {
    OBJ_tdst_MessageList *list = ListOf(object);
    if (!list) return Empty();
    if (list->ul_Count == 0) {
        list->ast_Messages[0].i_Id = 0;
        return &list->ast_Messages[0];
    }
    return &list->ast_Messages[--list->ul_Count];
}

// Leaves the message queued and returns the slot itself, so writes through the pointer change the
// queue. The negative test comes before the unsigned cast, which would turn -1 into a huge index.
AI_tdst_Message *AI_EvalFunc_MSGGet_C(OBJ_tdst_GameObject *object, int32_t index) {
    OBJ_tdst_MessageList *list = ListOf(object);
    if (!list || index < 0 || uint32_t(index) >= list->ul_Count) return Empty();
    return &list->ast_Messages[index];
}

// Matches when the first integer shares at least one bit with the mask: i_Int1 of 6 matches bits 2
// but not bits 1. A mask of 0 matches nothing.
int AI_EvalFunc_MSGExists_C(OBJ_tdst_GameObject *object, int32_t id, int32_t bits) {
    const OBJ_tdst_MessageList *list = ListOf(object);
    for (uint32_t i = 0; list && i < list->ul_Count; ++i)
        if (list->ast_Messages[i].i_Id == id && (list->ast_Messages[i].i_Int1 & bits)) return 1;
    return 0;
}

// Returns the lowest matching index, or -1. Passing -1 as int1 accepts any value, so a message
// whose i_Int1 is -1 cannot be singled out.
int32_t AI_EvalFunc_MSGFind_C(OBJ_tdst_GameObject *object, int32_t id, int32_t int1) {
    const OBJ_tdst_MessageList *list = ListOf(object);
    for (uint32_t i = 0; list && i < list->ul_Count; ++i) {
        const AI_tdst_Message &m = list->ast_Messages[i];
        if (m.i_Id == id && (int1 == -1 || m.i_Int1 == int1)) return int32_t(i);
    }
    return -1;
}

// Removes one message and keeps the order of the rest. The message is copied out first because the
// shift overwrites its slot. With three queued and index 1, slot 2 moves to slot 1, the count
// becomes 2 and the ID in slot 2 is cleared.
AI_tdst_Message *AI_EvalFunc_MSGTakeAt_C(OBJ_tdst_GameObject *object, int32_t index) {
    OBJ_tdst_MessageList *list = ListOf(object);
    if (!list || index < 0 || uint32_t(index) >= list->ul_Count) {
        AI_gst_EmptyMessage = {};
        return &AI_gst_EmptyMessage;
    }
    AI_gst_EmptyMessage = list->ast_Messages[index];
    if (list->ul_Count > 1) {
        // Shifts the whole tail of the array, not just the used part. At the last slot the length
        // is 0, so nothing is read past the end.
        std::memmove(&list->ast_Messages[index], &list->ast_Messages[index + 1],
                     (AI_C_MessageSlots - 1 - uint32_t(index)) * sizeof(AI_tdst_Message));
        list->ast_Messages[AI_C_MessageSlots - 1] = {};
    }
    list->ul_Count -= 1;
    list->ast_Messages[list->ul_Count].i_Id = 0;
    return &AI_gst_EmptyMessage;
}

// Removes the first match without shifting, so the order changes. With four queued and a match at
// 1, slots 1 and 3 trade places, the count drops to 3 and slot 3 is returned, valid until the next
// send fills it.
AI_tdst_Message *AI_EvalFunc_MSGTakeById_C(OBJ_tdst_GameObject *object, int32_t id) {
    OBJ_tdst_MessageList *list = ListOf(object);
    int32_t at = list ? AI_EvalFunc_MSGFind_C(object, id, -1) : -1;
    if (at < 0) return Empty();
    uint32_t last = list->ul_Count - 1;
    if (uint32_t(at) != last) std::swap(list->ast_Messages[at], list->ast_Messages[last]);
    list->ul_Count = last;
    return &list->ast_Messages[last];
}

// Empties the queue only; messages waiting on the delayed list still arrive afterwards.
void AI_EvalFunc_MSGClearAll_C(OBJ_tdst_GameObject *object) {
    if (OBJ_tdst_MessageList *list = ListOf(object)) list->ul_Count = 0;
}

void AI_EvalFunc_MSGClear_C(AI_tdst_Message *message) { *message = {}; }

// Copies the message, so the caller's may go away. A target without a queue is dropped here, but
// its active flag is not looked at until delivery.
void AI_PostDelayedMessage(OBJ_tdst_GameObject *target, const AI_tdst_Message *message, float seconds) {
    AI_tdst_DelayedList *delayed = AI_gpst_DelayedMessages;
    if (!ListOf(target) || !delayed) return;
    auto *node = static_cast<AI_tdst_DelayedNode *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(AI_tdst_DelayedNode)));
    const int64_t now = int64_t(AI_GetClockMicroseconds());
    node->pst_Target = target;
    std::memcpy(node->auc_Message, message, sizeof(AI_tdst_Message));
    node->ll_Posted = now;
    // In double precision: single precision loses whole milliseconds after a few hours.
    node->ll_Due = int64_t(double(now) + double(seconds) * 1e6);
    node->ul_Delivered = 0;
    // Inserting before the sentinel appends at the tail, so messages due in the same pass are
    // delivered in posting order.
    AI_tdst_DelayedNode *sentinel = delayed->pst_Head;
    node->pst_Next = sentinel;
    node->pst_Prev = sentinel->pst_Prev;
    sentinel->pst_Prev->pst_Next = node;
    sentinel->pst_Prev = node;
    delayed->ul_Count += 1;
}

// Follows the script clock in both directions. A message posted at 10 s and due at 12 s is sent
// once at 12 and kept until after 25. If the clock goes back to 11 its delivered mark is cleared
// and it is sent again at 12; if it goes back to 9, before the post, the node is removed.
void AI_ProcessDelayedMessages() {
    if (!AI_gpst_DelayedMessages) return;
    const int64_t now = int64_t(AI_GetClockMicroseconds());
    AI_tdst_DelayedNode *sentinel = AI_gpst_DelayedMessages->pst_Head;
    for (AI_tdst_DelayedNode *node = sentinel->pst_Next, *next; node != sentinel; node = next) {
        next = node->pst_Next;
        if (node->ll_Due > now) node->ul_Delivered = 0;
        if (node->ll_Posted > now) {
            Unlink(node);
        } else if (now >= node->ll_Due && !node->ul_Delivered) {
            const OBJ_tdst_MessageList *list = ListOf(node->pst_Target);
            // Testing for room first keeps AI_EvalFunc_MSGSend_C from parking the message again,
            // which would add a node to this list and restart the overdue limit. A target that has
            // lost its queue fails here too and its message expires.
            if (list && list->ul_Count < AI_C_MessageSlots) {
                AI_tdst_Message message;
                std::memcpy(&message, node->auc_Message, sizeof message);
                AI_EvalFunc_MSGSend_C(node->pst_Target, &message);
                node->ul_Delivered = 1;
            } else if (now - node->ll_Due > kOverdueLimit) {
                Unlink(node);
            }
        } else if (node->ul_Delivered && now - node->ll_Due > kKeepDelivered) {
            Unlink(node);
        }
    }
}

// Processing follows the stored target pointer, so this has to run before the object's memory is
// released. Messages that merely name the object as their second reference are dropped as well.
void AI_RemoveDelayedMessagesOf(OBJ_tdst_GameObject *object) {
    if (!AI_gpst_DelayedMessages || !object) return;
    const Ref32 word{Mem_PtrToWord(object)};
    AI_tdst_DelayedNode *sentinel = AI_gpst_DelayedMessages->pst_Head;
    for (AI_tdst_DelayedNode *node = sentinel->pst_Next, *next; node != sentinel; node = next) {
        next = node->pst_Next;
        AI_tdst_Message message;
        std::memcpy(&message, node->auc_Message, sizeof message);
        if (node->pst_Target == object || message.st_Second == word) Unlink(node);
    }
}

// Goes through OBJ_ChangeIdentityFlags instead of setting the bit directly, and skips the call
// when the flag is already set.
void AI_EvalFunc_MSGEnable_C(OBJ_tdst_GameObject *object) {
    if (object && !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg))
        OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Msg, 0xFFFFFFFF);
}

namespace {

// Unlike AI_EvalFunc_MSGTakeById_C, this leaves the message in the queue.
AI_tdst_Message *GetById(OBJ_tdst_GameObject *object, int32_t id) {
    int32_t at = AI_EvalFunc_MSGFind_C(object, id, -1);
    return at < 0 ? Empty() : AI_EvalFunc_MSGGet_C(object, at);
}

void SetOwner(OBJ_tdst_GameObject *object) { AI_gpst_MessageOwner = object; }

// The sound event is 0 while the sound interface is off or switched off.
struct SoundEventArg {
    using Type = int32_t;
    static Type Take() {
        // The number is taken off the stack even when sound is off, so the other arguments keep
        // their places.
        int32_t soundEvent = AI_TakeNumber();
        return SNDITF_SoundOn && !SNDITF_SoundDisabled ? soundEvent : 0;
    }
};
// Drops the native form's return value, so the evaluator is built on a function without a result.
void SendWithSound(OBJ_tdst_GameObject *object, int32_t group, int32_t soundEvent, int32_t id, int32_t int1) {
    AI_EvalFunc_MSGSendWithSound_C(object, group, soundEvent, id, int1);
}

using Called = AI_ArgCalledObject;

} // namespace

// In the script forms the types after the function read its parameters, one each and in order. A
// changed native signature needs the same change in its list here.
AI_tdst_Node *AI_EvalFunc_MSGSend(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSend_C, Called, AI_ArgMessage>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGSendFull(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSendFull_C, Called, AI_ArgInt, AI_ArgObject, AI_ArgObject, AI_ArgVector,
                         AI_ArgVector, AI_ArgFloat, AI_ArgFloat, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGSendWithSound(AI_tdst_Node *node) {
    return MakeEvaluator<&SendWithSound, Called, AI_ArgInt, SoundEventArg, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGSendAll(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSendAll_C, AI_ArgMessage>(node);
}
// Has no native form: with an owner that hears messages it is a fatal stop;
// otherwise it does nothing and takes nothing off the stack.
AI_tdst_Node *AI_EvalFunc_MSGSendAllOwner(AI_tdst_Node *node) {
    if (ListOf(AI_gpst_MessageOwner))
        ERR_AssertFailed(0, __FILE__, __LINE__, "",
                         "The function AI_EvalFunc_MSGSendAllOwner doesn't have a C implemantation.", "", 1);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_MSGGetLast(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGGetLast_C, Called>(node); }
AI_tdst_Node *AI_EvalFunc_MSGClearAll(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGClearAll_C, Called>(node); }
AI_tdst_Node *AI_EvalFunc_MSGEnable(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGEnable_C, Called>(node); }
AI_tdst_Node *AI_EvalFunc_MSGSendSimple(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSendSimple_C, Called, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGTakeById(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGTakeById_C, Called, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGExists(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGExists_C, Called, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGGet_C, Called, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_MSGGetById(AI_tdst_Node *node) { return MakeEvaluator<&GetById, Called, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_MSGCount(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGCount_C, Called>(node); }
AI_tdst_Node *AI_EvalFunc_MSGSetOwner(AI_tdst_Node *node) { return MakeEvaluator<&SetOwner, Called>(node); }
AI_tdst_Node *AI_EvalFunc_MSGClear(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_MSGClear_C, AI_ArgMessage>(node); }
AI_tdst_Node *AI_EvalFunc_MSGSendDelayed(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSendDelayed_C, Called, AI_ArgMessage, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGSendInts(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGSendInts_C, Called, AI_ArgInt, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGFind(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGFind_C, Called, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MSGTakeAt(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MSGTakeAt_C, Called, AI_ArgInt>(node);
}
