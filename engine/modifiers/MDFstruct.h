// The modifier framework: the type table, modifier records and the chain a
// game object carries.
//
// A modifier is one instance of one of the 37 types, attached to one game
// object (its owner). The owner's extended record holds the head of a doubly
// linked chain; the chain's order is the file's (loading) or the source's
// (copying) and every pass walks it from head to tail. Each type gives its
// callbacks in one row of the type table, which MDF_InitTypes fills once at
// start-up; an empty slot does nothing. A modifier owns its type's data record
// (allocator 2), made by the row's Create and freed by its Destroy.
//
// Chains are built by the game-object reader (MDF_LoadList, possibly on the
// world loader thread while the main thread waits) and by copying
// (MDF_Duplicate); every pass runs on the main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct GRP_tdst_Group;
struct LOA_tdst_Cursor;
struct WOR_tdst_World;

constexpr uint32_t MDF_C_NumberOfTypes = 37;

constexpr uint32_t MDF_C_Flag_ApplyAtDraw = 0x01000000;
constexpr uint32_t MDF_C_Flag_Disabled = 0x02000000;
constexpr uint32_t MDF_C_Flag_FramePass = 0x04000000;
constexpr uint32_t MDF_C_Flag_WorldPass = 0x08000000;
constexpr uint32_t MDF_C_Flag_OwnerDisabled = 0x10000000;
// Any of these keeps a modifier out of MDF_ApplyAll and MDF_UnapplyAll.
constexpr uint32_t MDF_C_Flags_NotInGeometryPass = 0x0F000000;

struct MDF_tdst_Modifier;

// The second argument of Apply and Unapply: a graphic object or the owner,
// by pass (see MDF_ApplyAll and its companions).
using MDF_tdpfnv_Create = void (*)(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
using MDF_tdpfnv_Modifier = void (*)(MDF_tdst_Modifier *modifier);
using MDF_tdpfnv_Apply = void (*)(MDF_tdst_Modifier *modifier, void *subject);
// Reads the payload at the cursor and gives the number of bytes read. A payload
// it cannot take fails the cursor (MDF_RefusePayload).
using MDF_tdpfnul_Load = uint32_t (*)(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
using MDF_tdpfnv_MarkUsedTextures = void (*)(MDF_tdst_Modifier *modifier, uint8_t *usedTextures);

struct MDF_tdst_ModifierType {
    uint32_t ul_Id;
    MDF_tdpfnv_Create pfn_Create;
    MDF_tdpfnv_Modifier pfn_Destroy;
    MDF_tdpfnv_Apply pfn_Apply;
    MDF_tdpfnv_Apply pfn_Unapply;
    MDF_tdpfnul_Load pfn_Load;
    MDF_tdpfnv_Modifier pfn_Reinit;
    MDF_tdpfnv_MarkUsedTextures pfn_MarkUsedTextures;
};

struct MDF_tdst_Modifier {
    MDF_tdst_ModifierType *pst_Type;
    uint32_t ul_Flags;
    void *p_Data;
    MDF_tdst_Modifier *pst_Next;
    MDF_tdst_Modifier *pst_Prev;
    OBJ_tdst_GameObject *pst_GO;
    GRP_tdst_Group *pst_Group; // null: the owner's extended record's group
};

// Rows by type id; filled by MDF_InitTypes, never changed afterwards.
extern MDF_tdst_ModifierType MDF_gast_Types[MDF_C_NumberOfTypes];

void MDF_InitTypes();
// Frees what the types share (the trail's geometry, the portal manager's rooms and portals); at engine close.
void MDF_CloseTypes();

// The new modifier, not linked into any chain; type ids 0 to 36.
MDF_tdst_Modifier *MDF_Create(OBJ_tdst_GameObject *owner, uint32_t type, void *source);
// The type's Destroy, then the record; does not unlink it.
void MDF_Destroy(MDF_tdst_Modifier *modifier);
// The shared Destroy of the types that own nothing but their data record.
void MDF_DestroyData(MDF_tdst_Modifier *modifier);
// Reads a stored list (entries of type, flags and payload, ended by
// 0xFFFFFFFF) into head; with wholeList clear, one entry. Gives the bytes read
// up to but not including the end word, with the cursor left on the end word.
// A bad list (type id of 37 or more, a type the table gives no reader, a
// payload its type refuses or running past the data) fails the cursor with a
// logged line; what was read stays linked at head for the owner's removal.
uint32_t MDF_LoadList(MDF_tdst_Modifier **head, LOA_tdst_Cursor *cursor, int wholeList, OBJ_tdst_GameObject *owner);
// Name map: MDF_CopyList = MDF_Duplicate.
// The target's chain becomes a copy of the source chain (its old modifiers destroyed).
void MDF_Duplicate(OBJ_tdst_GameObject *target, MDF_tdst_Modifier *source);
void MDF_Unlink(OBJ_tdst_GameObject *object, MDF_tdst_Modifier *modifier);
// By instance: the number-th modifier of the type (from 0). By identifier:
// only the blades type has identifiers; any other type logs an error. None
// when nothing matches.
MDF_tdst_Modifier *MDF_FindModifier(OBJ_tdst_GameObject *object, uint32_t type, int byInstance, uint32_t number);
GRP_tdst_Group *MDF_GetGroup(const MDF_tdst_Modifier *modifier);
// The head of the object's chain; null without an extended record.
MDF_tdst_Modifier *MDF_GetChain(const OBJ_tdst_GameObject *object);

// Passes over one object (nothing without identity 0x2000 and an extended record).
void MDF_ApplyAll(OBJ_tdst_GameObject *object);
void MDF_UnapplyAll(OBJ_tdst_GameObject *object);
void MDF_ApplyMasked(OBJ_tdst_GameObject *object, uint32_t mask);
// Name map: MDF_ApplyFlagged = MDF_UnapplyFlagged (the one-object pass a bone runs after MDF_ApplyMasked).
void MDF_UnapplyFlagged(OBJ_tdst_GameObject *object);
void MDF_ApplyFrameModifiers(OBJ_tdst_GameObject *object);
void MDF_UnapplyFrameModifiers(OBJ_tdst_GameObject *object);
// Name map: MDF_NotifyAll = MDF_MarkUsedTexturesAll; MarkUsedTextures = a type row's pfn_MarkUsedTextures.
void MDF_MarkUsedTexturesAll(MDF_tdst_Modifier *first, uint8_t *usedTextures);
// Name map: MDF_SuspendObjectModifiers = MDF_SetOwnerDisabled, MDF_ResumeObjectModifiers = MDF_ClearOwnerDisabled.
void MDF_SetOwnerDisabled(OBJ_tdst_GameObject *object, int withSkeleton);
void MDF_ClearOwnerDisabled(OBJ_tdst_GameObject *object, int withSkeleton);

// For the types' readers: logs why the payload is refused and fails the cursor.
void MDF_RefusePayload(LOA_tdst_Cursor *cursor, const char *what);
// Bytes a reader consumed since start.
uint32_t MDF_Consumed(const LOA_tdst_Cursor *cursor, const uint8_t *start);
// The kind's name by type id ("MDF_Trail"), for log lines.
const char *MDF_TypeName(uint32_t type);
