// Memory records of the resources the tool plays: samples, multitracks and
// silences. Every record starts with the same five words: id, kind, volume
// offset (16.16 dB), loaded word, and a fifth word the 3D parameters read
// across kinds (a sample's pan-allowed flag, a multitrack's channel id, a
// silence's duration).
#pragma once

#include "sound/library/SNDmaths.h"

#include <cstdint>

constexpr int32_t TYPE_SAMPLE = 1;
constexpr int32_t TYPE_SEQUENCE = 4;
constexpr int32_t TYPE_SWITCH = 8;
constexpr int32_t TYPE_RANDOM = 10;
constexpr int32_t TYPE_THEME = 12;
constexpr int32_t TYPE_MULTITRACK = 13;
constexpr int32_t TYPE_MULTILAYER = 14;
constexpr int32_t TYPE_SILENCE = 15;

// Where a part's data lies: a file of the sound disks or memory.
struct SoundPartDesc {
    int32_t l_Streamed;
    union {
        char sz_FileName[37];
        uint8_t *p_Data;
    };
    uint32_t ul_FileOffset;
    uint32_t ul_ReadAhead; // bytes per second
    uint32_t ul_Length;    // bytes
    uint32_t ul_SecondLength; // frames
};

struct SND_tdstResourceHeader {
    int32_t l_Id;
    int32_t l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    int32_t l_Fifth;
};

struct SND_tdstSampleRecord {
    int32_t l_Id;
    int32_t l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    int32_t l_PanAllowed;
    int32_t l_Reverb;
    int32_t l_3D;
    int32_t l_Looping;
    int32_t l_SoftwareMixed;
    uint32_t ul_AttackBytes;
    uint32_t ul_AttackSamples;
    uint32_t ul_SampleRate;
    uint16_t uw_Bits;
    uint16_t uw_Channels;
    SoundPartDesc st_Part;
    int32_t l_Encoding;
    uint8_t *p_HardwareData;
    void *p_BufferPairs;
    int32_t l_BufferPairCount;
    int32_t l_InstanceLimit;
    void *p_VoiceList;
    struct RD_tdstPreparation *p_Preparation; // the renderer's job while the sample is prepared
};

// A multitrack's track record as stored in its data block (20 bytes).
struct SND_tdstTrackRecord {
    uint32_t ul_SampleRate;
    uint16_t uw_Bits;
    uint16_t uw_Channels;
    uint32_t ul_Decoder;
    SND_tdstReal r_Volume;
    uint32_t ul_Samples; // length in samples
};
constexpr uint32_t SND_C_TrackRecordSize = 20;

struct SND_tdstMultiTrackRecord {
    int32_t l_Id;
    int32_t l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    int32_t l_ChannelId;
    uint32_t ul_ReadAhead;
    int32_t l_TrackCount;
    int32_t l_Word36; // kept by a manager voice as a sample's reverb flag
    int32_t l_Looping;
    SoundPartDesc st_Part;
    const uint8_t *p_Tracks; // SND_C_TrackRecordSize bytes each, inside the bank's data block
    int32_t l_TrackCount2;
};

struct SND_tdstSilenceRecord {
    int32_t l_Id;
    int32_t l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    SND_tdstReal r_Duration;
};

// Track i of a multitrack (the block need not be aligned).
SND_tdstTrackRecord SND_fn_stGetTrackRecordSnd(const SND_tdstMultiTrackRecord *record, int32_t track);
