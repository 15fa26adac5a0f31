/*
 * Supplies the behaviour of the demo's scripted objects as native track functions, paired with
 * their keys in one table that is registered and unregistered as a whole. What must outlast a run
 * sits in the running instance's variable block, addressed by byte offset. Some tracks act at a
 * given run count, some latch once the hero comes near a spot, and some empty their object's
 * message queue. The arena's watcher and trigger cooperate through the trigger's first variable,
 * while the boss trigger steers the antagonist with messages chosen from his current stage.
 */
#include "logic/demo/demo_scripts.h"
#include "logic/demo/demo_boss.h"

#include "Actor_ManagerLayout.h"
#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "MorrakLayout.h"
#include "SpawnerLayout.h"
#include "VellManLayout.h"

#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AItext.h"
#include "ai/builtins/AIview.h"
#include "base/log.h"
#include "base/memory/address32.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/Morrak.h"
#include "logic/hero/Vantor.h"
#include "logic/managers/SavePoint.h"
#include "logic/objects/LevelFlow.h"
#include "logic/objects/RotatingLever.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_ProfilePages.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/frontend/PCMenuManager.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The running instance's integer variable at a byte offset of its block.
int32_t Get(uint32_t offset) {
    // Copied byte by byte because the block is raw storage with no int32_t type of its own. The
    // offset is not checked here: the four bytes from it on must lie inside the instance's block.
    int32_t value;
    std::memcpy(&value, AI_gpst_CurrentInstance->pc_VarsBuffer + offset, 4);
    return value;
}

void Set(uint32_t offset, int32_t value) { std::memcpy(AI_gpst_CurrentInstance->pc_VarsBuffer + offset, &value, 4); }

// Adds one to the run count at offset 0 and answers it.
int32_t CountRun() {
    // Takes over offset 0, so a track that counts its runs must keep its other variables from
    // offset 4 on.
    const int32_t runs = Get(0) + 1;
    Set(0, runs);
    return runs;
}

int RootTrack0() {
    const int32_t count = CountRun();
    if (count == 1) AI_EvalFunc_SNDCall_C(AI_gpst_CalledGameObject, DEMO_C_MusicGroup, DEMO_C_MusicEvent);
    if (count == DEMO_C_EffectRun) AI_EvalFunc_SNDCall_C(AI_gpst_CalledGameObject, DEMO_C_EffectGroup, DEMO_C_EffectEvent);
    if (count == DEMO_C_SaveRun) {
        // The block is stored before the save is written; the other way round, the save would go
        // out with what the block held earlier.
        AI_StoreSaveBlock();
        AI_EvalFunc_SAVESave_C(DEMO_C_SaveSlot, DEMO_C_SavePoint, count);
    }
    return AI_C_Native_Done;
}

int BoxTrack0() {
    if (CountRun() == 1) {
        OBJ_tdst_GameObject *box = AI_gpst_CalledGameObject;
        // The count has offset 0, so the answer of the flag call is kept at offset 4.
        Set(4, AI_EvalFunc_DYNFlagsSetMask_C(box, DEMO_C_ForcesFlag, 0));
        const MATH_tdst_Vector gravity{0.0f, 0.0f, DEMO_C_Gravity};
        AI_EvalFunc_DYNGravitySet_C(box, &gravity);
    }
    return AI_C_Native_Done;
}

int RewindTrack0() {
    // Starts recording whenever neither recording nor playback runs, which covers the first run
    // and also the time after a rewind has played out.
    if (!AI_EvalFunc_RECIsRecording_C() && !AI_EvalFunc_RECIsPlayingBack_C()) AI_EvalFunc_RECStart_C();
    if (AI_EvalFunc_INOButtonPressed_C(0, DEMO_C_RewindButton)) {
        OBJ_tdst_GameObject *manager =
            Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', AIModel_C_Key_RewindManager));
        int32_t started = 0;
        VCR_Manager_fn_StartRewind(manager, &started, 0.0f, 1, 0);
    }
    const int32_t playing = AI_EvalFunc_RECIsPlayingBack_C();
    // Offset 0 holds the playback state of the run before, so a line is logged on a change and not
    // on the runs between.
    if (playing != Get(0)) LOG_Printf("Demo: playback %s\n", playing ? "started" : "ended");
    Set(0, playing);
    return AI_C_Native_Done;
}

// The seconds run so far are kept in the first variable's bits.
int LeverPusherTrack0() {
    float elapsed;
    std::memcpy(&elapsed, AI_gpst_CurrentInstance->pc_VarsBuffer, 4);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    // The test uses the time before this run's step, so the push begins on the first run that
    // finds the start time reached. Turning by speed times dt makes the whole turn about speed
    // times push time, whatever the frame rate.
    if (elapsed >= DEMO_C_LeverPushStart && elapsed < DEMO_C_LeverPushStart + DEMO_C_LeverPushTime) {
        OBJ_tdst_GameObject *lever = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', DEMO_C_LeverKey));
        float applied = 0.0f;
        if (lever) IO_RotatingLever_fn_ApplyRotation(lever, &applied, -DEMO_C_LeverPushSpeed * dt, 1);
    }
    elapsed += dt;
    std::memcpy(AI_gpst_CurrentInstance->pc_VarsBuffer, &elapsed, 4);
    return AI_C_Native_Done;
}

// The instance of the key's object when it has the layout's block, else null.
template <typename Slots> AI_tdst_Instance *LaidOutVars(uint32_t key) {
    // A key without an object, an object without an instance and a block of another layout all end
    // in null. The Fits test matters because the slot accessors read at fixed places of the
    // layout, so callers can use them on whatever comes back non-null.
    OBJ_tdst_GameObject *manager = AIModel_ResolveRef(AIModel_ResolveKey('(', key));
    AI_tdst_Instance *vars = manager ? AI_InstanceOf(manager) : nullptr;
    return vars && Slots::Fits(vars) ? vars : nullptr;
}

int FightWatcherTrack0() {
    float elapsed;
    std::memcpy(&elapsed, AI_gpst_CurrentInstance->pc_VarsBuffer, 4);
    const float before = elapsed;
    elapsed += AI_EvalFunc_TIMEGetDt_C();
    std::memcpy(AI_gpst_CurrentInstance->pc_VarsBuffer, &elapsed, 4);
    // Logs when the whole second changes: 1.98 to 2.01 logs, 2.01 to 2.04 does not, and one long
    // step from 1.9 to 4.1 logs once.
    if (int32_t(elapsed) == int32_t(before)) return AI_C_Native_Done;
    int32_t enemies = 0, remaining = 0, orders = 0, taken = 0;
    if (AI_tdst_Instance *actors = LaidOutVars<SlotsActor_Manager>(AIModel_C_Key_ActorManager)) {
        enemies = SlotsActor_Manager::mi_ActiveCount(actors, 1);
        for (int32_t slot = 0; slot < Actor_Manager_C_ActiveSlots; ++slot) {
            OBJ_tdst_GameObject *enemy = AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(actors, slot, 1));
            AI_tdst_Instance *vars = enemy ? AI_InstanceOf(enemy) : nullptr;
            // Empty slots and actors with another block layout are passed over, so the order
            // totals cover combat actors alone, while the enemy count comes from the manager.
            if (!vars || !SlotsCombatActor::Fits(vars)) continue;
            // Orders are those queued plus the next and the current one, where id 0 means none. An
            // actor with two queued, no next and a current order adds 3 to orders and 1 to taken;
            // with a next order waiting as well it adds 4 and 0.
            orders += SlotsCombatActor::mi_OrderCount(vars);
            const AI_tdst_Message &next = SlotsCombatActor::mm_NextOrder(vars), &current = SlotsCombatActor::mm_CurrentOrder(vars);
            for (const AI_tdst_Message *held : {&next, &current})
                if (held->i_Id != 0) ++orders;
            if (current.i_Id != 0 && next.i_Id == 0) ++taken;
        }
    }
    if (AI_tdst_Instance *combat = LaidOutVars<SlotsCombatMgr>(AIModel_C_Key_CombatManager))
        remaining = SlotsCombatMgr::mi_Remaining(combat);
    LOG_Printf("Demo: enemies %d remaining %d orders %d taken %d\n", enemies, remaining, orders, taken);
    return AI_C_Native_Done;
}

// A soldier's event number: 0 until it has taken its spawn order.
int32_t EventNumber(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *vars = soldier ? AI_InstanceOf(soldier) : nullptr;
    // A missing soldier or a block of another layout also answers 0, so callers cannot tell these
    // from a soldier still waiting for its order.
    return vars && SlotsVellMan::Fits(vars) ? SlotsVellMan::mi_EventNumber(vars) : 0;
}

void SendSoldierEvent(OBJ_tdst_GameObject *soldier, int32_t code) {
    // The number is read at the moment of sending, so the message carries whatever the soldier
    // holds then, 0 included.
    AI_EvalFunc_MSGSendInts_C(soldier, DEMO_C_LevelEventId, code, EventNumber(soldier));
}

// Gives a hold to the soldiers that appear before the arena trigger has released them. The
// variable at 4 * i keeps the child last dealt with in slot i, so a soldier is handled once and a
// new one in the same slot is handled again.
int ArenaWatcherTrack0() {
    AI_tdst_Instance *spawner = LaidOutVars<SlotsSpawner>(DEMO_C_ArenaSpawnerKey);
    if (!spawner) return AI_C_Native_Done;
    OBJ_tdst_GameObject *trigger = AIModel_ResolveRef(AIModel_ResolveKey('(', DEMO_C_ArenaTriggerKey));
    AI_tdst_Instance *triggerVars = trigger ? AI_InstanceOf(trigger) : nullptr;
    int32_t released = 0;
    // This is the latch ArenaTriggerTrack0 sets at its offset 0. Without a trigger it stays 0 and
    // new soldiers are held.
    if (triggerVars && triggerVars->pc_VarsBuffer) std::memcpy(&released, triggerVars->pc_VarsBuffer, 4);
    for (int32_t i = 0; i < DEMO_C_ArenaWatchedChildren; ++i) {
        const uint32_t child = SlotsSpawner::ao_Children(spawner, i);
        if (uint32_t(Get(uint32_t(4 * i))) == child) continue;
        OBJ_tdst_GameObject *soldier = AIModel_ResolveRef(child);
        // Skipped without being recorded, so the slot is looked at again on the next run. A hold
        // sent now would carry number 0.
        if (soldier && EventNumber(soldier) == 0) continue; // its spawn order is still on its way
        Set(uint32_t(4 * i), int32_t(child));
        // Recorded either way, but after the release newcomers get no hold, since the trigger
        // sends its release just once and would not free them.
        if (soldier && !released) SendSoldierEvent(soldier, DEMO_C_SoldierHold);
    }
    return AI_C_Native_Done;
}

int ArenaTriggerTrack0() {
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    if (Get(0) != 0 || !hero) return AI_C_Native_Done;
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    if (Vec3_Distance(&at, &DEMO_C_ArenaCenter) > DEMO_C_ArenaReach) return AI_C_Native_Done;
    // Latched before the soldiers are told. ArenaWatcherTrack0 reads this same variable, so a
    // soldier that appears later is not held.
    Set(0, 1);
    if (AI_tdst_Instance *spawner = LaidOutVars<SlotsSpawner>(DEMO_C_ArenaSpawnerKey))
        for (int32_t i = 0; i < DEMO_C_ArenaWatchedChildren; ++i)
            if (OBJ_tdst_GameObject *soldier = AIModel_ResolveRef(SlotsSpawner::ao_Children(spawner, i)))
                SendSoldierEvent(soldier, DEMO_C_SoldierRelease);
    return AI_C_Native_Done;
}

int FrontEndTriggerTrack0() {
    // An exact match on the count, so the change of track 0 is asked for on that one run.
    if (CountRun() == DEMO_C_FrontEndTriggerRun) {
        const uint32_t word = AIModel_ResolveKey('\'', LevelFlow_C_FrontEndReturnKey);
        AI_EvalFunc_AITrackChange_C(0, Mem_WordTo<AI_tdst_Function>(word));
    }
    return AI_C_Native_Done;
}

int FrontEndPageTrack0() {
    OBJ_tdst_GameObject *self = AI_gpst_CalledGameObject;
    // CountRun stands first so that the count advances on every run; behind the manager test it
    // would stand still while there is no manager.
    if (CountRun() == 1 && g_pPCMenuManager) {
        g_pPCMenuManager->ShowPage(P_CreateProfile, true, true);
        if (!MENU_IsPageStackEmpty()) LOG_Printf("Demo: front-end page P_CreateProfile shown\n");
        // The main menu's overlay page, which makes this object the menu messages' target.
        AI_tdst_TextRef title;
        AI_MakeTextReference(uint32_t(MENU_C_MainMenuTexts), 0, &title);
        const int page = AI_EvalFunc_OVLElementCreate_C(self, AI_GetTextString(&title));
        AI_EvalFunc_OVLPageOpen_C(page, 1, 0);
    }
    // Takes the messages one by one until the search answers a negative index. Taking is what
    // moves the loop on: a message left in place would be found again.
    for (int32_t at; (at = AI_EvalFunc_MSGFind_C(self, MENU_C_MessageId, -1)) >= 0;) {
        const AI_tdst_Message *message = AI_EvalFunc_MSGTakeAt_C(self, at);
        LOG_Printf("Demo: menu message %d 0x%08x\n", message->i_Int1, uint32_t(message->i_Int2));
    }
    return AI_C_Native_Done;
}

int NewGameTrack0() {
    OBJ_tdst_GameObject *self = AI_gpst_CalledGameObject;
    bool asked = false;
    // All waiting requests are taken before anything is done, so several in one run lead to a
    // single map change and none is left for the next run.
    for (int32_t at; (at = AI_EvalFunc_MSGFind_C(self, DEMO_C_NewGameMessage, -1)) >= 0;) {
        AI_EvalFunc_MSGTakeAt_C(self, at);
        asked = true;
    }
    if (!asked) return AI_C_Native_Done;
    OBJ_tdst_GameObject *global = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', AIModel_C_Key_Global));
    if (global) Global::Global_fn_ChangeMap(global, DEMO_C_NewGameMap, -1);
    return AI_C_Native_Done;
}

int LevelScriptTrack0() {
    if (CountRun() != 1) return AI_C_Native_Done;
    if (OBJ_tdst_GameObject *point = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', DEMO_C_SavePointKey)))
        SavePoint_fn_Start(point);
    return AI_C_Native_Done;
}

int ProfileChooserTrack0() {
    // The order of the tests matters: the run is counted first, the manager is checked before its
    // member is read, and the profile is chosen only when none is selected yet. The log line needs
    // the choice to succeed.
    if (CountRun() == 1 && g_pPCMenuManager && !g_pPCMenuManager->m_bProfileSelected &&
        MENU_ChooseProfile(*g_pPCMenuManager, DEMO_C_Profile))
        LOG_Printf("Demo: profile \"%s\" chosen\n", MENU_NarrowName(DEMO_C_Profile).c_str());
    return AI_C_Native_Done;
}

int TextTrack0() {
    if (CountRun() == 1) AI_EvalFunc_TEXTStringSet_C(AI_gpst_CalledGameObject, 0, DEMO_C_TextString);
    return AI_C_Native_Done;
}

int RumbleSpotTrack0() {
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    if (Get(0) != 0 || !hero) return AI_C_Native_Done;
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    if (Vec3_Distance(&at, &DEMO_C_RumbleSpotCenter) > DEMO_C_RumbleSpotReach) return AI_C_Native_Done;
    // Latched before the camera is looked up, so the spot reacts once even if there is no camera
    // to shake.
    Set(0, 1);
    LOG_Printf("Demo: rumble spot reached\n");
    OBJ_tdst_GameObject *camera = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', AIModel_C_Key_Camera));
    if (!camera) return AI_C_Native_Done;
    AI_tdst_Message message;
    // Only some of the fields are filled below; the clear gives the rest, such as af_Vector2[0], a
    // defined value.
    AI_EvalFunc_MSGClear_C(&message);
    message.st_Sender.ul_Word = AIModel_Ref(AI_gpst_CalledGameObject);
    message.i_Id = DEMO_C_ShakeId;
    const DEMO_tdst_Shake &shake = DEMO_C_Rumble;
    message.af_Vector1[0] = shake.f_Duration;
    message.af_Vector1[1] = shake.f_Roll;
    message.af_Vector1[2] = shake.f_Sight;
    message.af_Vector2[1] = shake.f_FadeIn;
    message.af_Vector2[2] = shake.f_FadeOut;
    AI_EvalFunc_MSGSend_C(camera, &message);
    return AI_C_Native_Done;
}

// The hero's sword event of the table's row, sent to the object the event runs on.
template <size_t Row> int HeroEvent() {
    // A table row holds a plain function pointer and cannot carry an argument, so the event's
    // index is a template parameter and each event gets a function of its own.
    const DEMO_tdst_HeroEvent &event = DEMO_C_HeroEvents[Row];
    AI_EvalFunc_MSGSendInts_C(AI_gpst_CalledGameObject, DEMO_C_HeroEventId, event.i_Code, event.i_Param);
    return AI_C_Native_Done;
}

int OverlapsTrack0() {
    AI_OBJPhysicsStep(AI_gpst_CalledGameObject);
    return AI_C_Native_Done;
}

int CineSpotTrack0() {
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    if (Get(0) != 0 || !hero) return AI_C_Native_Done;
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    if (Vec3_Distance(&at, &DEMO_C_CineSpotCenter) > DEMO_C_CineSpotReach) return AI_C_Native_Done;
    // The latch keeps the start message from being sent again while the hero stays within reach,
    // or when he comes back.
    Set(0, 1);
    LOG_Printf("Demo: cinematic spot reached\n");
    if (auto *trigger = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', DEMO_C_CineTriggerKey)))
        AI_EvalFunc_MSGSendSimple_C(trigger, DEMO_C_LevelEventId, DEMO_C_CineStartCode);
    return AI_C_Native_Done;
}

// The boss trigger's messages to the antagonist (demo_boss.h).
constexpr int32_t kScene = 7, kEquip = 2, kStart = 3, kCommand = 2, kCommandCode = 1, kSummon = 4, kMaterialise = 5;
// The first two are values of the antagonist's stage; kStand is the index of the teleport point
// that BringBefore moves and then sends him to.
constexpr int32_t kVulnerable = 6, kBeaten = 7, kStand = 1;
// The start waits a run past the equip's: both taken in one frame, the equip (taken last) would freeze the start.
constexpr int32_t kStartRun = 3;

// Builds the message by hand so that it names this trigger's object as sender; int2 is left at 0
// for the scene messages, which carry two numbers.
void SendBoss(OBJ_tdst_GameObject *to, int32_t id, int32_t int1, int32_t int2 = 0) {
    AI_tdst_Message message;
    AI_EvalFunc_MSGClear_C(&message);
    message.st_Sender.ul_Word = AIModel_Ref(AI_gpst_CalledGameObject);
    message.i_Id = id;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    AI_EvalFunc_MSGSend_C(to, &message);
}

bool WaitsForADouble(int32_t stage) { return stage == 1 || stage == 3 || stage == 5; }

// Moves his teleport point 1 DEMO_C_BossStandDistance ahead of the hero (main actor 0) along the hero's sight
// and sends him there.
void BringBefore(OBJ_tdst_GameObject *morrak, const AI_tdst_Instance *his) {
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    OBJ_tdst_GameObject *stand = AIModel_ResolveRef(SlotsMorrak::ao_TeleportPoints(his, kStand));
    if (!hero || !stand) return;
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    // The length is taken across the ground, so looking up or down does not shorten the distance.
    // A sight of (0.6, 0, -0.8) has length 0.6, ahead becomes 1.4 / 0.6, and the place lies 1.4
    // along x at the hero's own height.
    const float length = std::sqrt(sight.x * sight.x + sight.y * sight.y);
    // A sight straight up or down has no direction across the ground, and the division below would
    // be by zero.
    if (length <= 0.0f) return;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    const float ahead = DEMO_C_BossStandDistance / length;
    const MATH_tdst_Vector place{at.x + sight.x * ahead, at.y + sight.y * ahead, at.z};
    // The point has to be moved before the teleport is asked for, since he is sent to the point by
    // its index.
    AI_EvalFunc_OBJPosSet_C(stand, &place);
    Morrak_fn_TeleportToPoint(morrak, kStand);
}

int BossTriggerTrack0() {
    const int32_t runs = Get(DEMO_C_BossRuns) + 1;
    Set(DEMO_C_BossRuns, runs);
    OBJ_tdst_GameObject *morrak = Mem_WordTo<OBJ_tdst_GameObject>(AIModel_ResolveKey('(', DEMO_C_BossAntagonistKey));
    const AI_tdst_Instance *his = morrak ? AI_InstanceOf(morrak) : nullptr;
    if (!his) return AI_C_Native_Done;
    // Run 1 sends the equip message, run 2 sends nothing and run 3 sends the start. The choices
    // further down begin at run 4.
    if (runs == 1) SendBoss(morrak, kScene, kEquip);
    if (runs == kStartRun) SendBoss(morrak, kScene, kStart);
    if (runs <= kStartRun) return AI_C_Native_Done;
    // One branch a run at most, with a due materialise first. With stage 1 and no double, run 4
    // summons and sets the flag, and run 5 materialises and clears it; after that a double that
    // resolves in his slot keeps the summon from repeating.
    if (Get(DEMO_C_BossMaterialiseDue)) {
        SendBoss(morrak, kCommand, kCommandCode, kMaterialise);
        Set(DEMO_C_BossMaterialiseDue, 0);
    } else if (!AIModel_ResolveRef(SlotsMorrak::mo_Double(his)) && WaitsForADouble(SlotsMorrak::mi_Stage(his))) {
        SendBoss(morrak, kCommand, kCommandCode, kSummon);
        Set(DEMO_C_BossMaterialiseDue, 1);
    } else if (SlotsMorrak::mi_Stage(his) == kVulnerable && !Get(DEMO_C_BossBroughtForward)) {
        BringBefore(morrak, his);
        Set(DEMO_C_BossBroughtForward, 1);
    } else if (SlotsMorrak::mi_Stage(his) == kBeaten && !Get(DEMO_C_BossSecondStartSent)) {
        // Sent once, at the first run that finds him in this stage, together with the return of
        // the hero's controls.
        SendBoss(morrak, kScene, kStart);
        Vantor_fn_EnableControls(AI_EvalFunc_AIGlobalGet_C(0), 1);
        Set(DEMO_C_BossSecondStartSent, 1);
    }
    return AI_C_Native_Done;
}

int BossListenerTrack0() {
    OBJ_tdst_GameObject *self = AI_gpst_CalledGameObject;
    // Logs one line for each defeat message, so two waiting in the same run give two lines.
    for (int32_t at; (at = AI_EvalFunc_MSGFind_C(self, DEMO_C_BossDefeatMessage, -1)) >= 0;) {
        AI_EvalFunc_MSGTakeAt_C(self, at);
        LOG_Printf("Demo: antagonist defeated\n");
    }
    return AI_C_Native_Done;
}

// The keys tie the scripts' tracks to these functions. A track without a row here is not part of
// the registered list, even though its function compiles.
const AI_tdst_CompiledRow kDemoscriptsRows[] = {
    {DEMO_C_RootTrackKey, RootTrack0},
    {DEMO_C_BoxTrackKey, BoxTrack0},
    {DEMO_C_RewindTrackKey, RewindTrack0},
    {DEMO_C_LeverPusherTrackKey, LeverPusherTrack0},
    {DEMO_C_FightWatcherTrackKey, FightWatcherTrack0},
    {DEMO_C_ArenaWatcherTrackKey, ArenaWatcherTrack0},
    {DEMO_C_ArenaTriggerTrackKey, ArenaTriggerTrack0},
    {DEMO_C_FrontEndTriggerTrackKey, FrontEndTriggerTrack0},
    {DEMO_C_FrontEndPageTrackKey, FrontEndPageTrack0},
    {DEMO_C_NewGameTrackKey, NewGameTrack0},
    {DEMO_C_LevelScriptTrackKey, LevelScriptTrack0},
    {DEMO_C_ProfileChooserTrackKey, ProfileChooserTrack0},
    {DEMO_C_TextTrackKey, TextTrack0},
    {DEMO_C_RumbleSpotTrackKey, RumbleSpotTrack0},
    {DEMO_C_OverlapsTrackKey, OverlapsTrack0},
    {DEMO_C_CineSpotTrackKey, CineSpotTrack0},
    {DEMO_C_HeroEvents[0].ul_Key, HeroEvent<0>},
    {DEMO_C_HeroEvents[1].ul_Key, HeroEvent<1>},
    {DEMO_C_HeroEvents[2].ul_Key, HeroEvent<2>},
    {DEMO_C_HeroEvents[3].ul_Key, HeroEvent<3>},
    {DEMO_C_HeroEvents[4].ul_Key, HeroEvent<4>},
    {DEMO_C_BossTriggerTrackKey, BossTriggerTrack0},
    {DEMO_C_BossListenerTrackKey, BossListenerTrack0},
};
// The HeroEvent rows above are written out by hand, so a sixth event in the table would otherwise
// build without a row.
static_assert(std::size(DEMO_C_HeroEvents) == 5, "a row for each sword event");
AI_tdst_CompiledList g_demoscriptsList{kDemoscriptsRows, int32_t(sizeof kDemoscriptsRows / sizeof kDemoscriptsRows[0]), nullptr};

} // namespace

// Registering and unregistering pass the same list object. It has static storage, so the pointer
// stays valid for as long as the list is registered.
void DEMO_RegisterCompiledScripts() { AI_RegisterCompiledList(&g_demoscriptsList); }
void DEMO_UnregisterCompiledScripts() { AI_UnregisterCompiledList(&g_demoscriptsList); }
