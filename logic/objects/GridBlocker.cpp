/*
 * Marks a box of navigation-grid cells and clears it again, driven by messages or by a timer. Init
 * works out the box and the two selectors, Start puts Main on track 0, and Main turns an elapsed
 * duration into a message to itself before it drains the queue. Both kinds of switch therefore end
 * in Mark, which changes the grid and mi_Blocking together. Main lets an on through only while not
 * blocking and an off only while blocking, so additions and removals come in pairs.
 */
#include "logic/objects/GridBlocker.h"

#include <array>
#include <iterator>

#include "IO_GridBlockerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "logic/objects/MessageSelector.h"
#include "logic/shared/VectorOps.h"

namespace grid_blocker {

using S = SlotsIO_GridBlocker;

enum { kMainRow, kKeys };
// The keys stand in the order of the enum above, which indexes them.
RefCache<kKeys> g_blockerRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', IO_GridBlocker_C_MainRow}}});

constexpr int32_t kOn = 110, kOff = 111, kSmallMark = 24, kLargeMark = 32;

OBJ_tdst_GameObject *BlockerMe() { return AI_gpst_CurrentGameObject; }

void SendSelf(int32_t id) {
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(BlockerMe());
    message.i_Id = id;
    AI_EvalFunc_MSGSend_C(BlockerMe(), &message);
}

void Mark(int32_t sign) {
    AI_tdst_Instance *self = Self();
    // The amount is worked out afresh on each call: 2 gives 32, any other value 24. The grid value
    // and the box corners must stay unchanged while blocking, or the removal would not cancel what
    // was added.
    const int32_t amount = S::mi_GridValue(self) == 2 ? kLargeMark : kSmallMark;
    AI_EvalFunc_GRIDRectAdd_C(&S::mv_BoxMin(self), &S::mv_BoxMax(self), sign * amount);
    S::mi_Blocking(self) = sign > 0;
    S::mf_LastChange(self) = AI_EvalFunc_TIMEGet_C();
}

int Init() {
    OBJ_tdst_GameObject *blocker = BlockerMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(blocker);
    const MATH_tdst_Vector at = VectorOps::PositionOf(blocker);
    MATH_tdst_Vector low{}, high{};
    AI_EvalFunc_COLBVMinGet_C(blocker, &low);
    AI_EvalFunc_COLBVMaxGet_C(blocker, &high);
    S::mv_BoxMin(self) = VectorOps::Add(at, low);
    S::mv_BoxMax(self) = VectorOps::Add(at, high);
    S::mf_LastChange(self) = AI_EvalFunc_TIMEGet_C();
    // Tested before the selectors are overwritten below; afterwards a default could not be told
    // from an explicit 110 or 111, and Main times only the defaults.
    S::mi_OnIsDefault(self) = S::mi_OnMessage(self) == IO_C_DefaultSelector;
    S::mi_OffIsDefault(self) = S::mi_OffMessage(self) == IO_C_DefaultSelector;
    S::mi_OnMessage(self) = IO_SelectorOr(S::mi_OnMessage(self), kOn);
    S::mi_OffMessage(self) = IO_SelectorOr(S::mi_OffMessage(self), kOff);
    return AIModel_C_TrackDone;
}

int Start() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_blockerRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(0, g_blockerRefs.Function(kMainRow));
    if (S::mi_SendOnAtStart(Self()))
        SendSelf(kOn);
    return AIModel_C_TrackDone;
}

int Main() {
    OBJ_tdst_GameObject *blocker = BlockerMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    const bool blocking = S::mi_Blocking(self) != 0;
    // The selector that would end the present state decides whether it is timed: a blocking box
    // with a default off selector and an on duration of 3 sends itself 111 after 3 seconds.
    const bool byDefault = blocking ? S::mi_OffIsDefault(self) != 0 : S::mi_OnIsDefault(self) != 0;
    const float duration = blocking ? S::mf_OnDuration(self) : S::mf_OffDuration(self);
    if (byDefault && duration > 0.0f && AI_EvalFunc_TIMEElapsed_C(S::mf_LastChange(self), duration))
        SendSelf(blocking ? kOff : kOn);
    while (AI_EvalFunc_MSGCount_C(blocker) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(blocker);
        if (IO_SelectorMatches(S::mi_OnMessage(self), message)) {
            // Without a grid nothing is marked and mi_Blocking stays 0, so a later off removes
            // nothing.
            if (!S::mi_Blocking(self) && AI_EvalFunc_GRIDCountGet_C() > 0)
                Mark(1);
        } else if (IO_SelectorMatches(S::mi_OffMessage(self), message)) {
            if (S::mi_Blocking(self))
                Mark(-1);
        }
    }
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_GridBlocker_C_MainRow, ::IO_GridBlocker_MainTrack},
    {IO_GridBlocker_C_InitRow, ::IO_GridBlocker_InitTrack},
    {IO_GridBlocker_C_StartRow, ::IO_GridBlocker_StartTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace grid_blocker

// The model keeps its code in a namespace of its own; its entry points forward.
int IO_GridBlocker_MainTrack() { return grid_blocker::Main(); }
int IO_GridBlocker_InitTrack() { return grid_blocker::Init(); }
int IO_GridBlocker_StartTrack() { return grid_blocker::Start(); }
void IO_GridBlocker_RegisterTracks() { AI_RegisterCompiledList(&grid_blocker::g_list); }
