/*
 * Sets up the world that hint tests run in, on top of the level-event scene, with short ways to
 * set what the hints read and to see what they show. SetUp loads the texts, makes the HUD and
 * combat objects and binds the track functions by key; Start then makes the manager, and Trigger
 * makes objects that can ask it for a hint. The setters write straight into the objects' variable
 * blocks. Shown, Alpha and Ask work on the manager, so they need Start first.
 */
#include "support/hint_scene.h"

#include <cstring>
#include <string>
#include <vector>

#include "CombatMgrLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "HintTriggerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "graphics/graphic_object.h"
#include "graphics/text/text_object.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintTriggers.h"
#include "logic/shared/AIModel.h"
#include "support/text_bank.h"
#include "tests/engine/action_kits.h"

namespace {

// The bank backs Text(0) to Text(99); a test that needs a higher index has to raise kTexts.
constexpr int32_t kTexts = 100, kLetters = 256;
TextBankArchive g_hintBank;

void LoadTexts() {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < kTexts; ++i) texts.push_back("text " + std::to_string(i));
    g_hintBank.Load(HintScene::kTextBank, texts);
}

} // namespace

void HintScene::SetUp() {
    GFX_InitTypeTable();
    LevelEventScene::SetUp();
    TextObj_InitModule();
    LoadTexts();
    // The hero's kit reaches the actions the hints read (379, 382, 383, 521, 523).
    std::vector<int> items(600, 1);
    // Replaces the kit the base scene gave him. With 600 actions the valid numbers are 0 to 599,
    // so 523 is within it.
    ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    for (int32_t entry = 0; entry < 28; ++entry) SetCounter(entry, 3);
    SlotsGlobalState::mi_OptionFlag47(Vars(globalState)) = 1;
    SlotsGlobalState::mi_TutorialsOn(Vars(globalState)) = 1;
    BindFunction(GameInterfaceManager_C_ResumeTrackKey, GameInterfaceManager_ResumeTrack);
    hud = ModelObject<SlotsGameInterfaceManager>(AIModel_C_Key_Hud);
    combat = ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
    // Registration comes before the loop, which looks each function up by its key.
    HintManager_RegisterTracks();
    for (uint32_t key : {HintManager_C_InitTrackKey, HintManager_C_FrameTrackKey, HintManager_C_MonitorTrackKey,
                         HintManager_C_DisablerTrackKey, HintManager_C_FadeInTrackKey, HintManager_C_FadeOutTrackKey,
                         HintTrigger_C_MessageTrackKey, HintTrigger_C_RearmTrackKey})
        BindFunction(key, AI_FindCompiledFunction(key));
}

// The scene's objects go first, while the text module and the bank their texts come from are still
// there. The bank closes last.
void HintScene::TearDown() {
    LevelEventScene::TearDown();
    TextObj_CloseModule();
    GFX_InitTypeTable();
    g_hintBank.Close();
}

void HintScene::Start() {
    // The init track first runs on the next frame, so the text object attached below is already in
    // place when it does.
    hints = ModelObject<SlotsHintManager>(HintManager_C_ObjectKey, {HintManager_InitTrack});
    // The manager uses two strings of its text.
    GiveTextObject(hints, kLetters);
}

OBJ_tdst_GameObject *HintScene::Trigger(uint32_t key, const MATH_tdst_Vector &at, const MATH_tdst_Vector &half) {
    AI_tdst_Function *main = BindFunction(key, AI_FindCompiledFunction(key));
    OBJ_tdst_GameObject *trigger =
        ModelObject<SlotsHintTrigger>(0, {HintTrigger_MessageTrack, AI_FindCompiledFunction(key)});
    // Track 1 and the variable word must name the same function object, the one bound under the
    // key, so both are filled from main.
    Vars(trigger)->apst_TrackFunction[1] = main;
    SlotsHintTrigger::mo_MainTrack(Vars(trigger)) = Mem_PtrToWord(main);
    // Each pair is a text reference, the bank and then the index: pair 0 names text 10 and pair 3
    // names text 13.
    for (int32_t pair = 0; pair < 4; ++pair) {
        SlotsHintTrigger::mt_Text(Vars(trigger), 2 * pair) = int32_t(kTextBank);
        SlotsHintTrigger::mt_Text(Vars(trigger), 2 * pair + 1) = 10 + pair;
    }
    // The volume holds the same box twice, each time the low corner and then the high one,
    // relative to the trigger's own position.
    const float bv[12] = {-half.x, -half.y, -half.z, half.x, half.y, half.z, -half.x, -half.y, -half.z, half.x, half.y, half.z};
    std::memcpy(trigger->pst_BV, bv, sizeof bv);
    Place(trigger, at);
    return trigger;
}

void HintScene::Hero(uint32_t word, int32_t value) const { SlotsVantor::i32(Vars(hero), word) = value; }

void HintScene::SetCounter(int32_t entry, int32_t value) const {
    SlotsGlobalState::at_HintCounters(Vars(globalState), entry) = value;
}

int32_t HintScene::Counter(int32_t entry) const { return SlotsGlobalState::at_HintCounters(Vars(globalState), entry); }

void HintScene::HudDeactivations(int32_t count) const { SlotsGameInterfaceManager::mi_Deactivations(Vars(hud)) = count; }

// A string is a run in the letter array shared by all strings: with uw_First 5 and uw_Count 3 it
// reads letters 5, 6 and 7. The character is the low byte of the letter's flags, and a string with
// no letters gives an empty result.
std::string HintScene::Shown(int32_t string) const {
    TextObj_tdst_Data *text = TextObj_GetData(hints);
    const TextObj_tdst_String &s = text->dst_String[string];
    std::string out;
    for (int i = 0; i < s.uw_Count; ++i) out += char(text->dst_Letter[s.uw_First + i].ul_Flags & 0xFF);
    return out;
}

// The alpha is the colour's top byte, so 0x80FFFFFF gives 128. An empty string gives -1, which
// keeps it apart from a letter that is faded out at 0.
int32_t HintScene::Alpha(int32_t string) const {
    TextObj_tdst_Data *text = TextObj_GetData(hints);
    const TextObj_tdst_String &s = text->dst_String[string];
    if (s.uw_Count == 0) return -1;
    return int32_t(text->dst_Letter[s.uw_First].ul_Color >> 24);
}

void HintScene::Ask(int32_t entry, int32_t text) const {
    const AI_tdst_TextRef reference = Text(text);
    fn_TryAcquireManagerSlot(hints, entry, &reference);
}
