// The sound modifier and the parameter block (see MDFgeneral.h).
#include "engine/modifiers/MDFgeneral.h"

#include <bit>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Float settings are held as their bit patterns because the block is loaded, copied and stored as
// plain 32-bit words.
const uint32_t kParamBlockDefaults[MDF_C_ParamBlock_Words] = {
    MDF_C_ParamBlock_Version, 0, 1, std::bit_cast<uint32_t>(10.0f), std::bit_cast<uint32_t>(0.5f), 0, 300, 50,
    std::bit_cast<uint32_t>(0.5f), 0};

MDF_tdst_ParamBlockData *ParamBlockOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_ParamBlockData *>(modifier->p_Data);
}

} // namespace

// The modifier keeps no record and ignores the source, which is why Destroy has nothing to free.
void MDF_Sound_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *) {
    modifier->p_Data = nullptr;
    modifier->ul_Flags |= MDF_C_Flag_FramePass;
}

void MDF_Sound_Destroy(MDF_tdst_Modifier *) {}

uint32_t MDF_Sound_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    // The payload length depends on whether the load is streaming. It is checked before anything
    // is read, so a short payload is refused with the cursor still at its start.
    const uint32_t layout = LOA_IsStreaming() ? MDF_C_Sound_StreamedPayloadBytes : MDF_C_Sound_PayloadBytes;
    if (LOA_Remaining(cursor) < layout) {
        MDF_RefusePayload(cursor, "sound payload shorter than its layout");
        return MDF_Consumed(cursor, start);
    }
    // The body has the layout's length whatever the version says, so a bad one is only reported.
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (version != MDF_C_Sound_Version)
        LOG_Printf("[Error] MDF_Sound: Sound modifier inconsistency detected in your BigFile (version %u, not %u); "
                   "payload skipped\n",
                   version, MDF_C_Sound_Version);
    // The version word has already been read, hence 4 bytes less; the null destination means that
    // nothing is stored.
    LOA_ReadData(cursor, nullptr, layout - 4, 0);
    // Assigned, not added: flags set earlier are dropped, unlike in Create.
    modifier->ul_Flags = MDF_C_Flag_FramePass;
    return MDF_Consumed(cursor, start);
}

void MDF_Sound_Reinit(MDF_tdst_Modifier *modifier) { modifier->ul_Flags = MDF_C_Flag_FramePass; }

void MDF_ParamBlock_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = static_cast<MDF_tdst_ParamBlockData *>(Mem_AllocZeroed(sizeof(MDF_tdst_ParamBlockData)));
    std::memcpy(data->aul_Words, kParamBlockDefaults, sizeof(kParamBlockDefaults));
    modifier->p_Data = data;
    modifier->ul_Flags |= MDF_C_Flag_FramePass;
    if (!source) return;
    // A copy takes what a load of the source's image would give, straight from
    // the record: the archive's byte order plays no part in a copy.
    const auto *from = static_cast<const MDF_tdst_ParamBlockData *>(source);
    // A source with another version passes on only its version number, and the other words keep
    // their defaults, just as Load stops after a version it does not know.
    data->aul_Words[0] = from->aul_Words[0];
    if (from->aul_Words[0] == MDF_C_ParamBlock_Version)
        std::memcpy(data->aul_Words + 1, from->aul_Words + 1, (MDF_C_ParamBlock_Words - 1) * sizeof(uint32_t));
    // Word 1 starts at zero in a copy, the same value that Reinit gives it.
    data->aul_Words[1] = 0;
}

// Leaves the disabled flag alone set and the pointer null; Load and Reinit use the record without
// a null test, so neither may run after this.
void MDF_ParamBlock_Destroy(MDF_tdst_Modifier *modifier) {
    Mem_Free(modifier->p_Data);
    modifier->p_Data = nullptr;
    modifier->ul_Flags = MDF_C_Flag_Disabled;
}

uint32_t MDF_ParamBlock_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_ParamBlockData *data = ParamBlockOf(modifier);
    if (LOA_Remaining(cursor) < 4) {
        MDF_RefusePayload(cursor, "parameter block payload without its version");
        return MDF_Consumed(cursor, start);
    }
    const uint32_t version = LOA_ReadULong(cursor, 0);
    data->aul_Words[0] = version;
    // Another version is no failure: it is recorded, the defaults stay, and only the version word
    // counts as consumed.
    if (version != MDF_C_ParamBlock_Version) return MDF_Consumed(cursor, start);
    // The tail bytes are absent from a streamed payload, so the length check must leave them out
    // there, matching the LOA_C_NotInStream read below.
    const uint32_t tail = LOA_IsStreaming() ? 0 : MDF_C_ParamBlock_TailBytes;
    if (LOA_Remaining(cursor) < (MDF_C_ParamBlock_Words - 1) * 4 + tail) {
        MDF_RefusePayload(cursor, "parameter block payload shorter than its layout");
        return MDF_Consumed(cursor, start);
    }
    // Word 1 is taken as stored here and stays so until Reinit clears it.
    for (uint32_t i = 1; i < MDF_C_ParamBlock_Words; ++i) data->aul_Words[i] = LOA_ReadULong(cursor, 0);
    LOA_ReadData(cursor, nullptr, MDF_C_ParamBlock_TailBytes, LOA_C_NotInStream);
    return MDF_Consumed(cursor, start);
}

void MDF_ParamBlock_Reinit(MDF_tdst_Modifier *modifier) {
    modifier->ul_Flags = MDF_C_Flag_FramePass;
    ParamBlockOf(modifier)->aul_Words[1] = 0;
}
