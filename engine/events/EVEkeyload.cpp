// Reading one interpolation key from a track file; see EVEload.h.
#include "base/log.h"
#include "engine/events/EVEkeycodec.h"
#include "engine/events/EVEload.h"
#include "sdk/BIGfiles/BIGcomp.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounded writes into one record of the key room.
struct RecordWriter {
    uint8_t *pc_Start;
    uint32_t ul_Room; // bytes the record may take
    uint32_t ul_Used;
    // Stays set after the first write that does not fit, so a run of Puts needs just one check at
    // the end.
    bool b_Overflow;

    void Put(const void *bytes, uint32_t length) {
        if (b_Overflow || length > ul_Room - ul_Used) {
            b_Overflow = true;
            return;
        }
        std::memcpy(pc_Start + ul_Used, bytes, length);
        ul_Used += length;
    }
};

int16_t ReadS16(LOA_tdst_Cursor *c) { return int16_t(LOA_ReadUShort(c, 0)); }
int8_t ReadS8(LOA_tdst_Cursor *c) { return int8_t(LOA_ReadUChar(c, 0)); }

constexpr uint16_t kRotation = 0x0014;
constexpr uint16_t kCompressedRotation = 0x0780;
constexpr uint16_t kCompressedTranslation = 0xF800;
// This bit also lies inside kCompressedTranslation; the vector count in flags & 3 decides which
// meaning applies.
constexpr uint16_t kQuat16 = 0x1000;

// The three-value base of a delta-coded key plus its deltas.
void ReadDeltaRotation(LOA_tdst_Cursor *c, uint16_t flags, EVE_tdst_KeyReadState *state, int16_t out[3]) {
    float base[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (state->b_HavePrevious)
        std::memcpy(base, state->af_Previous, sizeof base);
    else
        LOG_Printf("EVE: delta-coded rotation key without a previous key, taken from the identity\n");
    EVE_QuatTo3(base, out);
    // The wide axis has a 16-bit delta and comes first, then the other two as signed bytes: 0x0200
    // gives the order y, x, z.
    int wide = flags & 0x0100 ? 0 : flags & 0x0200 ? 1 : 2;
    out[wide] = int16_t(out[wide] + ReadS16(c));
    for (int axis = 0; axis < 3; ++axis)
        if (axis != wide) out[axis] = int16_t(out[axis] + ReadS8(c));
}

void ReadCompressedTranslation(LOA_tdst_Cursor *c, uint16_t flags, float v[3]) {
    v[0] = v[1] = v[2] = 0.0f;
    uint16_t form = flags & kCompressedTranslation;
    // Fixed point with 1024 steps to the unit: 1536 reads as 1.5, and a signed byte covers -0.125
    // to just under 0.125.
    if (form == 0x0800 || form == 0x1000) {
        for (int i = 0; i < 3; ++i) v[i] = float(ReadS16(c)) / 1024.0f;
        return;
    }
    int wide = form == 0x2000 ? 0 : form == 0x4000 ? 1 : form == 0x8000 ? 2 : -1;
    if (wide < 0) return;
    v[wide] = float(ReadS16(c)) / 1024.0f;
    for (int axis = 0; axis < 3; ++axis)
        if (axis != wide) v[axis] = float(ReadS8(c)) / 1024.0f;
}

} // namespace

// Counts a 4-byte head that packed records do not store: 4 + 8 for a 16-bit quaternion, 4 + 12 for
// one float vector. The loader takes the 4 off again.
uint16_t EVE_PackedKeyStride(uint16_t flags, uint16_t size) {
    if ((flags & kRotation) == EVE_C_KeyFlag_Quaternion) return 12;
    if ((flags & 3) && (flags & kCompressedTranslation)) return 16;
    return size;
}

// Turns one file key into a record in the room and returns its size, 0 for a packed key, -1 on
// failure. state carries the first key's size and flags and the last quaternion between calls, so
// delta keys need the keys loaded in order. event->ul_Data is set before the last checks and means
// nothing after -1.
int EVE_LoadKeyRecord(EVE_tdst_Event *event, LOA_tdst_Cursor *cursor, const EVE_tdst_KeyRoom *room, uint32_t offset,
                      uint16_t slot, int mode, EVE_tdst_KeyReadState *state) {
    bool packed = mode & EVE_C_KeyMode_Packed;
    bool shared = mode & EVE_C_KeyMode_SharedFlags;
    bool first = slot == 0 || !state->uw_FirstSize;
    const uint8_t *start = cursor->pc_Pos;
    uint16_t size = packed && !first ? state->uw_FirstSize : LOA_ReadUShort(cursor, 0);
    uint16_t fileFlags = shared && !first ? state->uw_FirstFileFlags : LOA_ReadUShort(cursor, 0);
    if (first) {
        state->uw_FirstFileFlags = fileFlags;
        state->uw_FirstSize = packed ? EVE_PackedKeyStride(fileFlags, size) : size;
        if (packed) size = state->uw_FirstSize;
    }
    // The head alone counts 4 bytes, and size - 4 below must not go negative.
    if (size < 4) {
        LOG_Printf("EVE: key record of %u bytes\n", unsigned(size));
        return -1;
    }
    bool streamed = LOA_IsStreaming();
    uint16_t flags = fileFlags;
    // Quaternions without a curve shrink from 16 to 8 bytes, giving a record of 4 + 8 = 12.
    bool toQuat16 = (flags & kRotation) == EVE_C_KeyFlag_Quaternion && !(flags & EVE_C_KeyFlag_Curve) && !streamed;
    if (toQuat16) {
        if (!packed) size = 12;
        flags |= kQuat16;
    }

    RecordWriter out{};
    uint32_t headBytes = packed ? 0 : 4;
    if (packed) {
        // Slots lie back to back without heads: at size 12, slot 5 takes bytes 40 to 47. The
        // 64-bit product cannot wrap before the bounds test.
        uint64_t at = uint64_t(size - 4) * slot;
        if (at + size - 4 > room->ul_Size) {
            LOG_Printf("EVE: packed key %u lies past the key buffer\n", unsigned(slot));
            return -1;
        }
        out = {room->pc_Buffer + at, uint32_t(size - 4), 0, false};
    } else {
        if (offset > room->ul_Size) return -1;
        out = {room->pc_Buffer + offset, std::min<uint32_t>(room->ul_Size - offset, 0xFFFFu), 0, false};
    }
    uint16_t storedSize = size;
    // Must run before the first payload Put, because an unpacked record begins with these 4 bytes.
    // Its event holds an address inside the room, so that buffer must stay in place; a packed
    // event holds size and flags instead.
    auto head = [&](uint16_t recordSize, uint16_t recordFlags) {
        storedSize = recordSize;
        if (packed) {
            event->ul_Data = EVE_PackKey(size, recordFlags);
        } else {
            EVE_tdst_KeyRecord rec{recordSize, recordFlags};
            out.Put(&rec, 4);
            event->ul_Data = reinterpret_cast<uintptr_t>(out.pc_Start);
        }
    };
    auto putQuat16 = [&](const float q[4]) {
        int16_t v[4];
        EVE_QuatTo16(q, v);
        out.Put(v, 8);
        // The floats from before the 16-bit rounding become the base of a following delta key.
        std::memcpy(state->af_Previous, q, sizeof state->af_Previous);
        state->b_HavePrevious = true;
    };

    if ((flags & kRotation) && (flags & kCompressedRotation)) {
        int16_t three[3];
        if (flags & 0x0080)
            for (int16_t &v : three) v = ReadS16(cursor);
        else
            ReadDeltaRotation(cursor, flags, state, three);
        float q[4];
        EVE_QuatFrom3(three, q);
        // The matrix and curve bits go too, since the record holds nothing but the quaternion.
        uint16_t stored = uint16_t((flags & ~(kCompressedRotation | 0x0004 | EVE_C_KeyFlag_Curve)) | EVE_C_KeyFlag_Quaternion);
        if (!streamed) stored |= kQuat16;
        head(12, stored);
        putQuat16(q);
    } else if ((flags & 3) && (flags & kCompressedTranslation)) {
        float v[3];
        ReadCompressedTranslation(cursor, flags, v);
        // 0x2001 becomes 0x0001: one float vector behind the head, 4 + 12 = 16 bytes.
        head(16, uint16_t((flags & ~(kCompressedTranslation | 3 | EVE_C_KeyFlag_Curve)) | 1));
        out.Put(v, 12);
    } else {
        head(size, flags);
        if (flags & 3) {
            for (int i = 0; i < (flags & 3); ++i) {
                float v[3];
                LOA_ReadVector(cursor, v, 0);
                out.Put(v, 12);
            }
        } else if (flags & 0x0004) {
            uint8_t matrix[68];
            LOA_ReadMatrix(cursor, matrix, 0);
            out.Put(matrix, 68);
        } else if (flags & EVE_C_KeyFlag_Quaternion) {
            float q[4];
            if (streamed) {
                int16_t v[4];
                for (int16_t &w : v) w = ReadS16(cursor);
                EVE_QuatFrom16(v, q);
            } else {
                LOA_ReadQuaternion(cursor, q, 0);
            }
            if (flags & kQuat16) {
                putQuat16(q);
            } else {
                out.Put(q, 16);
                std::memcpy(state->af_Previous, q, sizeof q);
                state->b_HavePrevious = true;
            }
        }
        // size counts the size and flags fields even for later keys that leave them out, so they
        // are added back. The curve is read only if bytes remain: with one vector and size 16, 4 +
        // 12 use it up.
        uint32_t absent = (packed ? 2 : 0) + (shared && !first ? 2 : 0);
        uint32_t readSoFar = uint32_t(cursor->pc_Pos - start);
        if ((flags & EVE_C_KeyFlag_Curve) && readSoFar + absent < size) {
            // The curve lies after the vectors, the matrix and a 16-byte quaternion slot.
            uint32_t at = headBytes + 12u * (flags & 3) + (flags & 0x0004 ? 68 : 0) + (flags & EVE_C_KeyFlag_Quaternion ? 16 : 0);
            if (at < out.ul_Used) at = out.ul_Used;
            uint32_t n = LOA_ReadULong(cursor, 0);
            uint32_t words = n ? 2 * n - 1 : 0;
            // A count of 3 means 5 more words. The 0xFFFF limit also catches counts for which 2 *
            // n - 1 wraps.
            if (n > 0xFFFF || uint64_t(words) * 4 > LOA_Remaining(cursor)) {
                LOG_Printf("EVE: time curve of %u steps does not fit the file\n", unsigned(n));
                return -1;
            }
            // Zeros fill the gap up to the curve's place: in an unpacked record a 16-bit
            // quaternion ends at byte 12 and its curve starts at 20.
            static const uint8_t zeros[68] = {};
            while (out.ul_Used < at && !out.b_Overflow) out.Put(zeros, std::min<uint32_t>(at - out.ul_Used, 68));
            out.Put(&n, 4);
            for (uint32_t i = 0; i < words; ++i) {
                uint32_t word = LOA_ReadULong(cursor, 0);
                out.Put(&word, 4);
            }
        }
    }
    // An unpacked writer is limited by the rest of the room, not by the record's own size, so that
    // size is tested here. Failed reads also surface only now.
    uint32_t recordRoom = packed ? size - 4u : storedSize;
    bool outside = !packed && uint64_t(offset) + storedSize > room->ul_Size;
    if (out.b_Overflow || out.ul_Used > recordRoom || outside || cursor->b_Failed) {
        LOG_Printf("EVE: key of event %u does not fit its record or the key buffer\n", unsigned(slot));
        return -1;
    }
    return packed ? 0 : storedSize;
}
