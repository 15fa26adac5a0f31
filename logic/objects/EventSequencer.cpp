/*
 * Runs the sequencer as four track functions that hand over to one another. The start row restores
 * the saved state and puts the message row on track 0, the message row puts the play row on track
 * 2, and the play row starts the players and polls them on later runs. Two fields carry the
 * progress: mi_RunState goes 6, 16, 8 inside the play row, while mi_SavedState stays 6 until the
 * end and is what saves and start requests look at.
 */
#include "logic/objects/EventSequencer.h"

#include <iterator>

#include "IO_EventSequencerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIrecorder.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/SavedState.h"

namespace {

using SQ = SlotsIO_EventSequencer;

// The enumerators index g_sequencerRefs, so their order must match the keys below; kSequencerKeys
// is the count.
enum { kSequencerMessageRow, kSequencerPlayRow, kSequencerFinal, kSequencerKeys };
RefCache<kSequencerKeys> g_sequencerRefs({{{'\'', IO_EventSequencer_C_MessageKey},
                                           {'\'', IO_EventSequencer_C_PlayKey},
                                           {'\'', IO_EventSequencer_C_FinalKey}}});

constexpr const char *kSequencerKeyNotSet = "The owner key is not set for this object [IO_EventSequencer]";
constexpr int32_t kSequencerReady = 6, kSequencerPlaying = 16, kSequencerDone = 8, kSequencerPlayers = 5,
                  kSequencerPlayTrack = 2;
constexpr int32_t kSequencerStart = 110, kSequencerStop = 111, kSequencerEvent = 2, kSequencerSave = 7;

OBJ_tdst_GameObject *SequencerMe() { return AI_gpst_CurrentGameObject; }

// Asks in the same way as the player was started: a two-track player has finished only when tracks
// 0 and 1 both have, the others when their event list has.
bool SequencerPlayerDone(OBJ_tdst_GameObject *player, bool twoTracks) {
    if (!twoTracks) return AI_EvalFunc_EVEFinished_C(player) != 0;
    return AI_EvalFunc_EVETrackFinished_C(player, 0) && AI_EvalFunc_EVETrackFinished_C(player, 1);
}

} // namespace

// Stores mi_SavedState and not mi_RunState, so a save made while the players run holds 6 and the
// sequencer can be started again after a reload.
void IO_EventSequencer_fn_SaveState(OBJ_tdst_GameObject *sequencer) {
    SQ::Procedure scope(sequencer);
    AI_tdst_Instance *self = Self();
    IO_SaveState(SQ::OwnerKey(self), kSequencerKeyNotSet, SQ::mi_SavedState(self));
}

void IO_EventSequencer_fn_LoadState(OBJ_tdst_GameObject *sequencer) {
    SQ::Procedure scope(sequencer);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SQ::OwnerKey(self), kSequencerKeyNotSet);
    // With no saved integer the field keeps the value it already had.
    if (!saved.b_Integer) return;
    // Only 6 and 8 are accepted. The running value 16 is not a saved state and is turned down like
    // any other number.
    if (saved.i_Integer != kSequencerReady && saved.i_Integer != kSequencerDone) {
        AIModel_Trace("IO_EventSequencer : the saved state is not a sequencer's, it starts ready");
        return;
    }
    SQ::mi_SavedState(self) = saved.i_Integer;
}

// One-time setup: it enables messages, which the message row depends on, traces a lacking flag or
// owner key without stopping, and then clears its own track.
int IO_EventSequencer_InitTrack() {
    OBJ_tdst_GameObject *me = SequencerMe();
    if (!SQ::Fits(Self())) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(me, 64);
    AI_EvalFunc_MSGEnable_C(me);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(me, 4096)) AIModel_Trace("IO_EventSequencer : the object lacks the extended flag 4096");
    if (SQ::OwnerKey(Self()) == IO_C_OwnerKeyNotSet) AIModel_Trace(kSequencerKeyNotSet);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_EventSequencer_StartTrack() {
    AI_tdst_Instance *self = Self();
    if (!SQ::Fits(self)) return AIModel_C_TrackDone;
    // The references must be refreshed before Function is asked for the message row further down.
    g_sequencerRefs.Refresh();
    IO_EventSequencer_fn_LoadState(SequencerMe());
    // A sequencer that finished before the save clears its track here and does not put the message
    // row on, so later start messages find nobody reading them.
    if (SQ::mi_SavedState(self) == kSequencerDone) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_AITrackChange_C(0, g_sequencerRefs.Function(kSequencerMessageRow));
    AI_EvalFunc_OBJFlagsSetMask_C(SequencerMe(), 0x4000, 0);
    return AIModel_C_TrackDone;
}

int IO_EventSequencer_MessageTrack() {
    OBJ_tdst_GameObject *me = SequencerMe();
    AI_tdst_Instance *self = Self();
    if (!SQ::Fits(self)) return AIModel_C_TrackDone;
    g_sequencerRefs.Refresh();
    // Empties the queue in one run, so several requests that arrive together are handled together.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        const bool start =
            message.i_Id == kSequencerStart || (message.i_Id == kSequencerEvent && message.i_Int1 == 206);
        const bool stop = message.i_Id == kSequencerStop || (message.i_Id == kSequencerEvent && message.i_Int1 == 207);
        // mi_SavedState is still 6 while the players run, so this test alone would let a second
        // start through. The comparison with the function on track 2 catches that case and leaves
        // the running play row alone.
        if (start && SQ::mi_SavedState(self) == kSequencerReady) {
            AI_tdst_Function *play = g_sequencerRefs.Function(kSequencerPlayRow);
            if (self->apst_TrackFunction[kSequencerPlayTrack] == play)
                AIModel_Trace("IO_EventSequencer : already playing");
            else
                AI_EvalFunc_AITrackChange_C(kSequencerPlayTrack, play);
        } else if (stop) {
            return AIModel_C_TrackDone;
        } else if (message.i_Id == kSequencerSave && message.i_Int1 == 1) {
            IO_EventSequencer_fn_SaveState(SequencerMe());
        } else if (message.i_Id == kSequencerSave && message.i_Int1 == 5) {
            AIModel_Trace("IO_EventSequencer : final save");
            // The level data may have no such function, and then the request does nothing more. A
            // result other than done is passed on as this row's own result, which also ends the
            // pass through the queue.
            if (AI_tdst_Function *final = g_sequencerRefs.Function(kSequencerFinal)) {
                const int result = AI_EvalFunc_AIExecute_C(final);
                if (result != AIModel_C_TrackDone) return result;
            }
        }
    }
    return AIModel_C_TrackDone;
}

int IO_EventSequencer_PlayTrack() {
    OBJ_tdst_GameObject *me = SequencerMe();
    AI_tdst_Instance *self = Self();
    if (!SQ::Fits(self)) return AIModel_C_TrackDone;
    // A reference, so the assignments to state below write straight into the instance.
    int32_t &state = SQ::mi_RunState(self);
    if (state == kSequencerReady) {
        for (int32_t n = 0; n < kSequencerPlayers; ++n) {
            OBJ_tdst_GameObject *player = AIModel_ResolveRef(SQ::mo_Player(self, n));
            // Empty player slots are skipped here and in the wait below, so any number from none
            // to five may be filled. With none, this run sets 16 and the next one goes on to 8.
            if (!player) continue;
            if (SQ::mi_TwoTracks(self, n)) {
                AI_EvalFunc_EVETrackStart_C(player, 0);
                AI_EvalFunc_EVETrackStart_C(player, 1);
            } else {
                AI_EvalFunc_EVEPlay_C(player);
            }
        }
        state = kSequencerPlaying;
        // Polling begins with the next run, not in the one that started the players.
        return AIModel_C_TrackDone;
    }
    if (state != kSequencerPlaying) return AIModel_C_TrackDone;
    for (int32_t n = 0; n < kSequencerPlayers; ++n) {
        OBJ_tdst_GameObject *player = AIModel_ResolveRef(SQ::mo_Player(self, n));
        // One unfinished player is enough to wait for another run; the loop gets past its end only
        // when every filled slot is done.
        if (player && !SequencerPlayerDone(player, SQ::mi_TwoTracks(self, n) != 0)) return AIModel_C_TrackDone;
    }
    // Both fields move to 8 together: mi_RunState stops the play row from starting the players
    // again, and mi_SavedState refuses new starts and is what the next save stores.
    state = kSequencerDone;
    SQ::mi_SavedState(self) = kSequencerDone;
    for (int32_t word : {SQ::mi_EndWordA(self), SQ::mi_EndWordB(self)})
        if (word) AI_EvalFunc_MSGSendSimple_C(me, kSequencerStart, 0);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSequencerRows[] = {
    {IO_EventSequencer_C_InitKey, IO_EventSequencer_InitTrack},
    {IO_EventSequencer_C_StartKey, IO_EventSequencer_StartTrack},
    {IO_EventSequencer_C_PlayKey, IO_EventSequencer_PlayTrack},
    {IO_EventSequencer_C_MessageKey, IO_EventSequencer_MessageTrack},
};
// The list is registered by address, so it has static storage, and its word count comes from the
// same layout that Fits checks against.
AI_tdst_CompiledList g_sequencerList{kSequencerRows, int32_t(std::size(kSequencerRows)), nullptr,
                                     SQ::Info().ul_Words};

} // namespace

void IO_EventSequencer_RegisterTracks() { AI_RegisterCompiledList(&g_sequencerList); }
