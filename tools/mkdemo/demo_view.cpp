/*
 * Builds the view switch's script as a node list plus a variable block and archives both with the
 * object that uses them; the offsets 0 and 4 in the node list must match those in ViewVars.
 */
#include "tools/mkdemo/demo_view.h"

#include "tools/datakit/nodelist_builder.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

// if (switched == 0) if (stick 1 of pad 0 is not null)
//     before = camera.(view DEMO_C_View's object set to it); switched = 1
datakit::FunctionFile ViewTrack0() {
    datakit::NodeListBuilder list;
    list.Var(kInt, 0).Int(0).Keyword(kEqual);
    const size_t done = list.Jump(kJumpIfZero);
    // Comparing with 0 inverts the null test: a null stick makes the comparison 0, so the jump
    // skips both assignments and switched stays 0 for the next run to test again.
    list.Int(0).Call(kStick1).Call(kVecIsNull).Int(0).Keyword(kEqual);
    const size_t still = list.Jump(kJumpIfZero);
    list.Var(kObject, 4)
        .Constant(kObject, int32_t(DEMO_C_ViewCameraKey))
        .Keyword(kSelectTarget)
        .Int(DEMO_C_View)
        .Call(kViewObjectSet)
        .Keyword(kAssign);
    list.Var(kInt, 0).Int(1).Keyword(kAssign);
    list.Land(still);
    list.Land(done);
    return {1, list.End(), {}, {}};
}

datakit::VarsFile ViewVars() {
    datakit::VarsFile vars;
    // Offsets 0 and 4 fill the 8-byte block, so another variable needs a larger blockSize.
    vars.variables = {{"switched", 0, 1, uint16_t(kInt), 0, {0}}, {"before", 4, 1, uint16_t(kObject), 0, {0}}};
    vars.blockSize = 8;
    return vars;
}

} // namespace

uint32_t AddDemoView(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddScriptFiles(archive, DEMO_C_ViewInstanceKey, ViewTrack0(), ViewVars(), layout);
    AddScriptObject(archive, kDemoViewKey, "Demo view switch", DEMO_C_ViewInstanceKey);
    return kDemoViewKey;
}

} // namespace mkdemo
