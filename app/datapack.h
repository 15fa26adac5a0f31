// The data pack "QORData.BF" as start-up and shutdown see it. The data pack
// reader is not built yet: this is a seam; opening succeeds and holds nothing.
#pragma once

class DataPack {
public:
    // Opens BASENAME + ".BF" (single file) or ".BIG" with ".FAT"; sets errors 300/301 itself.
    bool Open(const char *baseName, bool singleFile);
    void Close();
};

extern DataPack *g_pDataPack;
