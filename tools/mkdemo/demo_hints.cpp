/*
 * Writes into the archive what an on-screen hint needs: a text bank with one message, and three
 * scripted objects, namely a manager that draws text, a HUD manager and an invisible trigger box.
 * Each object is built in the same way: default script variables, a tracked model under an
 * instance key, then an object record that names that instance. The texts and the objects are
 * added by separate calls that share only the key kDemoHintTexts, which the trigger stores in its
 * variables, so an archive needs both calls for the hint to have its words.
 */
#include "tools/mkdemo/demo_hints.h"

#include "GameInterfaceManagerLayout.h"
#include "HintManagerLayout.h"
#include "HintTriggerLayout.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintTriggers.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/graphic_object_writer.h"
#include "tools/datakit/text_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hud.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_text.h"

namespace mkdemo {

namespace {

// Script instances: model +1, variables +2.
constexpr uint32_t kHintManagerInstance = 0x3E007A00, kHintHudInstance = 0x3E007A20, kHintTriggerInstance = 0x3E007A30;
// This key and the three instance bases above share one range; each base also takes the two keys
// after it, so a new key here must avoid +1 and +2.
constexpr uint32_t kHintText = 0x3E007A40; // the manager's text graphic
constexpr uint32_t kHintTriggerTrack = 0x0b0047a8;
// Handed to the text graphic as its letter count; the one message below has 46 characters, well
// under it.
constexpr uint32_t kHintLetters = 128;
constexpr int kHintMessageTrack = 0, kHintMainTrack = 1;

void AddHintManager(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<HintManagerLayout, SlotsHintManager>(kHintManagerLayoutRows);
    SetVar(vars, "mi_MonitorOn", {0});
    // Six tracks go into the model, but only the init track is started, in slot 0. The variables
    // are moved away here, so every SetVar must come before this call.
    AddTrackedModel(archive, kHintManagerInstance,
                    {HintManager_C_InitTrackKey, HintManager_C_FrameTrackKey, HintManager_C_MonitorTrackKey,
                     HintManager_C_DisablerTrackKey, HintManager_C_FadeInTrackKey, HintManager_C_FadeOutTrackKey},
                    std::move(vars), {{0, HintManager_C_InitTrackKey}}, layout);
    archive.AddFile(kHintText, datakit::WriteTextObject(kHintLetters));
    datakit::GaoObject gao;
    gao.name = "HintManager";
    gao.identity = kBaseRecord | kExtended | kScript | kVisual | kMessages;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.matrix.T = {0.0f, -5.0f, -5.0f};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.instanceKey = kHintManagerInstance;
    gao.visual.graphicObjectKey = kHintText;
    // The demo text's font. Hidden from the world's display list: only the
    // manager's redraw effect (111) draws the text, while the tutorials show.
    gao.visual.materialKey = kDemoTextMaterialKey;
    gao.visual.flags = kDemoTextured | kDemoVisible;
    gao.controlFlags = kInitHidden | kForceInvisible;
    archive.AddFile(HintManager_C_ObjectKey, datakit::WriteGao(gao));
}

// The HUD manager: its init track (2), which hands over to its main track, and its camera watcher (0).
void AddHintHud(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // The HUD's variables stay at their defaults, and of its five tracks only the init one is
    // started, in slot 2.
    AddTrackedModel(archive, kHintHudInstance,
                    {GameInterfaceManager_C_CameraWatcherKey, GameInterfaceManager_C_InitTrackKey,
                     GameInterfaceManager_C_MainTrackKey, GameInterfaceManager_C_OpacityTrackKey,
                     GameInterfaceManager_C_ResumeTrackKey},
                    DefaultVars<GameInterfaceManagerLayout, SlotsGameInterfaceManager>(kGameInterfaceManagerLayoutRows),
                    {{2, GameInterfaceManager_C_InitTrackKey}}, layout);
    AddDemoHudObject(archive, kHintHudInstance);
}

// The trigger: its message track on 0, its main track on 1 and named by word 9.
void AddHintTrigger(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<HintTriggerLayout, SlotsHintTrigger>(kHintTriggerLayoutRows);
    // The variable's type is changed to a function reference before its value is set, so that the
    // key stored next is typed as a track.
    for (datakit::ScriptVariable &v : vars.variables)
        if (v.name == "mo_MainTrack") v.type = uint16_t(kFunctionRef);
    SetVar(vars, "mo_MainTrack", {kHintTriggerTrack});
    SetVar(vars, "mt_Text", {kDemoHintTexts, 0});
    // Outside the box it sleeps: without word 18 its main track would run, and ask, every other frame.
    SetVar(vars, "mi_InsideOnly", {1});
    // Both the message and the main track start with the object; the rearm track is only listed in
    // the model.
    AddTrackedModel(archive, kHintTriggerInstance, {HintTrigger_C_MessageTrackKey, kHintTriggerTrack, HintTrigger_C_RearmTrackKey},
                    std::move(vars), {{kHintMessageTrack, HintTrigger_C_MessageTrackKey}, {kHintMainTrack, kHintTriggerTrack}},
                    layout);
    datakit::GaoObject gao;
    gao.name = "Hint trigger";
    gao.identity = kBaseRecord | kExtended | kScript | kMessages;
    // The box is given by its half sizes around the object's position, so its full width on each
    // axis is twice the constant.
    gao.box = {-kDemoHintTriggerHalf.x, -kDemoHintTriggerHalf.y, -kDemoHintTriggerHalf.z,
               kDemoHintTriggerHalf.x,  kDemoHintTriggerHalf.y,  kDemoHintTriggerHalf.z};
    gao.matrix.T = kDemoHintTriggerAt;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.instanceKey = kHintTriggerInstance;
    archive.AddFile(kDemoHintTriggerKey, datakit::WriteGao(gao));
}

} // namespace

// Builds a chain of keys: the list names the bank, the bank names its ids and strings, and those
// sit at the two keys after the bank's, which must stay free. The ids and strings hold one entry
// each; a new message needs one in both.
uint32_t AddDemoHintTexts(datakit::ArchiveWriter &archive) {
    constexpr uint32_t kIds = kDemoHintTexts + 1, kStrings = kDemoHintTexts + 2;
    archive.AddFile(kDemoHintTextListKey, datakit::WriteTextList({{kDemoHintTexts, ".txg"}}));
    archive.AddFile(kDemoHintTexts, datakit::WriteTextBank({{kIds, kStrings}}));
    archive.AddFile(kIds, datakit::WriteTextIds({1}));
    archive.AddFile(kStrings, datakit::WriteTextStrings({"Walk with the stick; hold Shift to walk slowly"}));
    return kDemoHintTextListKey;
}

// Returns the keys of the three objects, not of their script instances, which the objects name
// themselves.
std::vector<uint32_t> AddDemoHints(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddHintManager(archive, layout);
    AddHintHud(archive, layout);
    AddHintTrigger(archive, layout);
    return {HintManager_C_ObjectKey, GameInterfaceManager_C_ObjectKey, kDemoHintTriggerKey};
}

} // namespace mkdemo
