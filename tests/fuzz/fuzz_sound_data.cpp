// Fuzz target: the input is loaded as a sound table of contents image and
// names taken from it and from the input are looked up and resolved against
// a master, a partial and a language directory over an in-memory disk.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDthread.h"

#include "support/snd_memory_disk.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

snd_test::MemoryDisks g_Disks;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_Disks.m_Disks["sound/sound"] = {{"master/a.wav", {1, 2, 3}}, {"part/english/b.wav", {4}}};
    snd_test::InstallMemoryDisks(&g_Disks);
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vSetMasterDirectory("master/");
    SND_fn_vAddPartialDirectory("part/");
    SND_fn_vSetCurrentLangDirectory("english");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SND_fn_bInitSndTocSnd();
    SND_fn_vLoadSndTocSnd(uint32_t(size), data);
    char path[SND_C_PathSize];
    // Every name field of the image as a name, then the input's own text.
    for (size_t at = 4; at + 40 <= size && at < 4 + 44 * 64; at += 44) {
        char name[41] = {};
        std::memcpy(name, data + at, 40);
        SND_fn_lFindInSndTocSnd(name);
        SND_fn_vResolveFileName(name, path, sizeof path);
    }
    std::string text(reinterpret_cast<const char *>(data), std::min<size_t>(size, 300));
    SND_fn_vResolveFileName(text.c_str(), path, sizeof path);
    SND_fn_vResolveInMasterDirSnd(text.c_str(), path, sizeof path);
    SND_fn_bFileNameExist(text.c_str());
    SND_fn_vFreeSndTocSnd();
    return 0;
}
