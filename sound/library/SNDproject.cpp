// The binary sound project: load, unload, language reload and the lookups.
// The header is parsed by byte offset; every section is checked against the
// data block before it is handed to its layer, which copies it, and the
// block is freed again.
#include "sound/library/SNDproject.h"

#include "sound/library/SNDbank.h"
#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDmaps.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include "base/memory/address32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Reads a compiled sound project into a kept 160-byte header and a temporary data block, checks
// the block's sections, hands them to their layers, then starts the map or the bank layer.
// SND_fn_bLoadProjectSnd owns the cleanup: LoadProject returns at the first failing step and
// leaves its file, block and progress in a LoadState. The header bytes, g_bInitialised and
// LoadMode are shared by the functions below, and the lookups use LoadMode to choose between map
// and bank calls. Load, unload and language reload take the sound lock; the lookups take none
// themselves. A localised project needs its language set before the load.
int32_t LoadMode = -1;

namespace {

constexpr uint32_t kNameLimit = 36;
constexpr uint32_t kFileNameLimit = 32;
// Five words at header bytes 76 to 95; the fade durations follow directly at byte 96.
constexpr uint32_t kEnvironmentBlock = 76;
constexpr uint32_t kEnvironmentSize = 20;

// The loaded project's header, kept while it is loaded, and its data block while it is read.
struct ProjectHeader {
    uint8_t auc_Bytes[SND_C_ProjectHeaderSize];
};
struct ProjectDataBlock {
    uint8_t *p_Bytes;
};

// Set only when a load has gone through completely, and cleared by a failed load and by an unload.
int32_t g_bInitialised = 0;
ProjectHeader g_Project;
uint8_t *const g_Header = g_Project.auc_Bytes;

// The argument is a byte offset, not a word index, and is not range checked; the highest one used
// here is 156, the last word of the 160-byte header.
uint32_t HeaderWord(uint32_t byte) { return uint32_t(SND_fn_lStoredWordSnd(g_Header, byte)); }

// A table of count records at offset: inside the block and aligned to its words.
bool TableInside(uint32_t offset, uint32_t count, uint32_t recordSize, uint32_t blockSize) {
    // An empty table passes whatever its offset says, so an offset may be used only after its
    // count has proved nonzero.
    return count == 0 || (offset % 4 == 0 && SND_fn_bRangeInsideSnd(offset, count, recordSize, blockSize));
}

// Every section, bank-set entry table and the SndToc inside the data block.
bool SectionsInside(const uint8_t *block, uint32_t size) {
    // The three tables store offset then count, but the SndToc stores its size at 68 and its
    // offset at 72. It is checked as single bytes and needs no alignment.
    if (!TableInside(HeaderWord(44), HeaderWord(48), SND_C_ReverbEffectSize, size) ||
        !TableInside(HeaderWord(52), HeaderWord(56), SND_C_MttChannelSize, size) ||
        !TableInside(HeaderWord(60), HeaderWord(64), SND_C_BankSetSize, size) ||
        !SND_fn_bRangeInsideSnd(HeaderWord(72), HeaderWord(68), 1, size))
        return false;
    // This walk reads the sets from the block, so it must come after the check of the set table
    // above. The entry offsets inside a set count from the start of the block, not from the set.
    for (uint32_t i = 0; i < HeaderWord(64); ++i) {
        const uint8_t *set = block + HeaderWord(60) + i * SND_C_BankSetSize;
        uint32_t entries = uint32_t(SND_fn_lStoredWordSnd(set, 40)), count = uint32_t(SND_fn_lStoredWordSnd(set, 44));
        // The 36-byte text at the start of a set, and the 12-byte one at the start of each entry,
        // must hold a terminating zero, or reading them as strings would run into the following
        // fields.
        if (!std::memchr(set, 0, 36) || !TableInside(entries, count, SND_C_BankEntrySize, size)) return false;
        for (uint32_t e = 0; e < count; ++e)
            if (!std::memchr(block + entries + e * SND_C_BankEntrySize, 0, 12)) return false;
    }
    // For kind 2, the words at 80 and 88 are offsets that count only when the word after each, at
    // 84 or 92, is nonzero. EnvironmentBlock sees the same pairs as out[1], out[2] and out[3],
    // out[4].
    if (HeaderWord(kEnvironmentBlock) == 2)
        for (uint32_t table : {80u, 88u})
            if (HeaderWord(table + 4) != 0 && HeaderWord(table) > size) return false;
    return true;
}

// The environment block with its tables as addresses in the block (kind 2).
void EnvironmentBlock(const uint8_t *block, uint32_t out[5]) {
    std::memcpy(out, g_Header + kEnvironmentBlock, kEnvironmentSize);
    if (out[0] != 2) return;
    // The result points into the data block, so it is good only until LoadProject frees that
    // block. A table whose following word is zero becomes address 0.
    for (int table : {1, 3}) out[table] = out[table + 1] != 0 && block ? Mem_PtrToWord(block + out[table]) : 0;
}

// The copies the layers made of the sections; a failed load drops the table
// of contents too, which the library's stop frees otherwise.
void ReleaseSections(bool toc) {
    SND_fn_vSetReverbEffectsTool(nullptr, 0);
    SND_fn_vSetMttChannelListTool(nullptr, 0);
    SND_fn_vFreeBankSetListSnd();
    if (!toc) return;
    SND_fn_vFreeSndTocSnd();
    SND_fn_bInitSndTocSnd();
}

// Turns a 16.16 header word into a float: 98304 gives 1.5. With keepNone the raw word -1 is a
// marker and becomes exactly -1.0; plain conversion would make it about -0.000015.
float RollOffFloat(uint32_t byte, bool keepNone) {
    int32_t word = int32_t(HeaderWord(byte));
    return keepNone && word == -1 ? -1.0f : float(word) / 65536.0f;
}

// What a load holds at the moment it stops. b_Handed tells the caller that layers may already have
// copies of the sections to release.
struct LoadState {
    SND_tdhFile h_File = SND_C_InvalidFile;
    ProjectDataBlock st_Block{};
    bool b_Handed = false;
};

bool Fail(int32_t code, const char *text) {
    SND_fn_vDisplayError(code, text);
    return false;
}

bool LoadProject(const char *name, LoadState &state) {
    // A name over 36 characters is reported with code 12, one of 33 to 36 with code 8. At most 32
    // characters plus ".SP0" and the terminator, 37 bytes, reach the 44-byte buffer.
    if (std::strlen(name) > kNameLimit) return Fail(12, "ERROR: Project name length is too long.");
    if (std::strlen(name) > kFileNameLimit) return Fail(8, "ERROR: Filename is too long.");
    char fileName[kNameLimit + 8];
    std::snprintf(fileName, sizeof fileName, "%s.SP0", name);
    char path[SND_C_PathSize];
    SND_fn_vResolveInMasterDirSnd(fileName, path, sizeof path);
    state.h_File = SND_fn_hOpenFileReadSnd(path);
    if (state.h_File == SND_C_InvalidFile) return Fail(12, "ERROR: Cannot open project file.");
    // Seeking to the end yields the file size, which later bounds the data block; the second seek
    // returns to the header.
    uint32_t fileSize = SND_fn_ulSeekFileSnd(state.h_File, 0, 2);
    SND_fn_ulSeekFileSnd(state.h_File, 0, 0);
    uint8_t header[SND_C_ProjectHeaderSize];
    // Read into a local buffer first, so a short read puts no partial header into g_Header.
    if (SND_fn_ulReadFileSnd(state.h_File, sizeof header, header) != sizeof header)
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    std::memcpy(g_Header, header, sizeof header);
    // Only major and minor take part: "10.4.2" gives 10 x 65536 + 4 = 655364, so a different patch
    // number still matches.
    if (int32_t(HeaderWord(0)) != SND_fn_lDataVersionSnd())
        return Fail(13, "ERROR: Obsolet project file; VOSK's version and project's version doesn't match.");
    uint32_t offset = HeaderWord(32), size = HeaderWord(36);
    // The seek takes a signed distance, so an offset above INT32_MAX would turn negative in the
    // cast.
    if (offset > INT32_MAX || SND_fn_ulSeekFileSnd(state.h_File, int32_t(offset), 0) != offset)
        return Fail(13, "ERROR: Error seeking, project file is corrupted.");
    if (HeaderWord(12) && !*SND_fn_szGetCurrentLangDirectory())
        return Fail(13, "ERROR: This project is localised and you have not set any language.");
    if (size != 0) {
        if (size > fileSize - offset) return Fail(13, "ERROR: Error reading, project file is corrupted.");
        state.st_Block.p_Bytes = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(size, nullptr));
        if (!state.st_Block.p_Bytes) return Fail(10, "ERROR: Cannot allocate sufficient memory to load project file.");
        if (SND_fn_ulReadFileSnd(state.h_File, size, state.st_Block.p_Bytes) != size)
            return Fail(13, "ERROR: Error reading, project file is corrupted.");
    }
    if (HeaderWord(68) == 0) return Fail(13, "ERROR: Error reading, Size of SndToc is 0.");
    if (!SectionsInside(state.st_Block.p_Bytes, size)) return Fail(13, "ERROR: Error reading, project sections lie outside the data block.");
    const uint8_t *block = state.st_Block.p_Bytes;
    // Gives null for an empty section, whose offset was never checked.
    auto section = [&](uint32_t offsetByte, uint32_t countByte) -> const uint8_t * {
        return HeaderWord(countByte) && block ? block + HeaderWord(offsetByte) : nullptr;
    };

    // Raised before the first hand-over, so a failure in any later step makes the caller release
    // the sections.
    state.b_Handed = true;
    SND_fn_vSetStreamReadAheadTool(SND_tdstReal(HeaderWord(40)));
    SND_fn_vSetReverbEffectsTool(section(44, 48), int32_t(HeaderWord(48)));
    SND_fn_vSetMttChannelListTool(reinterpret_cast<const SND_tdstMttChannelSource *>(section(52, 56)),
                                  int32_t(HeaderWord(56)));
    SND_fn_vSetBankSetListSnd(section(60, 64), int32_t(HeaderWord(64)), block);
    SND_fn_vLoadSndTocSnd(HeaderWord(68), block + HeaderWord(72));
    SND_fn_vSetMaxStreamsTool(int32_t(HeaderWord(20)));
    uint32_t environment[5];
    EnvironmentBlock(block, environment);
    if (!SND_fn_bSetEnvironmentBlockTool(environment)) return false;

    // Clears bytes 44 to 75, the section offsets and counts, which mean nothing once the block is
    // gone. It must follow the hand-overs that read them; the environment words at 76 and the
    // fades at 96 stay.
    std::memset(g_Header + 44, 0, 76 - 44);
    // Six durations start at byte 96 and six curves at 120, so fade 2 takes its duration from 104
    // and its curve from 128.
    for (int32_t i = 0; i < SND_C_FadeDefaultCount; ++i)
        SND_fn_vSetFadeDefaultSnd(i, SND_tdstReal(HeaderWord(96 + 4 * uint32_t(i))), int32_t(HeaderWord(120 + 4 * uint32_t(i))));
    SND_fn_vSetDefaultRollOffParamSnd(RollOffFloat(144, false), RollOffFloat(148, true), RollOffFloat(152, true),
                                      RollOffFloat(156, true));
    SND_fn_vFreeSnd(state.st_Block.p_Bytes);
    // The caller frees this pointer on failure, and the steps below can still fail; null keeps the
    // block from being freed twice.
    state.st_Block.p_Bytes = nullptr;

    // The ninth byte stays zero and terminates the 8-byte kind field, which need not carry its own
    // zero. An unknown kind fails without an error text of its own.
    char kind[9] = {};
    std::memcpy(kind, g_Header + 4, 8);
    if (SND_fn_lStriCmp(kind, "MAP ") == 0) {
        LoadMode = 1;
        if (!SND_fn_bInitMapsSnd()) return false;
    } else if (SND_fn_lStriCmp(kind, "BANK") == 0) {
        LoadMode = 0;
        if (!SND_fn_bInitBanksSnd()) return false;
    } else {
        return false;
    }
    SND_fn_vCloseFileSnd(state.h_File);
    state.h_File = SND_C_InvalidFile;
    if (SND_fn_bProjectLoadedTool() != 1) {
        // The layer started: stop it again so nothing of the project stays.
        if (LoadMode == 1) SND_fn_bDesInitMapsSnd();
        else SND_fn_bDesInitBanksSnd();
        return false;
    }
    return true;
}

} // namespace

int32_t SND_fn_lParseVersionSnd(const char *text, int32_t *major, int32_t *minor, int32_t *patch) {
    if (*text == 'M') ++text;
    // The zeroed 16th byte terminates the copy even when the text is cut at 15 characters.
    char copy[16] = {};
    std::strncpy(copy, text, 15);
    char *second = std::strchr(copy, '.');
    // Both dots are found before either is overwritten with a terminator. Absent parts count as 0:
    // "M10.4" gives 10, 4, 0 and answers 655364.
    char *third = second ? std::strchr(second + 1, '.') : nullptr;
    if (second) *second++ = 0;
    if (third) *third++ = 0;
    *major = SND_fn_lAtoiSnd(copy);
    *minor = second ? SND_fn_lAtoiSnd(second) : 0;
    *patch = third ? SND_fn_lAtoiSnd(third) : 0;
    return *major * 65536 + *minor;
}

int32_t SND_fn_lDataVersionSnd() {
    int32_t major, minor, patch;
    return SND_fn_lParseVersionSnd(SND_C_VersionText, &major, &minor, &patch);
}

int32_t SND_fn_bLoadProjectSnd(const char *name) {
    SND_tdstSoundLock hold;
    LoadState state;
    if (name && LoadProject(name, state)) {
        g_bInitialised = 1;
        return 1;
    }
    // Follows the specific error most failing steps have already reported; for a null name it is
    // the only one.
    SND_fn_vDisplayError(8, "ERROR: Cannot initialize project.");
    g_bInitialised = 0;
    SND_fn_vFreeSnd(state.st_Block.p_Bytes);
    if (state.b_Handed) ReleaseSections(true);
    std::memset(g_Header + 44, 0, 76 - 44);
    if (state.h_File != SND_C_InvalidFile) SND_fn_vCloseFileSnd(state.h_File);
    return 0;
}

int32_t SND_fn_bUnLoadProjectSnd() {
    SND_tdstSoundLock hold;
    if (!g_bInitialised) return 0;
    int32_t result = 0;
    if (LoadMode == 0 || LoadMode == 1) {
        // The sections are released only after the layer reports that it has stopped; otherwise
        // the answer stays 0. The project counts as unloaded in both cases.
        if (LoadMode == 1 ? SND_fn_bDesInitMapsSnd() : SND_fn_bDesInitBanksSnd()) {
            ReleaseSections(false);
            result = 1;
        }
    } else {
        SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, load mode is not valid.");
    }
    g_bInitialised = 0;
    SND_fn_vProjectUnloadedTool();
    return result;
}

// Usable by the layers while they start, because LoadProject fills g_Header before it calls them.
int32_t SND_fn_bIsProjectLocalisedSnd() { return HeaderWord(12) != 0; }

void SND_fn_vReloadLocalisedProjectSnd() {
    SND_tdstSoundLock hold;
    if (!g_bInitialised || !HeaderWord(12)) return;
    // A bank project is left as it is, without an error.
    if (LoadMode == 1) SND_fn_vReloadMapsSnd();
    else if (LoadMode != 0) SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
}

SoundResource *SND_fn_pGetBinRes(int32_t id) {
    if (!g_bInitialised) {
        SND_fn_vDisplayError(0, "ERROR: Cannot get binary resource, project has not been initialized yet.");
        return nullptr;
    }
    if (LoadMode == 1) return SND_fn_pGetMapResFromIdSnd(id);
    if (LoadMode == 0) return SND_fn_pGetLoaderResourceSnd(id);
    SND_fn_vDisplayError(0, "ERROR: Cannot get binary resource, load mode is not valid.");
    return nullptr;
}

SoundEvent *SND_fn_pGetBinEvent(int32_t id) {
    if (!g_bInitialised) {
        SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, project has not been initialized yet.");
        return nullptr;
    }
    // A map project takes the id as an index here, whereas SND_fn_pGetBinRes passes it on as an
    // id.
    if (LoadMode == 1) return SND_fn_pGetMapEventFromIndexSnd(id);
    if (LoadMode == 0) return SND_fn_pGetLoaderEventSnd(id);
    SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, load mode is not valid.");
    return nullptr;
}

SoundEvent *SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId) {
    if (!g_bInitialised) {
        SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet.");
        return nullptr;
    }
    if (LoadMode == 1) return SND_fn_pGetMapEventFromIdSnd(editorId);
    if (LoadMode == 0) return SND_fn_pGetBankEventFromIdSnd(editorId);
    SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
    return nullptr;
}

SoundResource *SND_fn_pstGetResFromEdIdSnd(uint32_t editorId) {
    if (LoadMode == 0) return SND_fn_pGetBankResFromIdSnd(editorId);
    // A map project has no resource lookup by editor id here: null without an error.
    if (LoadMode == 1) return nullptr;
    SND_fn_vDisplayError(0, "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
    return nullptr;
}
