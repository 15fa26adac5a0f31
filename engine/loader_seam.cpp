/*
 * Reports an idle loader with no pending work and a null instance.
 */
#include "engine/loader.h"

cLoader *g_pLoader = nullptr;

bool cLoader::IsIdle() const { return true; }
uint64_t cLoader::NextCompactionTime() const { return 60000000u; }
void cLoader::Finish() {}
