#include "tools/mkdemo/demo_hero.h"

#include <algorithm>
#include <vector>

#include "VantorLayout.h"
#include "logic/hero/VantorRows.h"
#include "tools/datakit/gao_writer.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint32_t kBaseRecord = 0x1000, kExtended = 0x2000, kScript = 0x20, kVisual = 0x4000;
constexpr uint32_t kVisible = 0x8, kSelectLights = 0x20; // visual flags
constexpr float kHalfSize = 0.75f;

// The keys of the hero's rows, each once, the set-up track's first.
std::vector<uint32_t> HeroFunctions() {
    std::vector<uint32_t> keys = {Vantor_gast_StartTracks[0].ul_Key};
    for (int32_t i = 0; i < Vantor_gi_RowCount; ++i) {
        const uint32_t key = Vantor_gast_Rows[i].ul_Key;
        if (key && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks)
        if (std::find(keys.begin(), keys.end(), start.ul_Key) == keys.end()) keys.push_back(start.ul_Key);
    return keys;
}

} // namespace

uint32_t AddDemoHero(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    const std::vector<uint32_t> functions = HeroFunctions();
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    datakit::VarsFile vars = DefaultVars<VantorLayout, SlotsVantor>(kVantorLayoutRows);
    for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks) vars.tracks.at(start.i_Track) = start.ul_Key;
    AddModelFiles(archive, kDemoHeroInstanceKey, functions, std::move(vars), layout);

    datakit::GaoObject gao;
    gao.name = "Demo hero";
    gao.identity = kBaseRecord | kExtended | kScript | kVisual;
    gao.box = {-kHalfSize, -kHalfSize, -kHalfSize, kHalfSize, kHalfSize, kHalfSize};
    gao.matrix.T = {0.0f, 20.0f, kHalfSize};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.visual.graphicObjectKey = kDemoCubeGeometryKey;
    gao.visual.materialKey = kDemoCubeMaterialKey;
    gao.visual.flags = kVisible | kSelectLights;
    gao.instanceKey = kDemoHeroInstanceKey;
    archive.AddFile(kDemoHeroKey, datakit::WriteGao(gao));
    return kDemoHeroKey;
}

} // namespace mkdemo
