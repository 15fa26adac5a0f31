// Game object file reader; see OBJload.h.
#include "engine/OBJects/OBJload.h"
#include "engine/WORld/WORnetwork.h"

#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/collision/COLload.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/ACTload.h"
#include "engine/animation/ANIstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEload.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/script_links.h"
#include "graphics/graphic_object.h"
#include "graphics/textures/lightmap.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Bits of the file's control word that LoadHeader keeps as they are. It lets bits 8 to 15 through
// separately, and tests the InitHidden and InitDisabled bits on the unmasked word.
constexpr uint32_t kFileControlMask = 0x7B900080;

// Returns false so that a reader can log and refuse in one statement; freeing the object is left
// to OBJ_GameObject_Load.
bool RefuseObject(const char *what) {
    LOG_Printf("OBJ: game object file refused: %s\n", what);
    return false;
}

// References met while parsing: queued only once the whole file is accepted, so
// that a refused file leaves no reference into the object it frees.
struct PendingRef {
    uint32_t key;
    void *destination;
    LOA_tdpfnv_Store store; // null: the destination is a 32-bit word
    LOA_tdpfnp_Callback callback;
};
// One queue shared by the readers here and by the sub-record readers that call OBJ_QueueRef.
// OBJ_GameObject_Load empties it at its start, so two loads must not overlap.
std::vector<PendingRef, MemAllocator<PendingRef>> g_refs;

// Empties the queue and gives back its room: nothing stays allocated between loads.
void ClearRefs() { decltype(g_refs)().swap(g_refs); }

// The lambda gives the erased destination its type back when the address is stored. A key of 0 is
// queued like any other, so callers for which 0 means none must test it first.
template <class T> void Queue(uint32_t key, T **field, LOA_tdpfnp_Callback callback) {
    if (key != BIG_C_NoKey)
        g_refs.push_back({key, field, [](void *to, void *address) { *static_cast<T **>(to) = static_cast<T *>(address); },
                          callback});
}

void QueueObject(uint32_t key, OBJ_tdst_GameObject **field) { Queue(key, field, OBJ_ul_GameObjectCallback); }

// The null store makes FlushRefs take the word path: a pointer-sized write could run past a 32-bit
// field.
void QueueObjectWord(uint32_t key, uint32_t *word) {
    if (key != BIG_C_NoKey)
        g_refs.push_back({key, word, nullptr, OBJ_ul_GameObjectCallback});
}

void FlushRefs() {
    for (const PendingRef &ref : g_refs) {
        if (ref.store)
            LOA_AddPendingRefTo(ref.key, ref.destination, ref.store, ref.callback, LOA_C_Required);
        else
            LOA_AddPendingRefWord(ref.key, static_cast<uint32_t *>(ref.destination), ref.callback, LOA_C_Required);
    }
    ClearRefs();
}

// The block is a byte count followed by that many bytes; the null destination discards them.
void SkipNameBlock(LOA_tdst_Cursor *c) { LOA_ReadData(c, nullptr, LOA_ReadULong(c, 0), 0); }

} // namespace

// Returns nothing: a bad visual shows only in c->b_Failed, which the caller must test. The version
// v decides which fields are present, so the order of the reads is the file format itself.
void OBJ_LoadVisual(LOA_tdst_Cursor *c, OBJ_tdst_Visual *visual, uint32_t v) {
    Queue(LOA_ReadULong(c, 0), &visual->pst_GraphicObject, GFX_LoadGraphicObject);
    Queue(LOA_ReadULong(c, 0), &visual->pst_Material, GFX_LoadGraphicObject);
    uint32_t flags = LOA_ReadULong(c, 0);
    // Flag bits that older formats do not carry are cleared: a version 8 file loses all four, a
    // version 9 file keeps 0x100000 and loses the other three.
    if (v < 9) flags &= ~0x100000u;
    if (v < 10) flags &= ~(0x200u | 0x40000u | 0x80000u);
    visual->uc_DrawOptions = v >= 3 ? LOA_ReadUChar(c, 0) : 0;
    visual->uc_LightExclusionMask = v >= 5 ? LOA_ReadUChar(c, 0) : 0;
    uint32_t w = LOA_ReadULong(c, 0);
    uint8_t index = uint8_t(w);
    // The low byte is a signed layer in which 11 and up wrap down by 16: 10 stays 10, 11 becomes
    // -5 and 15 becomes -1. 0xFF means layer 0.
    visual->c_SortLayer = index == 0xFF ? 0 : int8_t(index) > 10 ? int8_t(index - 16) : int8_t(index);
    bool a = true, b = true, cRef = true, d = true;
    // Before version 4 the upper bits of w mark optional parts as absent, a set bit meaning that
    // the part is not in the file. Later versions have all four parts, so the defaults stay true.
    if (v < 4) {
        a = !(w & 0x100), b = !(w & 0x200), cRef = !(w & 0x400), d = !(w & 0x2000);
        if (w & 0x800) flags &= ~0x70000000u;
        if (w & 0x1000) flags ^= 0x02C1A800u;
    }
    visual->ul_VisualFlags = flags;
    uint32_t n = LOA_ReadULong(c, 0);
    if (n && Fits(c, n, 4)) {
        // Word 0 holds the count and the entries start at 1, so 3 entries take 16 bytes. The count
        // is checked against the data before anything is allocated for it.
        visual->pul_Table = static_cast<uint32_t *>(OBJ_AllocZeroed((n + 1) * 4));
        visual->pul_Table[0] = n;
        for (uint32_t i = 1; i <= n; ++i) visual->pul_Table[i] = LOA_ReadULong(c, 0);
    } else if (n) {
        c->b_Failed = true;
        return;
    }
    if (a && LOA_ReadULong(c, LOA_C_NotInStream) == 1) LOA_ReadData(c, nullptr, 8, LOA_C_NotInStream);
    visual->ul_ColourWord = 0;
    if (b) {
        LOA_ReadULong(c, 0);
        if (const uint32_t page = LOA_ReadULong(c, 0); page != BIG_C_NoKey) {
            // After a failed read the page key means nothing, so the page already held is kept.
            // Otherwise that page is released before its pointer is overwritten.
            if (!c->b_Failed) {
                LIGHT_ReleasePage(visual->pst_ColourBlock);
                visual->pst_ColourBlock = LIGHT_GetPage(page, 1, 1);
            }
            uint32_t k = LOA_ReadULong(c, LOA_C_NotInStream);
            // Skips k blocks, each a count and 24 bytes per item. Testing b_Failed here stops a
            // corrupt k from looping billions of times past the end of the data.
            for (uint32_t i = 0; i < k && !c->b_Failed; ++i)
                LOA_ReadData(c, nullptr, 24 * LOA_ReadULong(c, LOA_C_NotInStream), LOA_C_NotInStream);
        }
    }
    if (cRef) QueueObject(LOA_ReadULong(c, 0), &visual->pst_RefObject);
    if (d) QueueObject(LOA_ReadULong(c, 0), &visual->pst_RefObject2);
    if (v > 3 && v < 7) LOA_ReadData(c, nullptr, 2, 0);
    if (v > 6) {
        LOA_ReadData(c, nullptr, 8, LOA_C_NotInStream);
        const uint32_t stream = LOA_ReadULong(c, LOA_C_NotInStream);
        LOA_ReadULong(c, LOA_C_NotInStream);
        if (!c->b_Failed) VIS_ReadLightStream(visual, c, stream);
    }
}

// Always returns true; truncation is caught by the final b_Failed test in OBJ_GameObject_Load. It
// must run before the other parts, because LoadExtended reads the uc_MiscFlags set here.
static bool LoadHeader(LOA_tdst_Cursor *c, OBJ_tdst_GameObject *o, uint32_t v) {
    if (v >= 2) SkipNameBlock(c);
    uint32_t f = LOA_ReadULong(c, 0);
    uint32_t control = f & kFileControlMask;
    // Detection is taken from the records that the object already has, so the flag agrees with
    // them.
    if (o->pst_Extended && o->pst_Extended->pst_Collision && o->pst_Extended->pst_Collision->pst_Detection)
        control |= OBJ_C_ControlFlag_HasDetection;
    if (f & OBJ_C_ControlFlag_InitHidden) control |= OBJ_C_ControlFlag_ForceInvisible;
    if (f & OBJ_C_ControlFlag_InitDisabled) control |= OBJ_C_ControlFlag_ForceInactive;
    o->ul_ControlFlags = control | (f & 0xFF00);
    // Runs after the flags are stored: the file can ask for a detection list that creation did not
    // make.
    if (!(o->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection) &&
        (o->ul_ControlFlags & OBJ_C_ControlFlag_ForceDetectionList))
        OBJ_CreateDetectionList(o);
    o->uc_MiscFlags = LOA_ReadUChar(c, 0) & 0xF0;
    uint8_t param = LOA_ReadUChar(c, 0);
    o->uc_Param = param ? param : 16;
    LOA_ReadData(c, nullptr, 2, LOA_C_NotInStream);
    o->uc_DisplaySize = LOA_ReadUChar(c, 0);
    o->uc_FileByte = LOA_ReadUChar(c, 0);
    o->uc_KindBits = LOA_ReadUChar(c, 0);
    uint8_t status = LOA_ReadUChar(c, 0) & 0x0C;
    // Bits 2 and 3 come from the file and are copied down to bits 0 and 1: 0x04 gives 0x05 and
    // 0x08 gives 0x0A.
    o->uc_StatusFlags = status | (status >> 2);
    LOA_ReadMatrix(c, o->pst_Matrices, 0);
    // Comes before the copy below, so that the initial position also gets the updated matrix type.
    Matrix_UpdateType(o->pst_Matrices);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) o->pst_Matrices[1] = o->pst_Matrices[0];
    LOA_ReadULong(c, LOA_C_NotInStream);
    LOA_ReadVector(c, o->pst_BV, 0);
    LOA_ReadVector(c, o->pst_BV + 3, 0);
    // Floats 0 to 5 come from the file and 6 to 11 start as their copy. Floats 12 to 17 are used
    // just with LargeBV.
    std::memcpy(o->pst_BV + 6, o->pst_BV, 6 * sizeof(float));
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) {
        LOA_ReadVector(c, o->pst_BV + 12, 0);
        LOA_ReadVector(c, o->pst_BV + 15, 0);
    }
    return true;
}

// The animation part: the default track list, shape and skeleton keys (set up
// when the object first enters a world), the bone visuals and the kit key.
static bool LoadAnimation(LOA_tdst_Cursor *c, ANI_tdst_Anim *anim, uint32_t v) {
    for (uint32_t &key : anim->aul_FileKeys) key = LOA_ReadULong(c, 0);
    if (v >= 2) {
        uint32_t m = LOA_ReadULong(c, 0);
        if (m > 0xFFFF || !Fits(c, m, 4)) return RefuseObject("bone visual count");
        if (m) {
            anim->ppst_BoneVisuals = static_cast<void **>(OBJ_AllocZeroed(m * sizeof(void *)));
            anim->ul_NbBoneVisuals = m;
        }
        for (uint32_t i = 0; i < m; ++i) {
            // A zero word means that this bone has no visual, and its entry stays null.
            if (!LOA_ReadULong(c, 0)) continue;
            OBJ_tdst_Visual *visual = OBJ_NewVisual();
            // Stored before it is filled, so that a visual cut short is still reachable from the
            // object when the refused file is cleaned up.
            anim->ppst_BoneVisuals[i] = visual;
            OBJ_LoadVisual(c, visual, v);
            if (c->b_Failed) return RefuseObject("truncated bone visual");
        }
    }
    uint32_t kit = LOA_ReadULong(c, 0);
    if (kit) Queue(kit, &anim->pst_ActionKit, ACT_LoadActionKit);
    return true;
}

// Fills the records that OBJ_GameObject_Create made from the same identity word, which is why
// their pointers are used untested.
static bool LoadBase(LOA_tdst_Cursor *c, OBJ_tdst_GameObject *o, uint32_t v) {
    OBJ_tdst_Base *base = o->pst_Base;
    uint32_t id = o->ul_IdentityFlags;
    if (id & OBJ_C_IdentityFlag_Visu) OBJ_LoadVisual(c, static_cast<OBJ_tdst_Visual *>(base->pst_Visual), v);
    if (id & OBJ_C_IdentityFlag_Hierarchy) {
        uint32_t father = LOA_ReadULong(c, 0);
        // One key fills both fields, so the current father starts equal to the initial one.
        QueueObject(father, &base->pst_Hierarchy->pst_InitialFather);
        QueueObject(father, &base->pst_Hierarchy->pst_Father);
        LOA_ReadMatrix(c, &base->pst_Hierarchy->st_LocalMatrix, 0);
    }
    if ((id & OBJ_C_IdentityFlag_Anims) && !LoadAnimation(c, static_cast<ANI_tdst_Anim *>(base->pst_Visual), v))
        return false;
    if (id & OBJ_C_IdentityFlag_AdditionalMatrix) {
        uint32_t count = LOA_ReadULong(c, 0);
        bool refs = id & OBJ_C_IdentityFlag_AddMatArePointer;
        // A reference takes 8 bytes, a key and an index; a matrix takes 68 plus 64 that are
        // skipped, so 3 matrices need 396. The upper limit keeps the cast to int32_t below from
        // going negative.
        if (count > 0x7FFFFFFF || !Fits(c, count, refs ? 8 : 68 + 64)) return RefuseObject("additional-matrix count");
        // The array must have its final size before the loop, since the queue keeps addresses
        // inside it.
        OBJ_SetAddMatrixCount(o, int32_t(count), refs);
        void *entries = base->pst_AddMatrices->p_Entries;
        for (uint32_t i = 0; i < count; ++i) {
            if (refs) {
                auto *ref = static_cast<OBJ_tdst_AddMatrixRef *>(entries) + i;
                QueueObjectWord(LOA_ReadULong(c, 0), &ref->ul_Owner);
                ref->ul_Index = LOA_ReadULong(c, 0);
            } else {
                LOA_ReadMatrix(c, static_cast<MATH_tdst_Matrix *>(entries) + i, 0);
                LOA_ReadData(c, nullptr, 64, 0);
            }
        }
    }
    return true;
}

static bool LoadExtended(LOA_tdst_Cursor *c, OBJ_tdst_GameObject *o, uint32_t v) {
    OBJ_tdst_Extended *ext = o->pst_Extended;
    uint32_t id = o->ul_IdentityFlags;
    // The word is in the file whether or not the Group flag is set, so it is read in both cases to
    // keep the cursor in step.
    uint32_t group = LOA_ReadULong(c, 0);
    if ((id & OBJ_C_IdentityFlag_Group) && group) Queue(group, &ext->pst_Group, GRP_LoadGroup);
    if (LOA_ReadULong(c, 0)) {
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&ext->pst_Modifiers), c, 1, o);
        if (c->b_Failed) return RefuseObject("bad modifier list");
        LOA_ReadULong(c, 0); // the list's end word
    }
    ext->ul_FileWord = LOA_ReadULong(c, 0);
    LOA_ReadULong(c, 0);
    ext->ul_Reserved = 0;
    LOA_ReadData(c, nullptr, 20, LOA_C_NotInStream);
    ext->uw_InitialCustomBits = ext->uw_CustomBits = LOA_ReadUShort(c, 0);
    LOA_ReadData(c, nullptr, 2, LOA_C_NotInStream);
    ext->uc_AIPriority = LOA_ReadUChar(c, 0);
    ext->uc_ExtFileByte = LOA_ReadUChar(c, 0);
    // Bit 3 is never taken from the file; bit 1 counts from version 6 and bit 0 from version 8. In
    // a version 7 file 0x000F becomes 0x0006.
    uint16_t flags = LOA_ReadUShort(c, 0) & ~0x0008;
    if (v < 6) flags &= ~0x0002;
    if (v < 8) flags &= ~0x0001;
    ext->uw_Flags = flags;
    ext->w_Id1 = ext->w_Id2 = -1;
    if (id & OBJ_C_IdentityFlag_AI) {
        uint32_t instance = LOA_ReadULong(c, 0);
        if (instance != 0 && instance != BIG_C_NoKey)
            LOA_AddPendingRef(instance, &ext->pst_AI, ENG_gst_ScriptLinks.pfnp_LoadInstance, 17);
    }
    // Keys of resources whose loaders belong to later subsystems.
    if (id & OBJ_C_IdentityFlag_Events) {
        // The list arrives through the key loader; runs are made when the object is prepared.
        auto *events = static_cast<EVE_tdst_Data *>(OBJ_AllocZeroed(sizeof(EVE_tdst_Data)));
        ext->pst_Events = events;
        Queue(LOA_ReadULong(c, 0), &events->pst_ListTracks, EVE_LoadListTracks);
    }
    // This flag has a word in the file but no record to fill; skipping the read would shift the
    // parts after it.
    if (id & OBJ_C_IdentityFlag_FileOnly) LOA_ReadULong(c, 0);
    if (id & OBJ_C_IdentityFlag_Sound) OBJ_ReadSoundRecord(&ext->pst_Sound, c);
    if (id & OBJ_C_IdentityFlag_Links) {
        // The identity change made an empty record: the file's takes its place.
        NET_FreeObjectLinks(ext->pst_Links);
        // The loader stores the new record later, or not at all for an empty key, so the field
        // must not keep the freed address.
        ext->pst_Links = nullptr;
        Queue(LOA_ReadULong(c, 0), &ext->pst_Links, NET_ReadLinks);
    }
    if (id & OBJ_C_IdentityFlag_Lights) {
        // Counted, as the visual's graphic objects are, when the object is prepared for a world.
        const uint32_t light = LOA_ReadULong(c, 0);
        if (light != 0) Queue(light, &ext->pst_Light, GFX_LoadGraphicObject);
    }
    if (id & OBJ_C_IdentityFlag_DesignStruct) {
        auto *design = ext->pst_Design =
            static_cast<OBJ_tdst_DesignStruct *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_DesignStruct)));
        LOA_ReadULong(c, 0);
        for (uint32_t &word : design->aul_Words) word = LOA_ReadULong(c, 0);
        // Word 20 replaces the value just read into word 19.
        design->aul_Words[19] = design->aul_Words[20];
    }
    // These bits come from LoadHeader. If both are set, 0x10 wins and the two-shape source is not
    // made.
    if (o->uc_MiscFlags & 0x10) {
        OBJ_SingleObjectSource *source = OBJ_PositionSource_CreateSingle();
        ext->pst_PositionSource = source;
        LOA_ReadULong(c, 0);
        QueueObject(LOA_ReadULong(c, 0), &source->m_pLinked);
    } else if (o->uc_MiscFlags & 0x20) {
        ext->pst_PositionSource = OBJ_PositionSource_CreateTwoShapes();
    }
    return true;
}

OBJ_tdst_GameObject *OBJ_GameObject_Load(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    LOA_tdst_Cursor *c = &cursor;
    // A key names a game object here, so another kind of file is a data
    // fault: the reference it should fill stays null, and the log says why.
    if (LOA_ReadULong(c, 0) != OBJ_C_GaoMagic) {
        RefuseObject("no \".gao\" magic");
        return nullptr;
    }
    uint32_t v = LOA_ReadULong(c, 0);
    LOA_ReadULong(c, 0);
    uint32_t identity = LOA_ReadULong(c, 0);
    if (c->b_Failed) {
        RefuseObject("truncated header");
        return nullptr;
    }
    // A newer format is refused rather than read with version 10's layout,
    // which would misplace every field it changed; and it is no reason to end
    // the game through the fatal box.
    if (v > OBJ_C_GaoMaxVersion) {
        RefuseObject("The gao file format is newer than supported by this version of the editor");
        return nullptr;
    }
    // The flags must agree with the records they imply, or the parts below would be misread.
    if (((identity & OBJ_C_ForcesBase) && !(identity & OBJ_C_IdentityFlag_BaseObject)) ||
        ((identity & OBJ_C_ForcesExtended) && !(identity & OBJ_C_IdentityFlag_ExtendedObject))) {
        RefuseObject("identity flags without the records they need");
        return nullptr;
    }
    // The checks above run before anything is created, so they can simply return. From here on a
    // refusal must go through the cleanup at the end.
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(identity);
    g_refs.clear();
    bool ok = LoadHeader(c, o, v);
    if (ok && (identity & OBJ_C_IdentityFlag_BaseObject)) ok = LoadBase(c, o, v);
    if (ok && (identity & OBJ_C_IdentityFlag_ExtendedObject)) ok = LoadExtended(c, o, v);
    if (ok) {
        // Both zone set flags share one key in the file, so it is read once even when both are
        // set.
        if (identity & (OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB)) {
            uint32_t key = LOA_ReadULong(c, 0);
            if (key && key != BIG_C_NoKey)
                g_refs.push_back({key, &OBJ_EnsureCollision(o)->pst_ZoneSet, COL_StoreZoneSet, COL_LoadZoneSet});
        }
        if (identity & OBJ_C_IdentityFlag_ColMap) {
            uint32_t key = LOA_ReadULong(c, 0);
            if (key && key != BIG_C_NoKey) {
                g_refs.push_back({key, &OBJ_EnsureCollision(o)->pst_CobMap, COL_StoreColMap, COL_LoadColMap});
                // Must come after LoadHeader, which overwrites the whole control word.
                o->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap; // it belongs in the broad phase
            }
        }
        // Version 1 files have the name block here at the end; later ones have it at the start of
        // the header.
        if (v < 2) SkipNameBlock(c);
    }
    if (!ok || c->b_Failed) {
        // A part that returned false has already logged its reason, so this covers reads that ran
        // out unnoticed.
        if (ok) RefuseObject("truncated");
        // The entries point into the object, so they go before it is removed.
        ClearRefs();
        OBJ_GameObject_Remove(o);
        return nullptr;
    }
    FlushRefs();
    return o;
}

// Useful only while an object file is being parsed: entries added outside a load are dropped when
// the next one starts.
void OBJ_QueueObjectRef(uint32_t key, OBJ_tdst_GameObject **field) {
    if (key) QueueObject(key, field);
}

void OBJ_QueueRef(uint32_t key, void **field, LOA_tdpfnp_Callback callback) {
    if (key) Queue(key, field, callback);
}

void *OBJ_ul_GameObjectCallback(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    return data ? OBJ_GameObject_Load(data, length) : nullptr;
}
