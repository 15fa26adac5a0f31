/*
 * Turns the messages of two levers into start and stop messages for the objects paired with them.
 * Each run empties the relay's queue, finds the sender among the lever slots and sends to the
 * object in the paired slot of the same index; nothing is kept between runs.
 */
#include "logic/objects/LeverRelay.h"

#include <iterator>

#include "IO_LeverRelayLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"

namespace {

using LR = SlotsIO_LeverRelay;

constexpr int32_t kLevers = 2, kStartId = 110, kStopId = 111, kStopCode = 207, kTurnA = 239, kTurnB = 240;

} // namespace

int LeverRelay_Track() {
    OBJ_tdst_GameObject *relay = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!LR::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(relay) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(relay);
        const int32_t code = message.i_Int1;
        // Filtering by code comes first, so senders are resolved only for the three codes that
        // matter.
        if (code != kStopCode && code != kTurnA && code != kTurnB) continue;
        OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word);
        if (!sender) continue;
        for (int32_t slot = 0; slot < kLevers; ++slot) {
            if (AIModel_ResolveRef(LR::mo_Lever(self, slot)) != sender) continue;
            if (OBJ_tdst_GameObject *paired = AIModel_ResolveRef(LR::mo_Paired(self, slot))) {
                const MATH_tdst_Vector zero{};
                AI_EvalFunc_MSGSendFull_C(paired, code == kStopCode ? kStopId : kStartId, relay, nullptr, &zero, &zero,
                                          0.0f, 0.0f, 0, 0);
            }
            // The first matching slot ends the search, even when its paired slot is empty; a lever
            // set in both slots therefore drives slot 0's object only.
            break;
        }
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kLeverRelayRows[] = {{LeverRelay_C_TrackKey, LeverRelay_Track}};
AI_tdst_CompiledList g_leverRelayList{kLeverRelayRows, int32_t(std::size(kLeverRelayRows)), nullptr,
                                      LR::Info().ul_Words};

} // namespace

void LeverRelay_RegisterTracks() { AI_RegisterCompiledList(&g_leverRelayList); }
