#include "tools/mkdemo/demo_view.h"

#include "tools/datakit/nodelist_builder.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr int16_t kInt = 33, kObject = 40;
constexpr int16_t kAssign = 2200, kIncrement = 2203, kEqual = 2209, kJumpIfZero = 2304;
constexpr int16_t kMe = 8112, kViewObjectSet = 12500;

// runs += 1; if (runs == 1) before = view DEMO_C_View's object set to me
datakit::FunctionFile Track0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, 0).Keyword(kIncrement);
    list.Var(kInt, 0).Int(1).Keyword(kEqual);
    const size_t skip = list.Jump(kJumpIfZero);
    list.Var(kObject, 4).Call(kMe).Int(DEMO_C_View).Call(kViewObjectSet).Keyword(kAssign);
    list.Land(skip);
    return {1, list.End(), {}, {}};
}

datakit::VarsFile Vars() {
    datakit::VarsFile vars;
    vars.variables = {{"runs", 0, 1, uint16_t(kInt), 0, {0}}, {"before", 4, 1, uint16_t(kObject), 0, {0}}};
    vars.blockSize = 8;
    return vars;
}

} // namespace

uint32_t AddDemoView(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddScriptFiles(archive, DEMO_C_ViewInstanceKey, Track0(), Vars(), layout);
    AddScriptObject(archive, kDemoViewKey, "Demo view", DEMO_C_ViewInstanceKey);
    return kDemoViewKey;
}

} // namespace mkdemo
