/*
 * Adds the rumble spot's tracked model under its instance key, then the script object that names
 * this instance, and returns the object's key.
 */
#include "tools/mkdemo/demo_rumble.h"

#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

uint32_t AddDemoRumbleSpot(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddTrackedModel(archive, DEMO_C_RumbleSpotInstanceKey, {DEMO_C_RumbleSpotTrackKey}, OneInt("reached"),
                    {{0, DEMO_C_RumbleSpotTrackKey}}, layout);
    AddScriptObject(archive, kDemoRumbleSpotKey, "Demo rumble spot", DEMO_C_RumbleSpotInstanceKey);
    return kDemoRumbleSpotKey;
}

} // namespace mkdemo
