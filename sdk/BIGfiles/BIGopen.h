// The main archive: one open BIG file, its header, FAT descriptors and the key
// table that maps an archive key to the position of the file's record.
//
// Layout: a 44-byte header ("BIG\0", word 2 the maximum file count, word 9 the
// FAT count, word 10 the start world's key), then a chain of 24-byte FAT
// descriptors, the first right behind the header and each further one in the
// 24 bytes before the file table the previous one names as next. A file table
// holds 8-byte entries {record position, key}; key 0xFFFFFFFF marks an empty
// entry. A record is a length word (bit 31: the data is a redirect table of
// {key, reserved} entries, one per version index) followed by the data.
//
// Exactly one archive is open at a time; its state is the global BIG_gst. The
// main thread and the world loader thread read it, never at the same time.
// Every count and position taken from the file is checked against the file's
// size before it is used; an archive that does not fit is "Big file corrupt".
#pragma once

#include "sdk/BIGfiles/LOAding/LOAtable.h"

namespace zyl {
class ReadAheadStream;
}

#include <cstdint>
#include <cstdio>

// The key that names no file: an empty table entry, an absent reference.
constexpr uint32_t BIG_C_NoKey = 0xFFFFFFFFu;

struct BIG_tdst_Header {
    char ac_Def[4];
    uint32_t ul_Reserved1;
    uint32_t ul_MaxFile;
    uint32_t aul_Reserved[6];
    uint32_t ul_NumFat;
    uint32_t ul_StartKey;
};
static_assert(sizeof(BIG_tdst_Header) == 44);

struct BIG_tdst_FatDes {
    uint32_t ul_NumEntries;
    uint32_t ul_Reserved;
    uint32_t ul_PosFat;
    uint32_t ul_NextPosFat;
    uint32_t aul_Reserved[2];
};
static_assert(sizeof(BIG_tdst_FatDes) == 24);

struct BIG_tdst_File {
    uint32_t ul_Pos;
    uint32_t ul_Key;
};

struct BIG_tdst_BigFile {
    BIG_tdst_Header st_ToSave;
    char asz_Name[260];
    FILE *h_CLibFileHandle;
    uint64_t ull_FileSize;
    LOA_tdst_Table st_KeyTable;
    BIG_tdst_File *dst_FileTable;
    BIG_tdst_FatDes *dst_FatTable;
};

extern BIG_tdst_BigFile BIG_gst;

constexpr uint32_t BIG_Cul_StreamingIndexKey = 0x0D00C9B6;
constexpr uint32_t BIG_Cul_WorldListIndexKey = 0x0D0A899F;

// The script engine's compiled-code switch, on in this program: an unknown key
// then comes back from BIG_FindKeyIndex as itself.
extern int AI_gb_CompiledScripts;

// Engine start, before any archive opens: resolves "/exedir/" through the
// file manager and creates the read-ahead set over the disk cache.
void BIG_InitDiskCache();

// Also opens the archive through the file manager with a read-ahead stream of
// a 3 MiB window, which streamed loads fetch through.
void BIG_Open(const char *path);
// The open archive's read-ahead stream; null when no archive is open or the
// file manager could not open it (streamed loads then read the file directly).
zyl::ReadAheadStream *BIG_GetReadAheadStream();
// Frees the tables and closes the file and its read-ahead stream; safe on a
// partly opened archive.
void BIG_Close();
void BIG_SetVersionIndex(int index);
int BIG_GetVersionIndex();
// The record position of a key; for an unknown key the key itself when a stream
// is open or the compiled-code switch is on, else 0xFFFFFFFF.
uint32_t BIG_FindKeyIndex(uint32_t key);
// Whether the archive itself holds a record for key, not the stand-in answer.
bool BIG_HasRecord(uint32_t key);
// The record position of a key, or 0xFFFFFFFF when the archive lacks it.
uint32_t BIG_FindKeyPosition(uint32_t key);
void BIG_AddKey(uint32_t key, uint32_t position);
void BIG_FreeKeyTable();
