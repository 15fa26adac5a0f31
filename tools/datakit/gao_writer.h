// Writes game object files (".gao", versions 1 to 10) in the normal layout or
// the compact layout of streamed files, from a plain description. Fields the
// identity word does not call for are not written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/MATHs/MATHmatrix.h"

namespace datakit {

constexpr uint32_t kNoKey = 0xFFFFFFFF;

struct GaoVisual {
    uint32_t graphicObjectKey = kNoKey;
    uint32_t materialKey = kNoKey;
    uint32_t flags = 0;
    uint8_t secondByte = 0; // v >= 3
    uint8_t firstByte = 0;  // v >= 5
    uint32_t word = 0xFF;   // low byte the index; below v 4, bits 8-13 are switches
    std::vector<uint32_t> table;
    uint32_t refObjectKey = kNoKey;
    uint32_t refObject2Key = kNoKey;
    uint32_t colourBlockKey = kNoKey; // the lightmap page's texture
    uint32_t vertexDataKey = kNoKey;  // v > 6, normal layout: the lightmap stream's file
    // v > 6, compact layout: the lightmap stream block written inline
    // (WriteLightStream); empty writes an absent block.
    std::vector<uint8_t> lightStream;
};

// The sound block (identity 0x20000000): below size 16 only the first three values are written.
struct GaoSound {
    uint32_t size = 16;
    int32_t first = -1;
    float second = 0.0f, third = 0.0f; // roll-off distances
    float fourth = -1.0f, fifth = -1.0f;
};

struct GaoObject {
    uint32_t version = 10;
    uint32_t identity = 0;
    std::string name;
    uint32_t controlFlags = 0;
    uint8_t miscFlags = 0;
    uint8_t param = 16;
    uint8_t displaySize = 0, fileByte = 0, kindBits = 0, statusByte = 0;
    MATH_tdst_Matrix matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
    std::array<float, 6> box{};
    std::array<float, 6> largeBox{};
    GaoVisual visual;
    uint32_t fatherKey = kNoKey;
    MATH_tdst_Matrix localMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
    // Animation (identity 0x2): default track list, shape and skeleton keys,
    // bone visuals (v >= 2; absent entries written as 0) and the kit key.
    std::array<uint32_t, 3> animKeys{kNoKey, kNoKey, kNoKey};
    std::vector<std::pair<bool, GaoVisual>> boneVisuals;
    uint32_t kitKey = kNoKey;
    std::vector<MATH_tdst_Matrix> addMatrices;                  // without identity 0x1000000
    std::vector<std::pair<uint32_t, uint32_t>> addMatrixRefs;   // (owner key, index) with 0x1000000
    uint32_t groupKey = 0;
    // A stored modifier list (ModifierListBuilder), written as is; empty: none.
    std::vector<uint8_t> modifiers;
    uint32_t eventsKey = kNoKey; // track list, with identity 0x2000000
    uint32_t fileWord = 0;
    uint32_t reserved = 0;
    uint16_t customBits = 0;
    uint8_t aiPriority = 127, extFileByte = 0;
    uint16_t extFlags = 0;
    std::array<uint32_t, 22> design{};
    GaoSound sound;
    uint32_t positionSourceKey = kNoKey; // miscFlags bit 0x10
    uint32_t instanceKey = kNoKey;       // script instance file, identity 0x20
    uint32_t zoneSetKey = kNoKey;        // identity 0x200 or 0x400
    uint32_t colMapKey = kNoKey;         // identity 0x100
    uint32_t linksKey = kNoKey;          // network links, identity 0x40000
    uint32_t lightKey = kNoKey;          // light graphic object, identity 0x10
};

std::vector<uint8_t> WriteGao(const GaoObject &object, bool compact = false);

} // namespace datakit
