#include "tools/mkdemo/demo_script.h"

#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

namespace {

constexpr uint32_t kModelKey = kDemoInstanceKey + 1;
constexpr uint32_t kVarsKey = kDemoInstanceKey + 2;
constexpr uint32_t kTrackKey = kDemoInstanceKey + 3;
constexpr int16_t kInt = 33;
constexpr int16_t kIncrement = 2203, kEqual = 2209, kJumpIfZero = 2304;
constexpr int16_t kSaveStore = 6500, kSaveSave = 6501;

// count += 1; if (count == 60) { store the block; save it to slot 0 at save point 111 with the count }
datakit::FunctionFile Track0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, 0).Keyword(kIncrement);
    list.Var(kInt, 0).Int(kDemoSaveRun).Keyword(kEqual);
    size_t skip = list.Jump(kJumpIfZero);
    list.Call(kSaveStore);
    list.Int(0).Int(kDemoSavePoint).Var(kInt, 0).Call(kSaveSave);
    list.Land(skip);
    return {1, list.End(), {}, {}};
}

datakit::VarsFile Vars() {
    datakit::VarsFile vars;
    vars.variables = {{"count", 0, 1, uint16_t(kInt), 0, {0}}};
    vars.blockSize = 4;
    vars.tracks = {kTrackKey, 0, 0, 0, 0};
    return vars;
}

} // namespace

uint32_t AddDemoScript(datakit::ArchiveWriter &archive) {
    const auto order = datakit::ByteOrder::Little;
    archive.AddFile(kTrackKey, datakit::FunctionFileBytes(Track0(), order, datakit::ScriptLayout::Normal));
    archive.AddFile(kVarsKey, datakit::VarsFileBytes(Vars(), order, datakit::ScriptLayout::Normal));
    archive.AddFile(kModelKey, datakit::ModelFile({{kTrackKey, ".ofc"}, {kVarsKey, ".ova"}}, order));
    archive.AddFile(kDemoInstanceKey, datakit::InstanceFile(kModelKey, kVarsKey, order));
    return kDemoInstanceKey;
}

} // namespace mkdemo
