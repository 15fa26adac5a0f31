#include "app/datapack.h"

DataPack *g_pDataPack = nullptr;

bool DataPack::Open(const char *, bool) { return true; }
void DataPack::Close() {}
