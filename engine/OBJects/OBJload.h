// The game object file (".gao", versions 1 to 10) and its loader.
//
// The key loader calls OBJ_ul_GameObjectCallback once per archive position;
// it reads the file, creates the object from the identity word and fills the
// header and sub-records in file order. References to other game objects
// (fathers, reference objects, additional-matrix owners, position sources)
// are queued as pending references of the key loader, and so are the keys of
// the resources the object holds (graphic objects, materials, action kits,
// groups, script instances, event tracks, links, lights, zone sets and
// collision maps), each through its own loader. Fields marked "normal only" are absent in the compact
// layout of streamed files. A truncated or inconsistent file is refused with
// a logged error and gives null; the object is freed.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

struct LOA_tdst_Cursor;

constexpr uint32_t OBJ_C_GaoMagic = 0x6F61672E; // ".gao" as stored
constexpr uint32_t OBJ_C_GaoMaxVersion = 10;

// Name map: OBJ_LoadGao = OBJ_ul_GameObjectCallback.
void *OBJ_ul_GameObjectCallback(uint32_t position);
// Name map: OBJ_LoadGameObject = OBJ_GameObject_Load.
// Parses one ".gao" image; null when it is refused.
OBJ_tdst_GameObject *OBJ_GameObject_Load(const void *data, uint32_t length);
void OBJ_LoadVisual(LOA_tdst_Cursor *cursor, OBJ_tdst_Visual *visual, uint32_t version);
// For readers of sub-records (modifier payloads): a game-object key whose
// object is stored into field once the file being read is accepted; 0 and
// 0xFFFFFFFF store nothing.
void OBJ_QueueObjectRef(uint32_t key, OBJ_tdst_GameObject **field);
// The same for a file of another kind, loaded through callback.
void OBJ_QueueRef(uint32_t key, void **field, void *(*callback)(uint32_t position));
