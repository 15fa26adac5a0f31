// Fuzz target: opens an archive made from the input, reads every file through
// the shared buffer, the allocating read and the typed readers, resolves them
// through the key loader, and decodes a stream group. The first byte chooses how
// the input becomes an archive: as the raw image; as the data of a stream group
// inside a well-formed archive (the block parser sees the bytes); or as files of
// a well-formed LZO group whose stored bytes are then flipped by the rest of the
// input (the LZO decoder sees corrupt data). Every file is also given to the
// graphic-object loader (so every kind that registers a loader is fuzzed, text objects among them: materials
// register their layers' textures in the texture list; geometries check their
// counts and indices, and read their skin and their device-buffer block from the
// file of its key; while the stream is open, every file of the stream goes to it
// again with its device-buffer block inline; lights check their fog-zone tables), to the
// game object reader, as it is and behind a ".gao" magic, to the modifier list
// reader as a bare list, to the world file
// reader (and, when it accepts the file, every file to its object-list reader),
// to the texture file reader (header pass, then pixels; a font texture reads the
// descriptor its header names), to the font descriptor reader and the palette file reader,
// to the event-track list reader (linking, copying and freeing what it accepts), to the sorted key-list reader and to the world-list expansion; the references these readers queue are
// dropped unresolved with the key loader. Every file is then loaded through the
// key loader as each script record in turn (instance, model, variables,
// function, translation table), with what those queue; instances are prepared,
// which resolves their model's nodes and variables, and every record is freed.
// Last, every file goes to the five collision readers and to the action kit and
// action readers in both byte orders, in the ordinary layout and while a stream
// is open, and to the network list, network and network-links readers, and to
// the grid list and grid readers (a grid with the same file as its block data,
// its window unpacked and moved) and to the text list, bank, ids and strings
// readers (freeing what they accept), and as the body of a level-of-detail
// set, a face set, a four-value and a two-texture parameter object of
// versions 0 and 1, in the ordinary layout and while a stream is open (the
// references the first two queue are dropped unresolved). The archive's fatal
// stop is turned into an exception so each input ends cleanly.
#include <algorithm>
#include <cstdlib>

#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/streamgroup_writer.h"

#include "ai/AIdynfunc.h"
#include "engine/modifiers/MDFstruct.h"
#include "ai/AIinterp.h"
#include "ai/AIload.h"
#include "ai/AItables.h"
#include "ai/ai_objects.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/WORld/WORDynLoad.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/GRPgroup.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/GRId/GRI_load.h"
#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ACTload.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLload.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEload.h"
#include "engine/events/EVErun.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "graphics/pc/texture_layout.h"
#include "graphics/material.h"
#include "graphics/minor_objects.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_sprite.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kWorldKey = 0x0D0A899F;
constexpr uint32_t kGroupKey = 0xFF0D899F;
constexpr int kMaxFiles = 64;

struct Stop {};

void ThrowStop(const char *, const char *) { throw Stop{}; }

std::string g_path;

void Parse(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    float vector[3];
    uint32_t words[25];
    char text[16];
    while (!cursor.b_Failed && LOA_Remaining(&cursor)) {
        switch (LOA_ReadUChar(&cursor, 1) % 5) {
        case 0: LOA_ReadVector(&cursor, vector, 1); break;
        case 1: LOA_ReadFunctionRecord(&cursor, words, 1); break;
        case 2: LOA_ReadString(&cursor, text, sizeof text, 1); break;
        case 3: LOA_SkipRecord40(&cursor, nullptr, LOA_C_NotInStream); break;
        default: LOA_ReadULong(&cursor, 1); break;
        }
    }
}

void *LoadFile(uint32_t position) {
    uint32_t length;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    Parse(data, length);
    static uint8_t object;
    return &object;
}

void LoadGameObject(const void *data, uint32_t length) {
    OBJ_GameObject_Remove(OBJ_GameObject_Load(data, length));
    std::vector<uint8_t> withMagic = {'.', 'g', 'a', 'o'};
    withMagic.insert(withMagic.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    OBJ_GameObject_Remove(OBJ_GameObject_Load(withMagic.data(), uint32_t(withMagic.size())));
}

// The file as the body of a particle generator at the versions where its layout changes.
void LoadParticleGenerator(const void *data, uint32_t length) {
    GraphicObject header;
    GraphicObject_Init(&header, GRO_C_TypeParticleGenerator);
    for (uint32_t version : {3u, 9u, 10u, 12u, 16u, 20u, 21u, 22u, 23u}) {
        LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
        GRO_Release(ParticleGen_Load(&header, &cursor, nullptr, version));
    }
}

// The file as the body of a level-of-detail set, a face set, a four-value and
// a two-texture parameter object of versions 0 and 1 (the compact layout while
// the stream is open).
void LoadMinorObjects(const void *data, uint32_t length) {
    for (auto load : {Lod_Load, FaceSet_Load, ValueObject_Load, SurfaceParams_Load})
        for (uint32_t version : {0u, 1u}) {
            LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
            GRO_Release(load(nullptr, &cursor, nullptr, version));
        }
}

// The file as a bare modifier list on an object of its own, which frees it.
void LoadModifierList(const void *data, uint32_t length) {
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    OBJ_GameObject_Remove(owner);
}

// A track list read from the file, linked, given to an owner, copied and freed.
void LoadTrackList(const void *data, uint32_t length) {
    EVE_tdst_ListTracks *list = EVE_ReadListTracks(data, length);
    if (!list) return;
    EVE_LinkListTracks(list);
    auto *owner = static_cast<EVE_tdst_Data *>(Mem_AllocZeroed(sizeof(EVE_tdst_Data)));
    EVE_SetDataList(owner, list);
    list->l_NbUsers = 1;
    EVE_ResetTracksRun(owner);
    EVE_SetTracksTime(owner, 1.5f);
    EVE_FreeData(EVE_DuplicateData(owner));
    EVE_FreeData(owner);
}

// The file as each collision kind, in both byte orders; what loads is freed.
void LoadCollision(const void *data, uint32_t length) {
    const bool swap = BIG_gb_SwapBytes;
    for (bool order : {false, true}) {
        BIG_gb_SwapBytes = order;
        COL_FreeColMapRecord(COL_ReadColMap(data, length));
        COL_FreeCobRecord(COL_ReadCob(data, length));
        COL_FreeMaterialListRecord(COL_ReadMaterialList(data, length));
        COL_FreeZoneListRecord(COL_ReadZoneList(data, length));
        COL_FreeZoneSetRecord(COL_ReadZoneSet(data, length));
    }
    BIG_gb_SwapBytes = swap;
}

// The device's level layout of a read texture, with and without full detail;
// paletted indices expanded (reads stay inside the pixels the reader made).
void ExpandForDevice(const TEX_tdst_FileInfo &info) {
    if (!info.p_Pixels) return;
    for (bool fullDetail : {false, true}) {
        PCTextureLayout layout;
        if (!PCTexture_Layout(info, fullDetail, &layout) || !layout.paletted) continue;
        std::vector<uint8_t> indices(layout.indexBytes);
        PCTexture_ExpandIndices(static_cast<const uint8_t *>(info.p_Pixels), layout, indices.data());
    }
}

// The file as a shape, a group object list and a group; what loads is freed.
void LoadSkeletonFiles(const void *data, uint32_t length) {
    ANI_tdst_Shape *shape = ANI_ParseShape(data, length);
    ACT_ReleaseShared(&shape);
    if (PtrTable *table = GRP_ParseObjectList(data, length)) {
        PtrTable_Destroy(table);
        Mem_Free(table);
    }
    GRP_Free(GRP_ParseGroup(data, length));
}

// The file as a kit and as an action, in both byte orders; what loads is freed.
void LoadActions(const void *data, uint32_t length) {
    const bool swap = BIG_gb_SwapBytes;
    for (bool order : {false, true}) {
        BIG_gb_SwapBytes = order;
        ACT_tdst_ActionKit *kit = ACT_ReadActionKit(data, length);
        ACT_FreeActionKit(&kit, 0);
        ACT_tdst_Action *action = ACT_ReadAction(data, length);
        ACT_FreeAction(&action, 0);
    }
    BIG_gb_SwapBytes = swap;
}

// The file at position as a network list, a network and network links; what loads is freed.
void LoadNetworks(uint32_t position) {
    auto *list = static_cast<NET_tdst_Networks *>(NET_ReadNetworkList(position));
    // Its slots are filled by a resolve, which never comes here.
    if (list) std::fill(list->dpst_Networks, list->dpst_Networks + list->ul_Count, nullptr);
    NET_FreeNetworks(list);
    Mem_Free(NET_ReadNetwork(position));
    NET_FreeObjectLinks(static_cast<OBJ_tdst_Links *>(NET_ReadLinks(position)));
}

// The file at position as a grid list and as a grid whose block data is the
// same file: its window unpacked, moved (packing back) and the grid freed.
void LoadGrids(uint32_t position) {
    auto *list = static_cast<GRI_tdst_GridList *>(GRI_LoadGridList(position));
    // Its slots are filled by a resolve, which never comes here.
    if (list) std::fill(list->ppst_AllGrids, list->ppst_AllGrids + list->ul_Num, nullptr);
    GRI_FreeGridList(&list);
    auto *grid = static_cast<GRI_tdst_Grid *>(GRI_LoadGrid(position));
    if (!grid) return;
    grid->pst_BlockData = static_cast<GRI_tdst_BlockData *>(GRI_LoadGridData(position));
    GRI_ResetWindow(grid);
    GRI_MoveWindow(grid, grid->w_NbBlocksX * grid->uc_BlockSize, grid->w_NbBlocksY * grid->uc_BlockSize);
    GRI_MoveWindow(grid, 0, 0);
    GRI_FreeGrid(grid);
}

// The file at position as a text list, a bank, an ids file and a strings file.
void LoadTexts(uint32_t position) {
    auto *list = static_cast<TEXT_tdst_Table *>(TEXT_ReadBankList(position));
    if (list) Mem_Free(list->dpst_Banks);
    Mem_Free(list);
    Mem_Free(TEXT_ReadBank(position));
    Mem_Free(TEXT_ReadIds(position));
    auto *strings = static_cast<TEXT_tdst_Strings *>(TEXT_ReadStrings(position));
    if (strings && strings->ac_Data[strings->ul_Size] != 0) std::abort();
    Mem_Free(strings);
}

// The file of key as a texture (header only, whole header pass, pixel pass) and as a palette.
void LoadTexture(uint32_t key) {
    TEX_tdst_FileInfo info{};
    // A surface sprite record takes a use of its quads' texture at every read: given back here.
    auto read = [&](bool headerOnly) {
        const bool ok = TEX_File_GetInfo(key, &info, headerOnly);
        if (info.p_Sprite) TEX_List_Release(static_cast<TEX_tdst_SpriteRecord *>(info.p_Sprite)->w_Texture);
        return ok;
    };
    read(true);
    TEX_File_FreeBuffers(&info);
    if (read(false) && TEX_File_LoadPixels(key, &info)) ExpandForDevice(info);
    if (info.p_Sprite) TEX_List_Release(static_cast<TEX_tdst_SpriteRecord *>(info.p_Sprite)->w_Texture);
    TEX_File_FreeBuffers(&info);
    TEX_tdst_Font font{};
    font.uw_Width = uint16_t(key);
    font.uw_Height = uint16_t(key >> 16);
    TEX_Font_ReadDesc(&font, key);
    TEX_tdst_Palette palette{};
    palette.ul_Key = key;
    TEX_File_ReadPalette(&palette, key & 1);
    Mem_Free(palette.p_Colors);
}

// A world read from the file at position, with every file of the archive as its object list.
void LoadWorld(uint32_t position, const LOA_tdst_Table &keys) {
    auto *world = static_cast<WOR_tdst_World *>(WOR_ReadWorldFile(position));
    if (!world) return;
    try {
        for (int i = 0; i < keys.i_Count && i < kMaxFiles; ++i) WOR_ReadObjectList(keys.p_Pairs[i].ul_Value);
    } catch (const Stop &) {
        WOR_World_Destroy(world);
        throw;
    }
    WOR_World_Destroy(world);
}

// A well-formed group of two files in LZO, twice-LZO and stored blocks.
const std::vector<uint8_t> &GoodGroup() {
    static const std::vector<uint8_t> group = [] {
        datakit::StreamGroupWriter writer(datakit::ByteOrder::Little, 512);
        writer.SetCodings({datakit::BlockCoding::Lzo, datakit::BlockCoding::DoubleLzo, datakit::BlockCoding::Stored});
        std::vector<uint8_t> file(2000);
        for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i / 13);
        writer.AddFile(0x1, file);
        writer.AddFile(0x3, file);
        return writer.Build();
    }();
    return group;
}

// Frees a script record the key loader made for the loader.
void FreeScriptRecord(void *(*loader)(uint32_t), void *record) {
    if (loader == AI_ul_CallbackLoadInstance) {
        auto *instance = static_cast<AI_tdst_Instance *>(record);
        if (instance->pst_Model) {
            AI_FreeInstance(instance, 0);
            return;
        }
        // Without a model the instance is only its record and its own variables.
        LOA_DeleteAddress(instance);
        AI_FreeVarsDesc(instance->pst_VarsDesc);
        Mem_Free(instance);
    } else if (loader == AI_LoadModelFiles) {
        auto *model = static_cast<AI_tdst_Model *>(record);
        AI_ResolveModelNodes(model);
        AI_FreeModel(model, 0);
    } else if (loader == AI_ul_CallbackLoadVars) {
        AI_FreeVarsDesc(static_cast<AI_tdst_VarsDesc *>(record));
    } else if (loader == AI_ul_CallbackLoadFunction) {
        auto *function = static_cast<AI_tdst_Function *>(record);
        AI_ResolveNodes(function->pst_Nodes, nullptr, -1);
        AI_ReleaseFunction(function); // a function record of its own: no slot counts it
    }
}

// Every file as each kind of script record, a fresh key loader per kind.
void LoadScripts(const LOA_tdst_Table &keys) {
    void *(*const loaders[])(uint32_t) = {AI_ul_CallbackLoadInstance, AI_LoadModelFiles, AI_ul_CallbackLoadVars,
                                          AI_ul_CallbackLoadFunction, AI_ul_CallbackLoadTranslation};
    for (auto loader : loaders) {
        LOA_Close();
        LOA_Init();
        void *records[kMaxFiles] = {};
        const int count = keys.i_Count < kMaxFiles ? keys.i_Count : kMaxFiles;
        for (int i = 0; i < count; ++i) LOA_AddPendingRef(keys.p_Pairs[i].ul_Key, &records[i], loader, 0);
        LOA_Resolve();
        // One key may reach a record another key reached: free each once.
        for (int i = 0; i < count; ++i) {
            if (!records[i]) continue;
            for (int j = i + 1; j < count; ++j)
                if (records[j] == records[i]) records[j] = nullptr;
            // Instances are all prepared (which resolves their models) before any frees a shared model.
            if (loader != AI_ul_CallbackLoadInstance) continue;
            AI_PrepareInstance(static_cast<AI_tdst_Instance *>(records[i]));
        }
        for (int i = 0; i < count; ++i)
            if (records[i]) FreeScriptRecord(loader, records[i]);
        AI_FreeLoadedFunctions();
        AI_ClearDynNodeStacks();
    }
}

std::vector<uint8_t> Image(const uint8_t *data, size_t size) {
    uint8_t mode = size ? data[0] % 3 : 0;
    if (mode == 0) return {data, data + size};
    datakit::ArchiveWriter writer;
    writer.AddFile(0x1, {data, data + size / 2});
    writer.AddRedirect(0x2, {0x1, size > 1 ? data[1] : 0u});
    if (mode == 1) {
        writer.AddFile(kGroupKey, {data + 1, data + size});
    } else {
        std::vector<uint8_t> stored = GoodGroup();
        for (size_t i = 1; i + 1 < size; i += 2) stored[(data[i] * 7 + data[i + 1] * 131) % stored.size()] ^= data[i + 1];
        writer.AddFile(kGroupKey, stored);
    }
    return writer.Build();
}

void Exercise() {
    BIG_Open(g_path.c_str());
    const LOA_tdst_Table &keys = BIG_gst.st_KeyTable;
    LOA_Init();
    for (int i = 0; i < keys.i_Count && i < kMaxFiles; ++i) {
        uint32_t position = keys.p_Pairs[i].ul_Value;
        uint32_t length;
        Parse(BIG_ReadFileAtPos(position, &length, 1), length);
        Mem_Free(BIG_ReadFileAtPosAlloc(position, &length, 1));
        LOA_AddPendingRefNoDestination(keys.p_Pairs[i].ul_Key, LoadFile, LOA_C_Required);
    }
    LOA_Resolve();
    for (int i = 0; i < keys.i_Count && i < kMaxFiles; ++i) {
        uint32_t length;
        void *data = BIG_ReadFileAtPos(keys.p_Pairs[i].ul_Value, &length, 1);
        LoadGameObject(data, length);
        LoadModifierList(data, length);
        LoadTrackList(data, length);
        GRO_Release(GFX_LoadGraphicObjectData(data, length, nullptr));
        LoadWorld(keys.p_Pairs[i].ul_Value, keys);
        WOR_FreeKeyList(static_cast<WOR_tdst_KeyList *>(WOR_ReadKeyList(keys.p_Pairs[i].ul_Value)));
        WOR_tdst_KeySet worlds;
        WOR_ExpandWorldList(keys.p_Pairs[i].ul_Key, &worlds);
        LoadTexture(keys.p_Pairs[i].ul_Key);
    }
    LoadScripts(keys);
    // No resolve follows: the references the collision, action, network and group readers queue into freed
    // records are never stored.
    for (int i = 0; i < keys.i_Count && i < kMaxFiles; ++i) {
        uint32_t length;
        void *data = BIG_ReadFileAtPos(keys.p_Pairs[i].ul_Value, &length, 1);
        LoadCollision(data, length);
        LoadActions(data, length);
        LoadParticleGenerator(data, length);
        LoadMinorObjects(data, length);
        LoadNetworks(keys.p_Pairs[i].ul_Value);
        LoadGrids(keys.p_Pairs[i].ul_Value);
        LoadTexts(keys.p_Pairs[i].ul_Value);
        LoadSkeletonFiles(data, length);
    }
    LOA_gb_SpeedMode = true;
    LOA_BeginLoadKey(kWorldKey, 0);
    LOA_SetLoadFlag(1);
    for (int i = 0; i < kMaxFiles && LOA_IsStreaming(); ++i) {
        uint32_t length;
        void *data = BIG_ReadFileAtPos(0, &length, 1);
        Parse(data, length);
        if (!data) continue;
        GRO_Release(GFX_LoadGraphicObjectData(data, length, nullptr));
        LoadMinorObjects(data, length);
        LoadCollision(data, length);
        LoadActions(data, length);
        LoadSkeletonFiles(data, length);
    }
    if (LOA_IsStreaming()) LoadTexture(0x3); // the compact layout: the stream is read on to a file starting with the key
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Memory-backed when the machine has it: every input rewrites the file.
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_path = std::string(dir) + "/vantor_fuzz_archive_" + std::to_string(getpid()) + ".bf";
    BIG_SetFatalHook(ThrowStop);
    GFX_InitTypeTable();
    MDF_InitTypes();
    MAT_Register();
    GEO_Register();
    Light_Register();
    TEX_List_Init();
    TextObj_InitModule(); // row 10 (text objects) and the font list
    ParticleGen_Register();
    Lod_Register();
    ValueObject_Register();
    FaceSet_Register();
    SurfaceParams_Register();
    // Generators are freed as soon as they load: their game-object keys are
    // not queued, so no later resolve writes into a freed one.
    GFX_gst_EngineLinks.pfnp_LoadGameObject = nullptr;
    // Linking a track list resolves its script-call nodes through these tables.
    AI_InitNodeTables();
    AI_ResetGlobals();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> image = Image(data, size);
    FILE *file = std::fopen(g_path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
    try {
        Exercise();
    } catch (const Stop &) {
    }
    LOA_Close();
    LOA_gb_SpeedMode = false;
    BIG_Close();
    std::remove(g_path.c_str());
    return 0;
}
