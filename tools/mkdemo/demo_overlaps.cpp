/*
 * Packs a script object whose only track makes a single physics-step call, together with its
 * script's files, and returns the object's key.
 */
#include "tools/mkdemo/demo_overlaps.h"

#include "tools/datakit/gao_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint8_t kFirst = 0; // AI priority

// a physics step of the object itself
datakit::FunctionFile OverlapsTrack0() {
    datakit::NodeListBuilder list;
    list.Call(kPhysicsStep);
    return {1, list.End(), {}, {}};
}

} // namespace

uint32_t AddDemoOverlaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddScriptFiles(archive, DEMO_C_OverlapsInstanceKey, OverlapsTrack0(), OneInt("unused"), layout);
    // The two zeros are the identity and extended flags at their defaults, passed to reach the
    // priority.
    AddScriptObject(archive, kDemoOverlapsKey, "Demo overlaps", DEMO_C_OverlapsInstanceKey, 0, 0, kFirst);
    return kDemoOverlapsKey;
}

} // namespace mkdemo
