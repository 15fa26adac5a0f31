/*
 * Builds a test scene around one companion actor on top of the combat arena, and gives tests the
 * means to drive her and read back what she did. SetUp lays the grid and floor, creates her with
 * her tracks, and only then binds the keys and voices that depend on her or on the voice manager.
 * A test can place her, send her messages and run a single track in her context, then look at her
 * current action or the voice lines requested. Her object, her script variables and the global
 * voice manager are the state these steps share.
 */
#include "support/companion_scene.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLstruct.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "tests/engine/action_kits.h"

namespace {

// Voice events run from 2000 to 2039, so a line's index is its event minus 2000.
constexpr int kCompanionActions = 130, kCompanionVoices = 40, kFirstCompanionVoice = 2000;
constexpr uint32_t kCompanionModel = 0x3300068e;

} // namespace

void CompanionScene::SetUp() {
    CombatArena::SetUp();
    MakeGrid();
    Block({-20.0f, -20.0f, -1.0f}, {80.0f, 80.0f, 0.0f});
    BindFunction(Talise_C_MovementKey, Talise_MovementTrack);
    BindFunction(Talise_C_HeadLookKey, Talise_HeadLookTrack);
    her = ModelObject<SlotsTalise>(0, {Talise_SupervisionTrack, nullptr, Talise_MovementTrack},
                                   OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_ColMap);
    std::vector<int> items(kCompanionActions, 1);
    ANI_ObjectAnim(her)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    her->ul_ControlFlags |= 0x40000; // runs its tracks
    // Solid as the arena's actors: a unit sphere 1.2 above her feet that the sight rays meet.
    const float bv[6] = {-1.0f, -1.0f, 0.2f, 1.0f, 1.0f, 2.2f};
    // The box must enclose the sphere added below: centre height 1.2 and radius 1 give 0.2 to 2.2.
    std::memcpy(her->pst_BV, bv, sizeof bv);
    const MATH_tdst_Vector centre{0.0f, 0.0f, 1.2f};
    COL_CobAdd(her, COL_C_CobSphere, nullptr, nullptr, &centre);
    Place(her, {10.5f, 10.5f, 0.0f});
    AI_EvalFunc_AIGlobalSet_C(her, 1);
    Place(companion, {-40.0f, 40.0f, 0.0f}); // the arena's stand-in, out of her way
    // The model is read from her instance, so she must exist before this key can be bound.
    BindModel(kCompanionModel, AI_InstanceOf(her)->pst_Model);
    // The same bank under which QuietVoices registers its list.
    SlotsTalise::mi_VoiceBank(Her()) = kBank;
    camera = NativeObject({});
    BindKey(AIModel_C_Key_Camera, camera);
    arrowTemplate = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    AIModel_BindKey(kArrowTemplateKey, AIModel_Ref(arrowTemplate));
    marker = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    AIModel_BindKey(kMarkerKey, AIModel_Ref(marker));

    SNDITF_SoundOn = 1;
    CVoiceManager::Create();
    // Needs the manager created just above, since it goes through GetInstance.
    QuietVoices();
}

// Undoes SetUp in reverse: the voice manager goes before the arena's world.
void CompanionScene::TearDown() {
    CVoiceManager::Destroy();
    SNDITF_SoundOn = 0;
    CombatArena::TearDown();
}

OBJ_tdst_GameObject *CompanionScene::Point(int32_t kind, int32_t priority, OBJ_tdst_GameObject *destination) {
    OBJ_tdst_GameObject *point = ModelObject<SlotsInteractionPoint>(0);
    SlotsInteractionPoint::mi_PointKind(Vars(point)) = kind;
    SlotsInteractionPoint::mi_PointPriority(Vars(point)) = priority;
    SlotsInteractionPoint::mo_PointDestination(Vars(point)) = destination ? AIModel_Ref(destination) : 0;
    return point;
}

OBJ_tdst_GameObject *CompanionScene::Spot(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *spot = NativeObject({});
    Place(spot, at);
    return spot;
}

// A track takes no arguments, so the scope makes her the current object while it runs.
int CompanionScene::Run(int (*track)()) {
    ContextScope scope(her);
    return track();
}

int32_t CompanionScene::Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(her); }

// The first object is the sender, unlike in the arena's Send, and she is the receiver. With a null
// sender the message carries word 0 and is sent in her own context.
void CompanionScene::Send(OBJ_tdst_GameObject *sender, int32_t id, int32_t code, int32_t argument) {
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = sender ? AIModel_Ref(sender) : 0;
    message.i_Id = id;
    message.i_Int1 = code;
    message.i_Int2 = argument;
    ContextScope scope(sender ? sender : her);
    AI_EvalFunc_MSGSend_C(her, &message);
}

std::vector<CompanionScene::Line> CompanionScene::Lines() const {
    std::vector<Line> lines;
    const CVoiceManager *voices = CVoiceManager::GetInstance();
    const int total = voices->HistoryCount() + voices->QueuedCount();
    for (int i = 0; i < total; ++i) {
        // The entries lie in a ring, so the index wraps at its size; history and queued entries
        // are read as one run from First().
        const VoiceEntry &entry = voices->Entry((voices->First() + i) % CVoiceManager::C_RingSize);
        lines.push_back({entry.pst_Object, entry.i_Event - kFirstCompanionVoice});
    }
    return lines;
}

// The list is registered again after each Reset, so a test can call this midway and still have her
// voices.
void CompanionScene::QuietVoices() {
    CVoiceManager *voices = CVoiceManager::GetInstance();
    voices->Reset();
    int32_t ids[kCompanionVoices];
    for (int32_t i = 0; i < kCompanionVoices; ++i) ids[i] = kFirstCompanionVoice + i;
    voices->AddVoiceList(nullptr, kBank, kCompanionVoices, ids, 1);
}

// Clears the supervision and movement tracks, the two SetUp installed, so a test can call them
// through Run by itself.
void CompanionScene::Still() {
    Vars(her)->apst_TrackFunction[0] = nullptr;
    Vars(her)->apst_TrackFunction[2] = nullptr;
}

void CompanionScene::Stand(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight) {
    Place(her, at);
    AI_EvalFunc_OBJSightSet_C(her, &sight);
    // Her script's remembered position and sight are set along with the object's, so the two agree
    // after the move.
    SlotsTalise::mv_LastPosition(Her()) = at;
    SlotsTalise::mv_Sight(Her()) = sight;
}
