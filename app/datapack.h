// The data pack "QORData.BF" as start-up and shutdown see it. The data pack
// reader is not built yet: this is a seam; opening succeeds and holds nothing.
#pragma once

#include <cstdint>

// An entry read whole into memory, consumed through a cursor.
class DataPackFile {
public:
    uint32_t GetSize() const;
    // Copies n bytes from the cursor; false, copying nothing, when fewer remain.
    bool Read(uint32_t n, void *destination);
    void Delete();
};

class DataPack {
public:
    // Opens BASENAME + ".BF" (single file) or ".BIG" with ".FAT"; sets errors 300/301 itself.
    bool Open(const char *baseName, bool singleFile);
    void Close();
    // The entry of that name, or null when there is none.
    DataPackFile *OpenFile(const char *name);
};

extern DataPack *g_pDataPack;
