/*
 * Turns small records into byte vectors, one free function for each kind of record. Each function
 * fills a local body field by field in stored order, then passes it with its type number and
 * version to WriteGraphicObject and returns the result. The fields carry no tags, so the order of
 * the Put calls is the format itself. The byte order goes to both the field writers and that last
 * call, which keeps the body and what is put around it consistent.
 */
#include "tools/datakit/minor_objects_writer.h"

#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

namespace {

constexpr uint32_t kValuesType = 6, kLodType = 8, kFaceSetType = 12, kSurfaceParamsType = 13;

void PutWords(std::vector<uint8_t> &out, const std::array<uint32_t, 4> &words, ByteOrder order) {
    for (uint32_t w : words) PutWord(out, w, order);
}

} // namespace

std::vector<uint8_t> WriteLodSet(uint32_t version, const LodSetRecord &set, ByteOrder order, bool compact) {
    std::vector<uint8_t> body;
    // A levelCount of 0 or more replaces only the stored number: 5 with two keys stores 5, and two
    // keys still follow. One byte holds it, so the count has to fit in 0 to 255.
    body.push_back(uint8_t(set.levelCount >= 0 ? set.levelCount : int(set.levelKeys.size())));
    // With this byte the count, the filler and the six thresholds take 8 bytes, so the keys start
    // at offset 8; in the compact layout they start at 7.
    if (!compact) body.push_back(0);
    body.insert(body.end(), set.thresholds.begin(), set.thresholds.end());
    for (uint32_t key : set.levelKeys) PutWord(body, key, order);
    return WriteGraphicObject(kLodType, version, body, order);
}

std::vector<uint8_t> WriteFaceSet(uint32_t version, const FaceSetRecord &faces, ByteOrder order, bool compact) {
    std::vector<uint8_t> body;
    PutWord(body, faces.word, order);
    PutWord(body, faces.geometryKey, order);
    PutWord(body, uint32_t(faces.elements.size()), order);
    for (const FaceSetElement &element : faces.elements) {
        // Version 0 drops materialId, so an element there starts directly with its triangle count.
        if (version > 0) PutWord(body, element.materialId, order);
        PutWord(body, uint32_t(element.triangles.size()), order);
        for (const FaceSetTriangle &triangle : element.triangles) {
            for (uint16_t v : triangle.vertices) PutHalf(body, v, order);
            for (uint16_t uv : triangle.uvs) PutHalf(body, uv, order);
            PutWord(body, triangle.flags, order);
            // A triangle is 6 + 6 + 4 = 16 bytes, and this word makes it 20 in the normal layout.
            if (!compact) PutWord(body, 0, order);
        }
    }
    return WriteGraphicObject(kFaceSetType, version, body, order);
}

std::vector<uint8_t> WriteValueObject(const std::array<uint32_t, 4> &words, ByteOrder order) {
    std::vector<uint8_t> body;
    PutWords(body, words, order);
    return WriteGraphicObject(kValuesType, 0, body, order);
}

std::vector<uint8_t> WriteSurfaceParams(uint32_t version, const SurfaceParamsRecord &params, ByteOrder order) {
    std::vector<uint8_t> body;
    if (version > 0) PutWord(body, params.wordA, order);
    PutWords(body, params.first, order);
    if (version > 0) {
        PutWords(body, params.second, order);
        for (float scale : params.scales) PutFloat(body, scale, order);
        for (int32_t value : params.integers) PutWord(body, uint32_t(value), order);
        PutFloat(body, params.factor1, order);
        PutFloat(body, params.factor2, order);
    }
    // Both versions store wordC, between the two blocks that need version 1. A version 0 body is
    // therefore just first and wordC, 16 + 4 = 20 bytes.
    PutWord(body, params.wordC, order);
    if (version > 0) {
        PutWord(body, params.firstTextureKey, order);
        PutWord(body, params.secondTextureKey, order);
        PutWord(body, params.wordB, order);
    }
    return WriteGraphicObject(kSurfaceParamsType, version, body, order);
}

} // namespace datakit
