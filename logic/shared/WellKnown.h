// Objects the compiled models reach by a fixed archive key. A row bound to an
// object answers the key's resolution ahead of the archive (the test world
// and the start key bind them); an unbound row resolves through the archive
// like any key. Other keys (script functions, generators) may be bound to a
// word the same way, in a small table of their own.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t AIModel_C_Key_GlobalState = 0xcc00008e;
constexpr uint32_t AIModel_C_Key_Global = 0x4e000254;
constexpr uint32_t AIModel_C_Key_IOListManager = 0xb60024a9;
constexpr uint32_t AIModel_C_Key_Hero = 0xcc000431;
constexpr uint32_t AIModel_C_Key_Interface = 0x0e0001f6;
constexpr uint32_t AIModel_C_Key_Hud = 0x0e00027f;
constexpr uint32_t AIModel_C_Key_Camera = 0xcc000403;
constexpr uint32_t AIModel_C_Key_CameraManager = 0xb60024ed;
constexpr uint32_t AIModel_C_Key_RewindManager = 0x0a000411;
constexpr uint32_t AIModel_C_Key_SectorManager = 0x080003e2;
constexpr uint32_t AIModel_C_Key_FeedbackRelay = 0x320031fa;
constexpr uint32_t AIModel_C_Key_ActorManager = 0x080003b6;
constexpr uint32_t AIModel_C_Key_CombatManager = 0x08002717;
constexpr uint32_t AIModel_C_Key_HintManager = 0x0b004619;

struct AIModel_tdst_WellKnown {
    const char *psz_Name;
    uint32_t ul_Key;
    OBJ_tdst_GameObject *pst_Object; // bound object, or null
};

// Binds the row of the key (false when no row has it); null unbinds.
bool AIModel_BindWellKnown(uint32_t key, OBJ_tdst_GameObject *object);
// Binds any other key to a word; false when the table of 80 is full.
bool AIModel_BindKey(uint32_t key, uint32_t word);
// Unbinds every row and every key.
void AIModel_UnbindWellKnown();
// The bound word for the key, or 0 when none is bound.
uint32_t AIModel_WellKnownWord(uint32_t key);
