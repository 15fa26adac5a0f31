// The data pack: the front-end's files (menu data, "qor4pclocal.dat",
// "gamepads.dat") kept outside the main archive as a flat directory of named
// entries followed by their data. Two forms share the entry format: a single
// NAME.BF that starts with a length word and its directory, or NAME.FAT (the
// directory alone) with NAME.BIG (the data). Each directory record is five
// little-endian words (reserved, data offset, data size, zero, name length
// below 256) and the name without terminator; names are found without regard
// to ASCII case and a later record replaces an earlier one of the same name.
//
// One pack is open from start-up to shutdown (g_pDataPack). An entry is read
// whole into a DataPackFile owned by whoever opened it. Main thread only: the
// data file position is shared. Faults set the application error codes 300
// (a file cannot be opened) and 301 (a broken directory or entry).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// An entry read whole into memory, consumed through a cursor.
class DataPackFile {
public:
    explicit DataPackFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    uint32_t GetSize() const { return static_cast<uint32_t>(m_bytes.size()); }
    // Copies n bytes from the cursor; false, copying nothing, when fewer remain.
    bool Read(uint32_t n, void *destination);
    void Delete() { delete this; }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_position = 0;
};

class DataPack {
public:
    struct Record {
        uint32_t reserved, offset, size, zero;
    };

    ~DataPack() { Close(); }
    // Opens BASENAME + ".BF" (single file) or ".BIG" with ".FAT"; sets errors 300/301 itself.
    bool Open(const char *baseName, bool singleFile);
    void Close();
    // The entry of that name, or null when there is none.
    DataPackFile *OpenFile(const char *name);
    size_t GetEntryCount() const { return m_directory.size(); }

    static DataPack *GetInstance();

private:
    struct NoCaseLess {
        bool operator()(const std::string &a, const std::string &b) const;
    };

    void ReadDirectory(bool singleFile);

    std::string m_name;
    std::map<std::string, Record, NoCaseLess> m_directory;
    std::FILE *m_data = nullptr;
    uint64_t m_dataStart = 0;
};

extern DataPack *g_pDataPack;
