// The demo's HUD manager object (the interface script's object, whose model
// instance the caller names). Its element and panel effects draw in the
// material of the object's visual, by sub-material number, so the object has
// a visual, hidden from the world's display list, whose material holds the
// HUD's pictures and whose geometry uses each picture once (so that a world
// holding the object loads them). The pictures are colours made here: a framed
// dark bar for the gauges' bodies, the life fill, white for flashes,
// highlights and the bar's glint, blue for the radial gauge and the
// segments' fill, gold for the tanks, and the companion panel's frame and
// green fill. The numbers no script of the HUD uses stay empty.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHudMaterialKey = 0x3E007C00;
constexpr int kDemoHudSubMaterials = 33;

void AddDemoHudObject(datakit::ArchiveWriter &archive, uint32_t instanceKey);

} // namespace mkdemo
