#include "app/datapack.h"

DataPack *g_pDataPack = nullptr;

bool DataPack::Open(const char *, bool) { return true; }
void DataPack::Close() {}
DataPackFile *DataPack::OpenFile(const char *) { return nullptr; }

uint32_t DataPackFile::GetSize() const { return 0; }
bool DataPackFile::Read(uint32_t, void *) { return false; }
void DataPackFile::Delete() {}
