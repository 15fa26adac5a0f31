// Procedural textures: pixels computed every frame (rippling water, fire, or
// a video stored in the main archive) instead of read. A kind-5 texture file
// gives the size, the type and the type's data; the type's create operation
// makes a state when the file is read. The world texture set-up adds an entry
// per procedural texture and allocates its pixels; the main loop steps every
// entry once a frame (GFX_UpdateDynamicTextures, the display's name for
// TEX_Proc_UpdateAll) and asks the display driver to refresh the device
// texture with the new pixels (request 12), which the PC driver uploads.
// Entries are allocated one by one and never move, so an entry found stays
// valid until TEX_Proc_FreeAll. Main thread only.
#pragma once

#include "platform/video/mpeg_texture.h"

#include <cstdint>

struct DisplayData;
struct TEX_tdst_Procedural;

struct TEX_tdst_ProceduralType {
    uint32_t ul_Id;
    void *(*pfnp_Create)(const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);
    void (*pfnv_Free)(TEX_tdst_Procedural *entry);
    void (*pfnv_Update)(TEX_tdst_Procedural *entry);
    int (*pfni_Compute)(TEX_tdst_Procedural *entry); // non-zero: the pixels changed
};

constexpr uint32_t TEX_C_ProceduralTypes = 4;
// Name map: TEX_Proc_Init = the constant initialiser of TEX_gst_ProceduralTypes, filled before any code runs.
extern TEX_tdst_ProceduralType TEX_gst_ProceduralTypes[TEX_C_ProceduralTypes];

struct TEX_tdst_Procedural {
    int16_t w_Texture;
    int16_t w_Flags; // bit 0: the device provides the pixel memory
    uint32_t *p_Pixels; // device-order colour words (A8R8G8B8)
    int16_t w_Width, w_Height;
    TEX_tdst_ProceduralType *pst_Type;
    void *p_State;
};

constexpr uint32_t TEX_C_RequestRefreshProcedural = 12; // argument: {pixels, texture index}
constexpr uint32_t TEX_C_RequestProceduralPixels = 34;  // argument: the texture's key

void TEX_Proc_UpdateAll(DisplayData *display);
// The texture's entry, or null; position, when given, receives the entry's
// place in the procedural list (left as it was without an entry).
TEX_tdst_Procedural *TEX_Proc_Find(int16_t texture, int *position = nullptr);
int TEX_Proc_Count();

struct TEX_tdst_WaterState {
    int16_t *pw_Current, *pw_Previous; // width x height heights each
    uint32_t aul_Colours[256];
};
void *TEX_Water_Create(const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);
void TEX_Water_AddDrops(TEX_tdst_Procedural *entry);
int TEX_Water_Compute(TEX_tdst_Procedural *entry);
// Water and fire states free their own buffers with the state.
void TEX_Proc_FreeBuffers(TEX_tdst_Procedural *entry);

struct TEX_tdst_FireState {
    uint8_t *puc_Current, *puc_Previous; // width x height heat values each
    uint32_t aul_Palette[256];           // A8R8G8B8
    int32_t l_Mode;                      // 0 rising rule, 1 in-place rule
};
void *TEX_Fire_Create(const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);
int TEX_Fire_Compute(TEX_tdst_Procedural *entry);

// One video texture: its file's key and archive position (-1 when missing or
// refused), the read cursor and end, and the decoder's stream record.
struct TEX_tdst_VideoState {
    int32_t l_Key;
    int32_t l_Position;
    uint32_t ul_Cursor;
    uint32_t ul_End;
    MPEG_tdst_Stream st_Stream;
};
void *TEX_Video_Create(const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);
void TEX_Video_Free(TEX_tdst_Procedural *entry);
int TEX_Video_Compute(TEX_tdst_Procedural *entry);
// The stream callbacks: at most 2048 bytes at the cursor, and back to the start.
int TEX_Video_Read(void *state, uint8_t *buffer);
void TEX_Video_Rewind(void *state);

// Nearest-neighbour copy of 32-bit pixels; at most 1024 destination columns.
void TEX_ResizeNearest(const uint32_t *source, int sourceWidth, int sourceHeight, uint32_t *destination,
                       int destinationWidth, int destinationHeight);
