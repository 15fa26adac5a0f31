/*
 * Builds the id-2 messages with which level objects signal one another, sent either to a single
 * target or through the registry object to its listeners, and sorts start messages from stop
 * messages. Messages begin zeroed, so fields left unset read as zero. Broadcasts depend on the
 * lists flag in the global state; direct sends do not.
 */
#include "logic/objects/LevelEvents.h"

#include "GlobalStateLayout.h"
#include "ai/AIref32.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

namespace {

constexpr int32_t kEventMessage = 2, kBroadcast = 352;
RefCache<1> g_registry(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_IOListManager}}});

} // namespace

bool IO_ListsEnabled() {
    // A state that cannot be found counts as lists off, which also silences the broadcasts.
    AI_tdst_Instance *state = LevelFlow_State();
    return state && SlotsGlobalState::mi_ListsEnabled(state) != 0;
}

void IO_SendEvent(OBJ_tdst_GameObject *target, OBJ_tdst_GameObject *sender, int32_t code, float delay,
                  uint32_t second, float value) {
    if (!target) return;
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(sender);
    message.st_Second.ul_Word = second;
    message.i_Id = kEventMessage;
    message.i_Int1 = code;
    message.f_Float1 = value;
    // Zero or a negative delay sends at once.
    if (delay > 0.0f)
        AI_EvalFunc_MSGSendDelayed_C(target, &message, delay);
    else
        AI_EvalFunc_MSGSend_C(target, &message);
}

void IO_BroadcastEvent(OBJ_tdst_GameObject *sender, int32_t number) {
    if (number == -1 || !IO_ListsEnabled()) return;
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(sender);
    message.i_Id = kEventMessage;
    message.i_Int1 = kBroadcast;
    message.i_Int2 = number;
    // The reference is refreshed before it is read; without a registry object the event is
    // dropped.
    g_registry.Refresh();
    if (OBJ_tdst_GameObject *registry = g_registry.Object(0)) IOListManager::fn_NotifyListeners(registry, &message);
}

bool IO_IsStartMessage(const AI_tdst_Message &message) {
    return message.i_Id == 110 || (message.i_Id == 2 && message.i_Int1 == 206);
}

bool IO_IsStopMessage(const AI_tdst_Message &message) {
    return message.i_Id == 111 || (message.i_Id == 2 && message.i_Int1 == 207);
}

void fn_BroadcastEvent352(OBJ_tdst_GameObject *object) {
    // Word 2 is read only after the object, its instance and its variable buffer are known to
    // exist.
    const AI_tdst_Instance *instance = object ? AI_InstanceOf(object) : nullptr;
    if (!instance || !instance->pc_VarsBuffer) return;
    IO_BroadcastEvent(object, Slots<struct BroadcastWords>::i32(instance, 2));
}
