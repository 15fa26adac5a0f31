// The antagonist's model: set-up, the message track with the scene (equip,
// start), hurt and command handlers, presence in the fight, the summons of
// his doubles, the gesture, hidden and defeat tracks, the answers to what
// his doubles do, and the helpers the stage, phase and effect files share.
//
// Presence: the hidden track runs every frame and takes him out of the
// fight each time; he leaves the actor list and lowers the combat manager's
// remaining count only while he is shown (present), so the count that the
// doubles keep is lowered once, not every frame.
//
// A second equip message only freezes him again: his weapons hang already
// (word 98), and a new sword copy would be left over.
#include "logic/combat/Morrak.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "MorrakLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakLocal.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using M = SlotsMorrak;

constexpr int32_t kEnemyList = 1;
constexpr int32_t kMsgHurt = 1, kMsgCommand = 2, kMsgScene = 7, kSceneEquip = 2, kSceneStart = 3, kCommandCode = 1;
constexpr int32_t kBlowKind = 4, kSideLeft = 1, kBlowFront = 41, kBlowOther = 42;
// Radians: 0.610865 is 35 degrees and 2.356194 is 135 degrees. ReactToBlow compares them with a
// signed angle, so the front sector spans 70 degrees in all, while the side limit is applied to
// positive angles alone.
constexpr float kFrontHalf = 0.610865f, kSideLimit = 2.356194f;
// kMostDoubles caps the running number handed to each new double, not how many may be summoned;
// see command 4 in Morrak_fn_OnCommand.
constexpr int32_t kOpenForFinish = 8, kVulnerableStage = 6, kMostDoubles = 3;
constexpr float kBlowDrain = 2.0f;
constexpr int32_t kHand = 30, kSwordHand = 10, kAllInstanceFlags = 255;
constexpr int32_t kDynamicsOn = 0x40000000, kCobOn = 1;
constexpr int32_t kDefeatVoice = 31, kDefeatAction = 45, kDefeatOrder = 110, kDefeatStage = 7, kFightOver = 8;
constexpr int32_t kStrikeTaunt = 38, kStrikeLine = 2, kTeleportPoints = 4;

// The order must match the rows of g_refs below, since each name is used as a row index. The six
// stage names must stay consecutive because MorrakLocal_ChangeStage computes kKeyStage0 + stage.
// kKeys stays last, as it gives the table its size.
enum {
    kKeyActors,
    kKeyCombat,
    kKeyRewind,
    kKeyHero,
    kKeyPartner,
    kKeyScene,
    kKeyWeapon,
    kKeySword,
    kKeyPartnerObject,
    kKeyMessage,
    kKeyMain,
    kKeyDefeat,
    kKeyGesture,
    kKeyStage0,
    kKeyStage1,
    kKeyStage2,
    kKeyStage3,
    kKeyStage4,
    kKeyStage5,
    kKeyVulnerable,
    kKeys
};
// Rows marked '(' are read as objects or raw reference values, rows marked '\'' as script
// functions for a track change. A row left out would still compile: the array would end in a
// zeroed entry and the rows after the gap would answer to the wrong names. Add a name and its row
// together, at the same place.
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_ActorManager},
                                                           {'(', AIModel_C_Key_CombatManager},
                                                           {'(', AIModel_C_Key_RewindManager},
                                                           {'(', AIModel_C_Key_Hero},
                                                           {'(', Morrak_C_PartnerKey},
                                                           {'(', Morrak_C_SceneObjectKey},
                                                           {'(', Morrak_C_WeaponKey},
                                                           {'(', Morrak_C_SwordKey},
                                                           {'(', Morrak_C_PartnerObjectKey},
                                                           {'\'', Morrak_C_MessageKey},
                                                           {'\'', Morrak_C_MainKey},
                                                           {'\'', Morrak_C_DefeatKey},
                                                           {'\'', Morrak_C_GestureKey},
                                                           {'\'', Morrak_C_StageKey + 0},
                                                           {'\'', Morrak_C_StageKey + 1},
                                                           {'\'', Morrak_C_StageKey + 2},
                                                           {'\'', Morrak_C_StageKey + 3},
                                                           {'\'', Morrak_C_StageKey + 4},
                                                           {'\'', Morrak_C_StageKey + 5},
                                                           {'\'', Morrak_C_VulnerableKey}}});

OBJ_tdst_GameObject *Obj(uint32_t ref) { return AIModel_ResolveRef(ref); }

// The engine call takes "hidden", hence the negation. A null object is accepted, so callers can
// pass a weapon or sword that was not found without testing it.
void Show(OBJ_tdst_GameObject *object, int32_t shown) {
    if (object) AI_EvalFunc_OBJHiddenSet_C(object, !shown);
}

// Hangs the object on the entry at its origin with the given local axes, shown.
void Hang(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *entry, const MATH_tdst_Vector (&axes)[3]) {
    if (!object) return;
    const MATH_tdst_Vector origin{};
    // Without an entry the object is not attached, yet it still receives the matrix and is shown.
    if (entry) AI_EvalFunc_OBJHierarchyAttach_C(object, entry);
    AI_EvalFunc_OBJLocalMatrixSet_C(object, &origin, &axes[0], &axes[1], &axes[2]);
    Show(object, 1);
}

// Hangs the weapon itself on his hand, a fresh copy of the sword on the other hand, and the
// partner's object on the partner's hand, and stores the references in the model. The stored
// weapon is what Morrak_fn_OnScene tests to avoid equipping twice. It reads mo_Partner, so
// Morrak_SetupTrack must have run before.
void Equip(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    // These axes swap x and z and reverse y, which is a half turn (determinant 1). The sword axes
    // reverse y alone, which mirrors (determinant -1), so the two sets are not interchangeable.
    static constexpr MATH_tdst_Vector kCrossAxes[3] = {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    static constexpr MATH_tdst_Vector kSwordAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    OBJ_tdst_GameObject *weapon = g_refs.Object(kKeyWeapon);
    M::mo_Weapon(self) = AIModel_Ref(weapon);
    OBJ_tdst_GameObject *hand = AI_EvalFunc_FindEntry_C(me, kHand);
    M::mo_OwnHand(self) = AIModel_Ref(hand);
    Hang(weapon, hand, kCrossAxes);
    OBJ_tdst_GameObject *sword = nullptr;
    // The source sword is duplicated and left as it is; what is hung and modified below is the
    // copy. Without a source the sword reference is stored from a null pointer and the sword steps
    // are skipped.
    if (OBJ_tdst_GameObject *source = g_refs.Object(kKeySword)) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(me);
        sword = AI_EvalFunc_OBJDuplicate_C(source, &at, me);
    }
    M::mo_Sword(self) = AIModel_Ref(sword);
    OBJ_tdst_GameObject *swordHand = AI_EvalFunc_FindEntry_C(me, kSwordHand);
    M::mo_SwordHand(self) = AIModel_Ref(swordHand);
    if (sword) {
        Hang(sword, swordHand, kSwordAxes);
        AI_EvalFunc_MDFType9Enable_C(sword, 0, 0);
        AI_EvalFunc_MDFType9Enable_C(sword, 1, 0);
    }
    OBJ_tdst_GameObject *partner = Obj(M::mo_Partner(self));
    OBJ_tdst_GameObject *partnerHand = partner ? AI_EvalFunc_FindEntry_C(partner, kHand) : nullptr;
    M::mo_PartnerHand(self) = AIModel_Ref(partnerHand);
    Hang(g_refs.Object(kKeyPartnerObject), partnerHand, kCrossAxes);
}

// Both engine calls take the bits to set and then the bits to clear, so one of the two masks is
// zero in each call. Morrak_fn_Freeze switches the body off and each start message that takes
// effect switches it on again.
void SwitchBody(OBJ_tdst_GameObject *me, bool on) {
    AI_EvalFunc_DYNFlagsSetMask_C(me, on ? kDynamicsOn : 0, on ? 0 : kDynamicsOn);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, on ? kCobOn : 0, on ? 0 : kCobOn);
}

// Action 41 or 42 by the signed angle from his sight to the attacker about the vertical.
void ReactToBlow(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, const AI_tdst_Message *message) {
    const Hurt_tdst_Word word = Hurt_WordUnpack(message->i_Int1);
    // Blows of another kind still count in Morrak_fn_OnHurt; they just play no reaction.
    if (word.i_Type != kBlowKind) return;
    const MATH_tdst_Vector sight = M::mv_Sight(self), own = M::mv_OwnPosition(self), up{0.0f, 0.0f, 1.0f};
    const MATH_tdst_Vector toAttacker = VectorOps::Sub(VectorOps::PositionOf(Obj(message->st_Sender.ul_Word)), own);
    const float a = AI_EvalFunc_MATHVecAngle_C(&sight, &toAttacker, &up);
    int32_t action = kBlowOther;
    // Inside the front sector the blow's direction decides: at 0.3 a left blow gives 42, another
    // direction 41. Outside it the attacker's side decides: 1.0 gives 41, while -1.0 and 3.0 keep
    // the default 42. The comparisons are strict, so an angle exactly on a limit also keeps 42.
    if (a > -kFrontHalf && a < kFrontHalf) action = word.i_Direction == kSideLeft ? kBlowOther : kBlowFront;
    else if (a > kFrontHalf && a < kSideLimit) action = kBlowFront;
    AI_EvalFunc_ACTActionSet_C(me, action);
}

// Reads the engine's own flag rather than a word of the model, so it must be asked before Show
// changes that flag.
bool Present(OBJ_tdst_GameObject *me) {
    return !(uint32_t(AI_EvalFunc_OBJControlFlagsGet_C(me)) & OBJ_C_ControlFlag_ForceInvisible);
}

} // namespace

// Drains the rewind budget by the given time, but just while the combat manager reports state 0.
// The state starts at 0, so if the query writes nothing the drain goes ahead.
void MorrakLocal_DrainIfCalm(float time) {
    g_refs.Refresh();
    int32_t state = 0;
    CombatManager_fn_GetState(g_refs.Object(kKeyCombat), &state);
    if (state != 0) return;
    if (OBJ_tdst_GameObject *rewind = g_refs.Object(kKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, time);
}

void MorrakLocal_Voice(OBJ_tdst_GameObject *speaker, int32_t index, int32_t mode, float delay) {
    AI_EvalFunc_SNDPlayVoice_C(speaker, Morrak_C_VoiceBank, index, mode, delay);
}

// A check for tracing alone: a mismatch writes a line and the calling track carries on as usual.
void MorrakLocal_CheckStage(int32_t stage, const char *track) {
    if (M::mi_Stage(Self()) == stage) return;
    char line[96];
    // snprintf cuts a long track name at the buffer's end instead of writing past it.
    std::snprintf(line, sizeof line, "Morrak : _Morrak_Function : %s : stage %d expected", track, int(stage));
    AIModel_Trace(line);
}

// Puts the stage's track in slot 3. Stage 2 gives kKeyStage0 + 2, which is kKeyStage2; the gesture
// and stage 6 have rows of their own. The argument must be 0 to 6 or the gesture value, since it
// is used as a row index unchecked. The stage word is not written here, so the caller has to keep
// mi_Stage in step.
void MorrakLocal_ChangeStage(int32_t stage) {
    g_refs.Refresh();
    const int row = stage == MorrakLocal_C_Gesture ? kKeyGesture
                    : stage == kVulnerableStage    ? kKeyVulnerable
                                                   : kKeyStage0 + stage;
    AI_EvalFunc_AITrackChange_C(3, g_refs.Function(row));
}

void MorrakLocal_ChangeTrack1ToMain() {
    g_refs.Refresh();
    AI_EvalFunc_AITrackChange_C(1, g_refs.Function(kKeyMain));
}

bool MorrakLocal_ActionDone(OBJ_tdst_GameObject *object) { return AI_EvalFunc_ACTActionFinished_C(object) != 0; }

// Refreshes the cache itself, as does the function below, so callers in other files need no
// knowledge of g_refs.
OBJ_tdst_GameObject *MorrakLocal_HeroObject() {
    g_refs.Refresh();
    return g_refs.Object(kKeyHero);
}

OBJ_tdst_GameObject *MorrakLocal_CombatManager() {
    g_refs.Refresh();
    return g_refs.Object(kKeyCombat);
}

void VellEnemy_fn_SendOrder(OBJ_tdst_GameObject *sender, OBJ_tdst_GameObject *receiver, int32_t id, int32_t int1) {
    // An empty receiver is passed over silently; the defeat track relies on this when no receiver
    // is set and still moves to its next step.
    if (!receiver) return;
    AI_tdst_Message message;
    // Cleared before the fields are filled, so that those not set here go out empty.
    AI_EvalFunc_MSGClear_C(&message);
    message.st_Sender.ul_Word = AIModel_Ref(sender);
    message.i_Id = id;
    message.i_Int1 = int1;
    AI_EvalFunc_MSGSend_C(receiver, &message);
}

int Morrak_SetupTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The hero is reached in two ways: this word, taken from AI global 0, serves the summons and
    // the double's death, while the cached key serves the hurt handler and MorrakLocal_HeroObject.
    M::mo_Hero(self) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    M::mo_Partner(self) = g_refs.Value(kKeyPartner);
    // From here on slot 0 holds the message track, so scene, hurt and command messages are
    // answered once set-up has run.
    AI_EvalFunc_AITrackChange_C(0, g_refs.Function(kKeyMessage));
    Morrak_fn_SetupEffects(me);
    OBJ_tdst_GameObject *scene = g_refs.Object(kKeyScene);
    M::mo_SceneObject(self) = AIModel_Ref(scene);
    // Hidden and with its instance flags cleared until the second start message, which reverses
    // both calls.
    if (scene) {
        AI_EvalFunc_OBJHiddenSet_C(scene, 1);
        AI_EvalFunc_COLInstanceFlags_C(scene, 0, kAllInstanceFlags);
    }
    return AIModel_C_TrackDone;
}

int Morrak_MessageTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    // Works off the whole queue in one run. Nothing else in the loop lowers the count, so it
    // depends on MSGGetLast taking the message off; messages with an unknown id are thereby
    // consumed and ignored.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        // Copied by value, so the handlers see the same message whatever they do to the queue
        // meanwhile.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        int32_t counted = 0;
        switch (message.i_Id) {
        case kMsgScene: Morrak_fn_OnScene(me, message.i_Int1); break;
        case kMsgHurt: Morrak_fn_OnHurt(me, &counted, &message); break;
        case kMsgCommand:
            // The first integer must be the command code; the command number itself travels in the
            // second.
            if (message.i_Int1 == kCommandCode) Morrak_fn_OnCommand(me, message.i_Int2);
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

// mi_Starts records how far the scene has come: the first start message takes it from 0 to 1 and
// begins the fight, the second from 1 to 2 and arms the defeat track, and later ones change
// nothing.
void Morrak_fn_OnScene(OBJ_tdst_GameObject *morrak, int32_t code) {
    M::Procedure scope(morrak);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (code == kSceneEquip) {
        // Weapons are hung before the first start and while none is stored; the freeze follows in
        // either case, so an equip message during the fight also stops him.
        if (M::mi_Starts(self) == 0 && !Obj(M::mo_Weapon(self))) Equip(morrak, self);
        Morrak_fn_Freeze(morrak);
        return;
    }
    if (code != kSceneStart) return;
    switch (M::mi_Starts(self)) {
    case 0: {
        SwitchBody(morrak, true);
        M::mi_Starts(self) = 1;
        int32_t started = 0;
        Morrak_fn_StartFight(morrak, &started);
        break;
    }
    case 1:
        if (OBJ_tdst_GameObject *scene = Obj(M::mo_SceneObject(self))) {
            AI_EvalFunc_OBJHiddenSet_C(scene, 0);
            AI_EvalFunc_COLInstanceFlags_C(scene, kAllInstanceFlags, 0);
        }
        // Needed here again because an equip message since the first start would have switched his
        // body off.
        SwitchBody(morrak, true);
        M::mi_Starts(self) = 2;
        // Slot 2 is separate from the main and stage tracks in slots 1 and 3, so the defeat track
        // waits beside them for mi_Defeated.
        AI_EvalFunc_AITrackChange_C(2, g_refs.Function(kKeyDefeat));
        break;
    default: break;
    }
}

// A blow has one of three results. While he is not vulnerable it starts effect K and out stays 0.
// In stage 6 a single blow defeats him, without a reaction or a change to the blow count. In other
// stages it plays a reaction and is counted towards defeat.
void Morrak_fn_OnHurt(OBJ_tdst_GameObject *morrak, int32_t *out, const AI_tdst_Message *message) {
    M::Procedure scope(morrak);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (M::mi_Vulnerable(self) == 0) {
        Morrak_fn_StartEffectK(morrak);
        return;
    }
    *out = 1;
    if (M::mi_Stage(self) == kVulnerableStage) {
        MorrakLocal_DrainIfCalm(kBlowDrain);
        M::mi_Defeated(self) = 1;
        return;
    }
    ReactToBlow(morrak, self, message);
    // before holds the count without this blow. The third blow has before = 2, so 3 > 2 opens the
    // interaction; the fourth has before = 3, which marks him defeated and takes the hero's
    // controls away.
    const int32_t before = M::mi_Blows(self)++;
    if (before + 1 > 2) M::mi_Interaction(self) = kOpenForFinish;
    if (before >= 3) {
        M::mi_Defeated(self) = 1;
        Vantor_fn_EnableControls(g_refs.Object(kKeyHero), 0);
    }
}

void Morrak_fn_OnCommand(OBJ_tdst_GameObject *morrak, int32_t command) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    switch (command) {
    case 1: Morrak_fn_StartEffectE(morrak); break;
    case 2: Morrak_fn_StartEffectA(morrak); break;
    case 3: Morrak_fn_StartEffectC(morrak); break;
    case 4: {
        // The double gets the number from before the increase: successive summons pass 0, 1, 2, 3
        // and then 3 again, as the cap holds the counter and not the summoning.
        Morrak_fn_SpawnDouble(morrak, Obj(M::mo_SummoningPoint(self)), M::mi_Summoned(self));
        MorrakLocal_DrainIfCalm(kBlowDrain);
        int32_t &summoned = M::mi_Summoned(self);
        summoned = summoned + 1 > kMostDoubles ? kMostDoubles : summoned + 1;
        break;
    }
    case 5: Morrak_fn_MaterialiseDouble(morrak); break;
    case 6: Morrak_fn_StartEffectD(morrak); break;
    default: break;
    }
}

void Morrak_fn_TeleportToPoint(OBJ_tdst_GameObject *morrak, int32_t index) {
    M::Procedure scope(morrak);
    // Tested first because the index selects the model word below: 3 passes, 4 is traced and moves
    // nothing.
    if (index < 0 || index >= kTeleportPoints) {
        AIModel_Trace("Morrak : _Morrak_Function : Morrak_fn_TeleportToPoint : no such teleport point");
        return;
    }
    if (OBJ_tdst_GameObject *point = Obj(M::ao_TeleportPoints(Self(), index))) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(point);
        AI_EvalFunc_OBJPosSet_C(morrak, &at);
    }
}

// Stops him where he stands: body off, speed zeroed, main and stage tracks cleared. Slot 0 is left
// alone so that the start message can still reach him.
void Morrak_fn_Freeze(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    SwitchBody(morrak, false);
    const MATH_tdst_Vector still{};
    AI_EvalFunc_DYNSpeedSet_C(morrak, &still);
    AI_EvalFunc_AITrackClear_C(1);
    AI_EvalFunc_AITrackClear_C(3);
}

// The point supplies just the direction towards the hero; the copy is made at the world origin.
// Without a template nothing is set up and the stored double becomes empty.
void Morrak_fn_SpawnDouble(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *point, int32_t value) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *source = Obj(M::mo_Template(self));
    const MATH_tdst_Vector origin{};
    OBJ_tdst_GameObject *copy = source ? AI_EvalFunc_OBJDuplicate_C(source, &origin, morrak) : nullptr;
    if (copy) {
        const MATH_tdst_Vector look = VectorOps::Sub(VectorOps::PositionOf(Obj(M::mo_Hero(self))),
                                                     VectorOps::PositionOf(point));
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(copy, &look, &up);
        Morrak_Boss_fn_SetSpawner(copy, morrak);
        Morrak_Boss_fn_SetSpawnValue(copy, value);
        // Lowered for the new double, since Morrak_fn_OnDoubleDeath raises it and the previous
        // death would otherwise still be on record.
        M::mi_DoubleDied(self) = 0;
        // The ray starts one unit above the copy so that ground level with its feet is met, and
        // reaches 49 units below them. On a miss the copy keeps its position.
        const MATH_tdst_Vector from = VectorOps::Add(VectorOps::PositionOf(copy), {0.0f, 0.0f, 1.0f});
        const MATH_tdst_Vector down{0.0f, 0.0f, -50.0f};
        if (AI_EvalFunc_COLRayCast_C(copy, &from, &down, -1, 0, 0, 1)) {
            MATH_tdst_Vector ground{};
            AI_EvalFunc_COLRayHitPointGet_C(copy, &ground);
            AI_EvalFunc_OBJPosSet_C(copy, &ground);
            AI_EvalFunc_COLZoneOffsetSet_C(copy, &ground);
        }
    }
    // Stored outside the test, so a failed copy replaces the previous double's reference instead
    // of leaving it in place.
    M::mo_Double(self) = AIModel_Ref(copy);
}

// The two directions differ. Hiding may be repeated every frame, because the list and count change
// just when he was shown. Showing has no such test: each call adds him to the list and raises the
// count by one, so it must be called once per appearance.
void Morrak_fn_SetPresent(OBJ_tdst_GameObject *morrak, int32_t present) {
    M::Procedure scope(morrak);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *actors = g_refs.Object(kKeyActors), *combat = g_refs.Object(kKeyCombat);
    if (present) {
        Show(morrak, 1);
        if (M::mo_Weapon(self)) {
            Show(Obj(M::mo_Weapon(self)), 1);
            Show(Obj(M::mo_Sword(self)), 1);
        }
        if (actors) Actor_Manager_AddActor(actors, kEnemyList, morrak);
        if (combat) CombatMgr_fn_AddRemaining(combat, 1);
        return;
    }
    // Must be read before the next line, which sets the very flag it looks at.
    const bool wasPresent = Present(morrak);
    Show(morrak, 0);
    Show(Obj(M::mo_Weapon(self)), 0);
    Show(Obj(M::mo_Sword(self)), 0);
    int32_t remaining = 0;
    if (combat) CombatMgr_fn_GetRemaining(combat, &remaining);
    // Without a combat manager remaining is still 0, so this return also covers that case and the
    // last call needs no null test.
    if (!wasPresent || remaining <= 0) return;
    if (actors) Actor_Manager_RemoveActor(actors, kEnemyList, morrak);
    CombatMgr_fn_SubRemaining(combat, 1);
}

void Morrak_fn_SetVulnerable(OBJ_tdst_GameObject *morrak, int32_t value) {
    M::Procedure scope(morrak);
    M::mi_Vulnerable(Self()) = value;
}

// Starts the main track in slot 1 and the introduction in slot 3, with stage and step at 0 to
// match. Out is 1 on every call.
void Morrak_fn_StartFight(OBJ_tdst_GameObject *morrak, int32_t *out) {
    M::Procedure scope(morrak);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_AITrackChange_C(1, g_refs.Function(kKeyMain));
    AI_EvalFunc_AITrackChange_C(3, g_refs.Function(kKeyStage0));
    M::mi_Stage(self) = 0;
    M::mi_SubState(self) = 0;
    *out = 1;
}

void Morrak_fn_RotateTowardsPoint(OBJ_tdst_GameObject *morrak, int32_t *out, const MATH_tdst_Vector *point,
                                  float factor) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    // Both are stored copies. Morrak_fn_TeleportToPoint moves the object without updating them, so
    // a turn right after it still reckons from the old position.
    const MATH_tdst_Vector own = M::mv_OwnPosition(self), sight = M::mv_Sight(self);
    Enemy_fn_TurnTowards(morrak, out, point, &own, &sight, factor);
}

void Morrak_fn_OnDoubleAttack(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    // Just raises a flag; the gesture track picks it up and clears it. The counter and hurt
    // answers below work in the same way.
    M::mi_GestureAttack(Self()) = 1;
}

void Morrak_fn_OnDoubleCounter(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    M::mi_GestureCounter(Self()) = 1;
}

void Morrak_fn_OnDoubleHurt(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *) {
    M::Procedure scope(morrak);
    Morrak_fn_StartEffectL(morrak);
    M::mi_GestureHurt(Self()) = 1;
}

void Morrak_fn_OnDoubleStrike(OBJ_tdst_GameObject *morrak) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    // This word is not cleared here, so the taunt is played at each strike while it is set.
    // mi_StrikeVoice below is cleared on use and gives its line once per setting.
    if (M::mi_HeroLine(self)) MorrakLocal_Voice(morrak, kStrikeTaunt, 2, 0.0f);
    // Raised from 0 alone, so another value already in the word, such as 2, is kept.
    if (M::mi_StrikeLanded(self) == 0) M::mi_StrikeLanded(self) = 1;
    if (M::mi_StrikeVoice(self)) {
        M::mi_StrikeVoice(self) = 0;
        MorrakLocal_Voice(morrak, kStrikeLine, 2, 1.0f);
    }
}

// Releases what was tied to the double: the partner's state word goes back to 0 and the hero drops
// it as a target. The flag then records the death and effect F starts. Partner and hero are each
// skipped if absent.
void Morrak_fn_OnDoubleDeath(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *boss) {
    M::Procedure scope(morrak);
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *partner = Obj(M::mo_Partner(self))) Enemy_fn_SetStateWord(partner, 0);
    if (OBJ_tdst_GameObject *hero = Obj(M::mo_Hero(self))) Vantor_fn_ForgetTarget(hero, boss);
    M::mi_DoubleDied(self) = 1;
    Morrak_fn_StartEffectF(morrak);
}

int Morrak_HiddenTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_EvalFunc_MSGEnable_C(me);
    Morrak_fn_SetPresent(me, 0);
    // With this at 0, a blow that reaches him while hidden starts effect K and is not counted.
    Morrak_fn_SetVulnerable(me, 0);
    return AIModel_C_TrackDone;
}

// Runs one step per call, kept in mi_SubState, the word Morrak_fn_StartFight also resets. Step 0
// waits for mi_Defeated, then plays voice and action; step 1 waits for the action to end and sends
// the order; the run after that closes the track.
int Morrak_DefeatTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    MorrakLocal_CheckStage(kDefeatStage, "Morrak_DefeatTrack");
    int32_t &step = M::mi_SubState(self);
    switch (step) {
    case 0:
        if (!M::mi_Defeated(self)) break;
        MorrakLocal_Voice(me, kDefeatVoice, 2, 0.5f);
        AI_EvalFunc_ACTActionSet_C(me, kDefeatAction);
        step = 1;
        break;
    case 1:
        if (!MorrakLocal_ActionDone(me)) break;
        VellEnemy_fn_SendOrder(me, Obj(M::mo_DefeatReceiver(self)), kDefeatOrder, 0);
        step = 2;
        break;
    default:
        // Removes the track from its slot, marks the fight over with stage 8 and leaves the step
        // at 0 for the next user of the word.
        AI_EvalFunc_AITrackCurClear_C();
        M::mi_Stage(self) = kFightOver;
        step = 0;
        break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_GestureTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    const int32_t stage = M::mi_Stage(self);
    // Stages 1, 3 and 5 choose the column and the raised flag the row: a counter in stage 3 gives
    // kCounter[1], action 81. Other stages give -1, which plays nothing but still clears the flag
    // and sets mi_GesturePlayed.
    const int32_t column = stage == 1 ? 0 : stage == 3 ? 1 : stage == 5 ? 2 : -1;
    static constexpr int32_t kAttack[3] = {76, 77, 78}, kCounter[3] = {80, 81, 82}, kHurt[3] = {72, 73, 74};
    const int32_t *row = nullptr;
    // One flag is used up per run, attack before counter. With both raised, the counter flag stays
    // for a later run. Hurt is the fallback and is chosen even if its own flag is 0.
    if (M::mi_GestureAttack(self)) {
        row = kAttack;
        M::mi_GestureAttack(self) = 0;
    } else if (M::mi_GestureCounter(self)) {
        row = kCounter;
        M::mi_GestureCounter(self) = 0;
    } else {
        row = kHurt;
        M::mi_GestureHurt(self) = 0;
    }
    if (column >= 0) AI_EvalFunc_ACTActionSet_C(me, row[column]);
    M::mi_GesturePlayed(self) = 1;
    // The track ends after one pass, so it must be started anew for each gesture.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace {

// Ties each script-function key to its native track. The function keys in g_refs appear here as
// well, so a new track needs its row in this table besides its entry there.
const AI_tdst_CompiledRow kMorrakRows[] = {
    {Morrak_C_SetupKey, Morrak_SetupTrack},
    {Morrak_C_MessageKey, Morrak_MessageTrack},
    {Morrak_C_DefeatKey, Morrak_DefeatTrack},
    {Morrak_C_HiddenKey, Morrak_HiddenTrack},
    {Morrak_C_GestureKey, Morrak_GestureTrack},
    {Morrak_C_EffectsKey, Morrak_EffectsTrack},
    {Morrak_C_StageKey + 0, Morrak_Phase_Intro},
    {Morrak_C_StageKey + 1, Morrak_Stage1Track},
    {Morrak_C_StageKey + 2, Morrak_Stage2Track},
    {Morrak_C_StageKey + 3, Morrak_Stage3Track},
    {Morrak_C_StageKey + 4, Morrak_Stage4Track},
    {Morrak_C_StageKey + 5, Morrak_Phase_Waiting},
    {Morrak_C_VulnerableKey, Morrak_Phase_Vulnerable},
    {Morrak_C_MainKey, Morrak_Main},
    {Morrak_C_WaitForStartKey, Morrak_WaitForStart},
};
// Registration is given this object's address, and it points to the rows above, so both live at
// namespace scope for the whole run.
AI_tdst_CompiledList g_morrakList{kMorrakRows, int32_t(std::size(kMorrakRows)), nullptr, M::Info().ul_Words};

} // namespace

void Morrak_RegisterTracks() { AI_RegisterCompiledList(&g_morrakList); }

const AI_tdst_CompiledList &Morrak_CompiledList() { return g_morrakList; }
