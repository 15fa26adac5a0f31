// The demo's hints: the hint manager (object 0x0b004619) with its text
// object (a text graphic of two strings, not drawn: its visual flags are 0),
// the HUD manager whose activity lets the requests through, and one
// plain hint trigger (main track 0x0b0047a8, entry 55) whose box stands
// around the hero's start, re-armed only while he is inside. While the hero stands in the box the manager
// selects entry 55 and fades its text in; once he walks out it fades out.
// Its text is the first of a text bank of the demo's own, named by the
// persistent world. GlobalState's show counters come at their layout defaults. The manager's
// monitor is off, so only the trigger asks.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHintTriggerKey = 0x3E007A10;
constexpr int32_t kDemoHintEntry = 55;
constexpr uint32_t kDemoHintTextListKey = 0x3E007A50, kDemoHintTexts = 0x3E007A51;
// The trigger's box: its centre (the hero's start, raised to his middle) and half size.
constexpr MATH_tdst_Vector kDemoHintTriggerAt{0.0f, 30.0f, 1.0f};
constexpr MATH_tdst_Vector kDemoHintTriggerHalf{1.0f, 1.0f, 2.0f};

// Adds the hint manager, the HUD manager and the trigger; answers their
// object keys, for the start world.
std::vector<uint32_t> AddDemoHints(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds the hint texts' list and bank; answers the list's key.
uint32_t AddDemoHintTexts(datakit::ArchiveWriter &archive);

} // namespace mkdemo
