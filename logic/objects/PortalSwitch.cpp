/*
 * Keeps one open flag and turns it into a portal in the world. The init track restores the flag
 * and then adds or removes the portal; the run track opens it on a start message and records the
 * flag on a save message; the end track saves once more and takes back a portal that was closed at
 * init. Opening also clears track 0 and the message-list flag, so an opened switch handles no
 * further messages.
 */
#include "logic/objects/PortalSwitch.h"

#include <iterator>

#include "IO_PortalSwitchLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIworld_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using PS = SlotsIO_PortalSwitch;

enum { kPortalGlobal, kPortalKeys };
RefCache<kPortalKeys> g_portalRefs(std::array<AIModel_tdst_Key, kPortalKeys>{{{'(', AIModel_C_Key_Global}}});

constexpr const char *kPortalKeyNotSet = "The owner key is not set for this object [IO_PortalSwitch]";
constexpr const char *kPortalMissing = "IO_PortalSwitch : the portal's world or world list is not set";
constexpr int32_t kPortalWords = 8, kMessageListIdentity = 0x8000, kRunTrack = 0;
constexpr int32_t kSaveId = 7, kSaveRequest = 1;

// Both keys only have to be non-zero here; neither is resolved to an object.
bool PortalObjectsSet(AI_tdst_Instance *self) { return PS::mi_WorldKey(self) && PS::mi_ListKey(self); }

} // namespace

void fn_RestorePortalSwitch(OBJ_tdst_GameObject *portalSwitch) {
    PS::Procedure scope(portalSwitch);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(PS::OwnerKey(self), kPortalKeyNotSet);
    // Only bit 0 counts, so a record of 3 opens the switch and 2 does not. Otherwise the flag is
    // left as it was.
    if (saved.b_Integer && (saved.i_Integer & 1)) PS::mi_Open(self) = 1;
}

void fn_SavePortalSwitch(OBJ_tdst_GameObject *portalSwitch) {
    PS::Procedure scope(portalSwitch);
    AI_tdst_Instance *self = Self();
    IO_SaveState(PS::OwnerKey(self), kPortalKeyNotSet, PS::mi_Open(self) ? 1 : 0);
}

void fn_OpenPortal(OBJ_tdst_GameObject *portalSwitch) {
    PS::Procedure scope(portalSwitch);
    AI_tdst_Instance *self = Self();
    g_portalRefs.Refresh();
    // Returning here leaves track 0 and the message list in place, so a later start message can
    // try again.
    if (!PortalObjectsSet(self)) {
        AIModel_Trace(kPortalMissing);
        return;
    }
    // The built-in reads script arrays only.
    AIModel_LocalArray array(kPortalWords + 1);
    if (uint32_t *words = array.Elements()) {
        for (int32_t i = 0; i < kPortalWords; ++i) words[i] = uint32_t(PS::ai_PortalWords(self, i));
        // The global object's reference goes last, at index 8, behind the switch's own eight
        // words; hence the array of nine.
        words[kPortalWords] = g_portalRefs.Value(kPortalGlobal);
        AI_EvalFunc_AddPortal_C(portalSwitch, PS::mi_WorldKey(self), PS::mi_ListKey(self), words, kPortalWords + 1,
                                PS::mi_LoaderValue(self));
    }
    AI_EvalFunc_AITrackClear_C(kRunTrack);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(portalSwitch, 0, kMessageListIdentity);
}

int PortalSwitch_InitTrack() {
    OBJ_tdst_GameObject *portalSwitch = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PS::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(portalSwitch);
    AI_EvalFunc_AITrackCurClear_C();
    fn_RestorePortalSwitch(portalSwitch);
    // Taken before any message can raise the flag, because the end track needs to know how the
    // switch began, not how it stands.
    PS::mi_OpenAtStart(self) = PS::mi_Open(self);
    if (PS::mi_Open(self)) fn_OpenPortal(portalSwitch);
    else AI_EvalFunc_WORPortalRemove_C(portalSwitch);
    return AIModel_C_TrackDone;
}

int PortalSwitch_RunTrack() {
    OBJ_tdst_GameObject *portalSwitch = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PS::Fits(self)) return AIModel_C_TrackDone;
    if (!PortalObjectsSet(self)) AIModel_Trace(kPortalMissing);
    if (PS::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kPortalKeyNotSet);
    while (AI_EvalFunc_MSGCount_C(portalSwitch) > 0) {
        // The message is copied out, so it stays readable whatever its handling does to the list.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(portalSwitch);
        if (IO_IsStartMessage(message)) {
            PS::mi_Open(self) = 1;
            fn_OpenPortal(portalSwitch);
            // An opened switch has dropped its message list.
            if (!(portalSwitch->ul_IdentityFlags & kMessageListIdentity)) break;
        } else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest) {
            fn_SavePortalSwitch(portalSwitch);
        }
    }
    return AIModel_C_TrackDone;
}

int PortalSwitch_EndTrack() {
    OBJ_tdst_GameObject *portalSwitch = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PS::Fits(self)) return AIModel_C_TrackDone;
    fn_SavePortalSwitch(portalSwitch);
    // A switch closed at init and opened by a message has just been saved as 1 and loses its
    // portal here; the next init reads the 1 and adds the portal again. One that was already open
    // at init keeps its portal.
    if (!PS::mi_OpenAtStart(self)) AI_EvalFunc_WORPortalRemove_C(portalSwitch);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kPortalRows[] = {
    {PortalSwitch_C_InitKey, PortalSwitch_InitTrack},
    {PortalSwitch_C_RunKey, PortalSwitch_RunTrack},
    {PortalSwitch_C_EndKey, PortalSwitch_EndTrack},
};
AI_tdst_CompiledList g_portalList{kPortalRows, int32_t(std::size(kPortalRows)), nullptr, PS::Info().ul_Words};

} // namespace

void PortalSwitch_RegisterTracks() { AI_RegisterCompiledList(&g_portalList); }
