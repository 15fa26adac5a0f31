// Pack files: a ".big" file holding the data of many files back to back and
// a ".fat" file listing them by name (see tools/datakit/packwriter.h for the
// form). The sound library opens its sound archives this way and reads each
// sound from the pack through a reader that streams the bytes with a
// read-ahead stream.
//
// A pack is read once at opening: its entries sit in one array sorted by name
// without regard to ASCII case (the first of equal names wins), searched by
// halving; after opening it is only read, from any thread. A reader belongs
// to one thread; its window is a byte range of its file, open in the
// read-ahead set from Start (or Seek) to Stop.
#pragma once

#include <cstdint>

namespace zyl {
class NativeFile;
class ReadAheadStream;
} // namespace zyl

struct PackFile_tdst_Entry {
    int32_t l_Reserved0;
    int32_t l_Offset; // in the ".big"
    int32_t l_Size;
    int32_t l_Reserved1;
    int32_t l_NameLength; // its zero included
    char *sz_Name;
};

struct PackFile_tdst_Pack {
    PackFile_tdst_Entry *dst_Entries;
    uint32_t ul_Count;
    zyl::NativeFile *pst_Big;
};

struct PackReader_tdst_Reader {
    zyl::NativeFile *pst_Big;
    zyl::ReadAheadStream *pst_Stream;
    uint32_t ul_Start;    // the file's start in the ".big"
    uint32_t ul_Size;     // the file's size
    uint32_t ul_Window;   // length of the current window
    uint32_t ul_Position; // within the window
};

// PackReader_ReadAvailable results.
constexpr int PackReader_Taken = 0;         // taken, more to come
constexpr int PackReader_TakenEnd = 1;      // taken, end of the window reached
constexpr int PackReader_ShortEnd = 2;      // the end came before the count
constexpr int PackReader_NotBuffered = 3;   // not enough has arrived; nothing taken
constexpr int PackReader_ShortMore = 4;     // fewer than the count, more to come

// Opens "/disks/<baseName>.big" and reads "/disks/<baseName>.fat"; throws
// zyl::FileException (zyl::FileNotFoundException when either is missing).
PackFile_tdst_Pack *PackFile_Open(const char *baseName);
bool PackFile_Exists(const PackFile_tdst_Pack *pack, const char *name);
// A new reader of the named file with a read-ahead window of window bytes, or
// null when the pack has no such name.
PackReader_tdst_Reader *PackFile_OpenFile(PackFile_tdst_Pack *pack, const char *name, uint32_t window);
void PackFile_Close(PackFile_tdst_Pack *pack);

// The window becomes length bytes from offset in the file (cut to the file).
void PackReader_Start(PackReader_tdst_Reader *reader, uint32_t offset, uint32_t length);
// Reads count bytes (cut to what is left in the window), waiting for them;
// gives the bytes read (fewer only when the file fails to deliver).
uint32_t PackReader_Read(PackReader_tdst_Reader *reader, uint32_t count, void *buffer);
int PackReader_ReadAvailable(PackReader_tdst_Reader *reader, uint32_t count, void *buffer, uint32_t *got, int wait);
bool PackReader_IsReady(PackReader_tdst_Reader *reader);
// Origin 0 from the start, 2 from the end; 1 is fatal; others give -1.
int32_t PackReader_Seek(PackReader_tdst_Reader *reader, int32_t position, int origin);
void PackReader_Stop(PackReader_tdst_Reader *reader);
void PackReader_Destroy(PackReader_tdst_Reader *reader);
