// The demo's level flow. The archive's start key names the persistent world;
// the level flow loads the default start map (0x0b015cea) at the first
// frame. Each map is a world list naming the persistent world and the map's
// own world: the start map's is the demo's start world
// (datakit::kStartWorldKey), the front-end map's (0x0e00016c) a small second
// world, whose page object shows the first front-end page and opens the
// main menu's overlay page (its script's body is logic/demo/'s compiled
// function) and which names the demo's text list (demo_text_banks.h). The persistent world holds GlobalState (object 0xcc00008e, its
// map-change track on track 0) and the Global object (0x4e000254, its start
// track on track 0; its main and death tracks in its model), their variable
// blocks at the layout defaults but for GlobalState's equipment word, which
// shows the hero's sword (2), and its lists word, on: the level objects list
// themselves in the object registry (demo_level_objects.h), and its
// interface word 47, on: the interface and the hint text show.
// The start world holds a front-end trigger whose script, at its 1000th run,
// hands its track over to the front-end return function. The level-flow
// functions' bodies are the compiled models of logic/objects/ (their files
// hold no nodes); the trigger's script has a twin in logic/demo/.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/Slots.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/script_writer.h"
#include "tools/mkdemo/demo_codes.h"

namespace mkdemo {

constexpr uint32_t kDemoStartMapKey = LevelFlow_C_DefaultStartMap; // world list
constexpr uint32_t kDemoFrontEndMapKey = LevelFlow_C_FrontEndMap;  // world list
constexpr uint32_t kDemoPersistentWorldKey = 0x3E000380;
constexpr uint32_t kDemoFrontEndWorldKey = 0x3E0003A0;
constexpr uint32_t kDemoFrontEndObjects = 2; // plain objects of the front-end world
constexpr uint32_t kDemoFrontEndTriggerKey = DEMO_C_FrontEndTriggerInstanceKey - 1;
constexpr uint32_t kDemoFrontEndPageKey = DEMO_C_FrontEndPageInstanceKey - 1;

// The variable block of a model at its layout defaults: one integer variable
// per row of the layout, over the row's element words (array header words
// stay 0, as the compiled models never read them).
template <typename Layout, typename Slots, size_t N>
datakit::VarsFile DefaultVars(const AIModel_tdst_LayoutRow (&rows)[N]) {
    std::vector<uint32_t> block(Layout::Words);
    AIModel_tdst_LooseBlock loose(block.data(), Layout::Words * 4);
    Slots::Defaults(&loose.st_Instance);
    datakit::VarsFile vars;
    for (const AIModel_tdst_LayoutRow &row : rows)
        vars.variables.push_back({row.psz_Name, row.ul_Word * 4, row.ul_Words, uint16_t(kInt), 0,
                                  std::vector<uint32_t>(block.begin() + row.ul_Word,
                                                        block.begin() + row.ul_Word + row.ul_Words)});
    vars.blockSize = Layout::Words * 4;
    return vars;
}

// A function file without nodes, for a function whose compiled twin runs.
void AddCompiledFunction(datakit::ArchiveWriter &archive, uint32_t key, datakit::ScriptLayout layout);

// Sets the words of the named variable from the first on (throws for an
// unknown name or too many words: a fault of the generator).
void SetVar(datakit::VarsFile &vars, const char *name, std::initializer_list<uint32_t> words);
// Marks the named variable saved: the saves carry it.
void MarkVarSaved(datakit::VarsFile &vars, const char *name);
// Makes the named variable an object reference to the object of the key, which the loader resolves.
void SetVarObject(datakit::VarsFile &vars, const char *name, uint32_t key);
// Makes the named array references to the objects of the keys, element after element.
void SetVarObjects(datakit::VarsFile &vars, const char *name, std::initializer_list<uint32_t> keys);
// Names the function the model runs as its callback of the kind (an
// AI_C_Callback_* value); the other kinds stay empty.
void SetCallback(datakit::VarsFile &vars, int kind, uint32_t function);
// A float's bits, for SetVar.
uint32_t FloatBits(float value);
// A model of compiled functions and its instance, the functions given put on their tracks.
void AddTrackedModel(datakit::ArchiveWriter &archive, uint32_t instanceKey, const std::vector<uint32_t> &functions,
                     datakit::VarsFile vars, std::initializer_list<std::pair<int, uint32_t>> tracks,
                     datakit::ScriptLayout layout);

// A world file under key and its object list under key + 1, with the text list it names.
void AddDemoWorld(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const std::vector<uint32_t> &objects,
                  uint32_t textKey = datakit::kNoKey);
// Adds the persistent world: GlobalState, Global and the in-game interface with their scripts.
void AddDemoPersistentWorld(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds the front-end trigger and its script; answers its object key, for the start world.
uint32_t AddDemoFrontEndTrigger(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds the persistent world with GlobalState and Global, which the header
// names as the start key, the front-end world and both maps' world lists.
void AddDemoMaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
