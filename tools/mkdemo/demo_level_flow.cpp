#include "tools/mkdemo/demo_level_flow.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/WellKnown.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hints.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_text_banks.h"

namespace mkdemo {

namespace {

constexpr uint32_t kGlobalStateInstance = 0x3E000300; // model +1, variables +2
constexpr uint32_t kGlobalInstance = 0x3E000310;      // model +1, variables +2
constexpr uint32_t kMenusInstance = 0x3E000320;       // model +1, variables +2
constexpr uint32_t kDemoEquipment = 0x2; // the equipment word's sword bit: the hero has his sword

// A model of compiled functions (the first on track 0) and its instance.
void AddCompiledModel(datakit::ArchiveWriter &archive, uint32_t instanceKey, const std::vector<uint32_t> &functions,
                      datakit::VarsFile vars, datakit::ScriptLayout layout) {
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    AddModelFiles(archive, instanceKey, functions, std::move(vars), layout);
}

// runs += 1; if (runs == 1000) track 0 := the front-end return function
datakit::FunctionFile FrontEndTriggerTrack0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, 0).Keyword(kIncrement);
    list.Var(kInt, 0).Int(DEMO_C_FrontEndTriggerRun).Keyword(kEqual);
    const size_t skip = list.Jump(kJumpIfZero);
    list.Int(0).Constant(kFunctionRef, int32_t(LevelFlow_C_FrontEndReturnKey)).Call(kTrackChange);
    list.Land(skip);
    return {1, list.End(), {}, {}};
}

void AddFrontEndWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < kDemoFrontEndObjects; ++i) {
        datakit::GaoObject gao;
        gao.name = "Demo front-end object";
        gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        gao.matrix.T = {float(2 * i) - 1.0f, -5.0f, 0.0f};
        gao.matrix.lType = MATH_Ci_Translation;
        objects.push_back(kDemoFrontEndWorldKey + 2 + i);
        archive.AddFile(objects.back(), datakit::WriteGao(gao));
    }
    // The page object: a compiled track, its file without nodes.
    AddScriptFiles(archive, DEMO_C_FrontEndPageInstanceKey, {1, datakit::NodeListBuilder().End(), {}, {}},
                   OneInt("runs"), layout);
    // It reads the menu messages the front end sends to the owner of its overlay page.
    AddScriptObject(archive, kDemoFrontEndPageKey, "Demo front-end page", DEMO_C_FrontEndPageInstanceKey, kMessages);
    objects.push_back(kDemoFrontEndPageKey);
    AddDemoWorld(archive, kDemoFrontEndWorldKey, "Demo front-end world", objects, AddDemoTextBanks(archive));
}

} // namespace

// The interface stays in the world's lists through the pause it makes (the
// pause takes every object of world 0 out of them); it starts on its two
// start-ups, which build its pages and hand over to its message track and
// the per-frame track with the pause button.
void AddDemoPersistentWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile state = DefaultVars<GlobalStateLayout, SlotsGlobalState>(kGlobalStateLayoutRows);
    SetVar(state, "mi_Equipment", {kDemoEquipment});
    SetVar(state, "mi_ListsEnabled", {1}); // the level objects list themselves in the object registry
    SetVar(state, "mi_OptionFlag47", {1});
    SetVar(state, "mi_TutorialsOn", {1});
    // What a reload needs: the checkpoint's map and entry and the options word.
    for (const char *saved : {"mi_CheckpointEntry", "mi_CheckpointMap", "mi_OptionsWord"}) MarkVarSaved(state, saved);
    AddCompiledModel(archive, kGlobalStateInstance, {LevelFlow_C_MapChangeTrackKey}, std::move(state), layout);
    AddScriptObject(archive, AIModel_C_Key_GlobalState, "GlobalState", kGlobalStateInstance, 0);
    AddCompiledModel(archive, kGlobalInstance,
                     {Global_C_StartTrackKey, Global_C_MainTrackKey, LevelFlow_C_DeathTrackKey},
                     DefaultVars<GlobalLayout, SlotsGlobal>(kGlobalLayoutRows), layout);
    AddScriptObject(archive, AIModel_C_Key_Global, "Global", kGlobalInstance, kMessages);
    AddTrackedModel(archive, kMenusInstance,
                    {Menus_C_MessageTrackKey, Menus_C_FrameTrackKey, Menus_C_FrameTrackNoPauseKey,
                     Menus_C_SoundPageTrackKey, Menus_C_TextSequenceTrackKey, Menus_C_PauseFadeInTrackKey,
                     Menus_C_PauseFadeOutTrackKey, Menus_C_StatePageFadeInTrackKey, Menus_C_SaveResultTrackKey,
                     Menus_C_SaveListFillTrackKey, Menus_C_SaveListWatchTrackKey, Menus_C_StartUpTrackKey,
                     Menus_C_StartUpActionsTrackKey, Menus_C_ShutdownTrackKey},
                    DefaultVars<MenusLayout, SlotsMenus>(kMenusLayoutRows),
                    {{0, Menus_C_StartUpTrackKey}, {2, Menus_C_StartUpActionsTrackKey}}, layout);
    AddScriptObject(archive, AIModel_C_Key_Interface, "Menus", kMenusInstance, kMessages, 0, 127,
                    OBJ_C_ControlFlag_KeepInLists);
    AddDemoWorld(archive, kDemoPersistentWorldKey, "Demo persistent world",
                 {AIModel_C_Key_GlobalState, AIModel_C_Key_Global, AIModel_C_Key_Interface});
}

void AddDemoWorld(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const std::vector<uint32_t> &objects,
                  uint32_t textKey) {
    datakit::WowWorld world;
    world.name = name;
    world.textKey = textKey;
    world.objectCount = uint32_t(objects.size());
    world.objectListKey = key + 1;
    archive.AddFile(key + 1, datakit::WriteObjectList(objects));
    archive.AddFile(key, datakit::WriteWow(world));
}

void AddCompiledFunction(datakit::ArchiveWriter &archive, uint32_t key, datakit::ScriptLayout layout) {
    archive.AddFile(key, datakit::FunctionFileBytes({1, datakit::NodeListBuilder().End(), {}, {}},
                                                    datakit::ByteOrder::Little, layout));
}

namespace {

// The variables that share a word with the named one (its alias rows, loaded after or before it), given the
// named one's words and type, so that none of them writes its old value over the new.
void ShareWithAliases(datakit::VarsFile &vars, const datakit::ScriptVariable &set) {
    const uint32_t from = set.offset, to = set.offset + 4 * uint32_t(set.words.size());
    for (datakit::ScriptVariable &v : vars.variables) {
        if (&v == &set) continue;
        for (size_t i = 0; i < v.words.size(); ++i) {
            const uint32_t at = v.offset + 4 * uint32_t(i);
            if (at < from || at >= to) continue;
            v.words[i] = set.words[(at - from) / 4];
            v.type = set.type;
        }
    }
}

} // namespace

void SetVar(datakit::VarsFile &vars, const char *name, std::initializer_list<uint32_t> words) {
    for (datakit::ScriptVariable &v : vars.variables) {
        if (v.name != name) continue;
        if (words.size() > v.words.size()) throw std::logic_error(std::string("too many words for ") + name);
        std::copy(words.begin(), words.end(), v.words.begin());
        ShareWithAliases(vars, v);
        return;
    }
    throw std::logic_error(std::string("no variable ") + name);
}

void SetCallback(datakit::VarsFile &vars, int kind, uint32_t function) {
    vars.hasCallbacks = true;
    if (vars.callbacks.size() <= size_t(kind)) vars.callbacks.resize(size_t(kind) + 1, 0);
    vars.callbacks[size_t(kind)] = function;
}

void MarkVarSaved(datakit::VarsFile &vars, const char *name) {
    constexpr uint16_t kSaved = 0x10;
    for (datakit::ScriptVariable &v : vars.variables)
        if (v.name == name) {
            v.flags |= kSaved;
            return;
        }
    throw std::logic_error(std::string("no variable ") + name);
}

void SetVarObjects(datakit::VarsFile &vars, const char *name, std::initializer_list<uint32_t> keys) {
    for (datakit::ScriptVariable &v : vars.variables)
        if (v.name == name) v.type = uint16_t(kObject);
    SetVar(vars, name, keys);
}

void SetVarObject(datakit::VarsFile &vars, const char *name, uint32_t key) { SetVarObjects(vars, name, {key}); }

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

void AddTrackedModel(datakit::ArchiveWriter &archive, uint32_t instanceKey, const std::vector<uint32_t> &functions,
                     datakit::VarsFile vars, std::initializer_list<std::pair<int, uint32_t>> tracks,
                     datakit::ScriptLayout layout) {
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    for (const auto &[track, function] : tracks) vars.tracks.at(size_t(track)) = function;
    AddModelFiles(archive, instanceKey, functions, std::move(vars), layout);
}

uint32_t AddDemoFrontEndTrigger(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Its model also names the front-end return function, which its track hands over to.
    AddCompiledFunction(archive, LevelFlow_C_FrontEndReturnKey, layout);
    AddScriptFiles(archive, DEMO_C_FrontEndTriggerInstanceKey, FrontEndTriggerTrack0(), OneInt("runs"), layout,
                   {LevelFlow_C_FrontEndReturnKey});
    AddScriptObject(archive, kDemoFrontEndTriggerKey, "Demo front-end trigger", DEMO_C_FrontEndTriggerInstanceKey, 0);
    return kDemoFrontEndTriggerKey;
}

void AddDemoMaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddDemoPersistentWorld(archive, layout);
    AddFrontEndWorld(archive, layout);
    // Each map's own world last: the list's main world.
    archive.AddFile(kDemoStartMapKey,
                    datakit::WriteWorldList({{kDemoPersistentWorldKey, ".wow"}, {datakit::kStartWorldKey, ".wow"}}));
    archive.AddFile(kDemoFrontEndMapKey,
                    datakit::WriteWorldList({{kDemoPersistentWorldKey, ".wow"}, {kDemoFrontEndWorldKey, ".wow"}}));
    archive.SetStartKey(kDemoPersistentWorldKey);
}

} // namespace mkdemo
