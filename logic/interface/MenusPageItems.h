// The page-item procedures every page-building model compiles against its
// own block: creating a page, adding items with their focus fades, linking
// the items into an up and down ring, attaching a validated action to an
// item, and the menus model's titled page with its legend and back reaction.
// The family runs against a descriptor of the slots it keeps its work in
// (Menus_gst_PageSlots for the menus model). An owner code names the owner of
// what is created: 1 the hero, 2 the companion, 0 the object itself, any
// other value the object that reference code names; the manager destroys
// the pieces with their owner.
#pragma once

#include <cstdint>

#include "logic/shared/Slots.h"

struct OBJ_tdst_GameObject;

// Slot numbers of the family's working words in one model's block.
struct Menus_tdst_PageSlots {
    AIModel_tdst_LayoutInfo st_Layout;
    uint32_t ul_Page;              // the page being built
    uint32_t ul_NavigationSound;   // action played on up and down
    uint32_t ul_ItemCount;         // togglable items so far, 0-10
    uint32_t ul_LastItem;
    uint32_t ul_LastText;          // last created text element
    uint32_t ul_Offset;            // vector: text offset
    uint32_t ul_Step;              // next text step index
    uint32_t ul_TitleStyle;        // 4 once the items are linked
    uint32_t ul_Items;             // 10 entries
    uint32_t aul_Up[2], aul_Down[2]; // conditions of the up and down reactions
    uint32_t ul_Spacing;           // float: item spacing
    uint32_t ul_Position;          // vector: next text position
    uint32_t ul_ItemStyle;
    uint32_t aul_Effects[2];       // slots of the world effects registered with a page's text element,
    int32_t ai_EffectKeys[2];      // or these keys where the slot is Menus_C_NoSlot
    uint32_t ul_ValidateSound, ul_ValidateCondition;
};
constexpr uint32_t Menus_C_NoSlot = UINT32_MAX;
extern const Menus_tdst_PageSlots Menus_gst_PageSlots;

constexpr int32_t Menus_C_PageItems = 10;
constexpr int32_t Menus_C_LastTextStep = 63;

// A text reference: a text file key and an entry.
struct Menus_tdst_TextRef {
    int32_t i_File, i_Index;
};

// The twelve input conditions of pad 0 every page-building model keeps in
// order: accept (button 0), back (3), up (12, stick 0), down (14, stick 1),
// left (15, stick 2), right (13, stick 3), buttons 9 and 1. Creates number i.
int32_t MenusPage_CreateCondition(OBJ_tdst_GameObject *owner, int32_t i);
constexpr int32_t Menus_C_Conditions = 12;

// The glow (effect type 23, mode 2) a page puts behind its selected item:
// made as effect `key` of the owner at (x, y), stepping by `step`, of the
// size (w, h), and hidden until an item is selected.
void MenusPage_CreateGlowEffect(OBJ_tdst_GameObject *owner, int32_t key, float x, float y, int32_t step, float w,
                                float h);

// The object an owner code names.
OBJ_tdst_GameObject *MenusPage_Owner(OBJ_tdst_GameObject *object, int32_t owner);

// The family against a descriptor; the object runs as the current one.
void MenusPage_Create(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *page, int32_t owner,
                      int32_t firstStep, float x, float y, float spacing);
// text null: a blank item. An item past the last text step is traced and not
// added (-1).
void MenusPage_AddFadableItem(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *item,
                              int32_t owner, const Menus_tdst_TextRef *text, int32_t list);
// An 11th item is traced and not added (-1): the item list holds 10.
void MenusPage_AddTogglableItem(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *item,
                                int32_t owner, const Menus_tdst_TextRef *text);
void MenusPage_LinkItems(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t owner);
void MenusPage_ItemAddAction(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *reaction,
                             int32_t owner, int32_t action, int32_t item);

// The menus model's copies.
void Menus_fn_PageCreate(OBJ_tdst_GameObject *menus, int32_t *page, int32_t owner, int32_t firstStep, float x, float y,
                         float spacing);
// Legend flags: 1 the back line and the back reaction, 2 or else 4, 8, 16 further lines.
void Menus_fn_PageCreateWithTitle(OBJ_tdst_GameObject *menus, int32_t *page, int32_t owner, Menus_tdst_TextRef title,
                                  int32_t firstStep, float x, float y, float spacing, int32_t legendFlags);
void Menus_fn_PageAddFadableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, Menus_tdst_TextRef text,
                                 int32_t list);
void Menus_fn_PageAddBlankFadableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, int32_t list);
void Menus_fn_PageAddTogglableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, Menus_tdst_TextRef text);
void Menus_fn_PageAddBlankTogglableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner);
void Menus_fn_PageLinkItems(OBJ_tdst_GameObject *menus, int32_t owner);
void Menus_fn_ItemAddAction(OBJ_tdst_GameObject *menus, int32_t *reaction, int32_t owner, int32_t action, int32_t item);
