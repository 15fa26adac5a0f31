// The object effect modifier; see MDFeffect.h.
#include "engine/modifiers/MDFeffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/render/object_lights.h"
#include "engine/script_links.h"
#include "base/memory/address32.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/particle_emit.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/material.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Bit 0 of a slot's uc_Flags; the two bits above it hold the branch number that SlotBranch reads.
constexpr uint8_t kSlotActive = 0x1;
// Indexed by ul_MaskIndex: entry 0 accepts a node with any of the four low mask bits, each of the
// others accepts a single bit.
constexpr uint8_t kBranchMasks[5] = {0x0F, 0x04, 0x08, 0x01, 0x02};
// 0x10000 is kGenBurst, which state 3 of the dissolve sets, so a restart has to clear it.
constexpr uint32_t kGenClearAtStart = 0x10000 | 0x400000 | 0x800000;
constexpr uint32_t kGenFloor = 0x400, kGenDamping = 0x2000, kGenBurst = 0x10000, kGenNoEmission = 0x40000,
                   kGenSkeleton = 0x100000, kGenPlaced = ParticleGen_Flag_Scripted;
constexpr int kFloorParam = ParticleGen_FloorHeight, kValueParam = ParticleGen_ShapeSize1;
constexpr uint32_t kLayerAlphaRef = 0x10, kRequestPalette = 22;
constexpr uint32_t kVisualBurstBit = 0x08;
constexpr uint32_t kCarrierControl = 0x10000000;

using EffectRec = MDF_tdst_ObjectEffectData;
using Dissolve = MDF_tdst_EffectDissolve;

float Delta() { return TIM_gf_FrameDelta; }

// The field is nulled first, so a failed read, a zero key or BIG_C_NoKey all end as no object.
// Otherwise the queue gets the field's address.
void ResolveKey(LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject **field) {
    const uint32_t key = LOA_ReadULong(cursor, 0);
    *field = nullptr;
    if (!cursor->b_Failed && key != 0 && key != BIG_C_NoKey) OBJ_QueueObjectRef(key, field);
}

// A node's stored bytes for the version: start level, k start and end values,
// an unused byte, k next bytes, the mask byte (V >= 13), end level and leaf length (V >= 15).
uint32_t NodeBytes(uint32_t version) {
    // This has to agree with ReadNode byte for byte, because the node count is checked against the
    // data with it. Version 11 gives 4 + 24 + 1 + 3 = 32 bytes, version 15 gives 4 + 56 + 1 + 7 +
    // 1 + 8 = 77.
    const uint32_t k = version >= 14 ? 7 : 3;
    return 4 + 8 * k + 1 + k + (version >= 13 ? 1 : 0) + (version >= 15 ? 8 : 0);
}

void ReadNode(LOA_tdst_Cursor *cursor, uint32_t version, MDF_tdst_EffectNode *node) {
    const uint32_t k = version >= 14 ? 7 : 3;
    node->f_StartLevel = LOA_ReadFloat(cursor, 0);
    for (uint32_t b = 0; b < k; ++b) node->af_Start[b] = LOA_ReadFloat(cursor, 0);
    for (uint32_t b = 0; b < k; ++b) node->af_End[b] = LOA_ReadFloat(cursor, 0);
    LOA_ReadUChar(cursor, 0);
    // All entries are marked empty before the stored ones are read, so a node with three branches
    // does not seem to lead to node 0 through the others.
    std::memset(node->auc_Next, MDF_C_Effect_NoNode, sizeof node->auc_Next);
    for (uint32_t b = 0; b < k; ++b) node->auc_Next[b] = LOA_ReadUChar(cursor, 0);
    if (version >= 13) node->uc_Mask = LOA_ReadUChar(cursor, 0);
    if (version >= 15) {
        node->f_EndLevel = LOA_ReadFloat(cursor, 0);
        node->f_LeafLength = LOA_ReadFloat(cursor, 0);
    }
}

// The stream order is fixed and each version adds or drops fields, so the order of these reads
// must not change. Fields that a version lacks keep the zeros of the record's allocation. The
// flicker-off bit is running state, set in state 4, and is therefore masked out of the stored
// flags.
void LoadDissolve(Dissolve *d, LOA_tdst_Cursor *cursor, uint32_t version) {
    d->ul_Flags = LOA_ReadULong(cursor, 0) & ~MDF_C_Effect_FlickerOff;
    d->f_Duration = LOA_ReadFloat(cursor, 0);
    if (version >= 3) d->f_FadeOutDuration = LOA_ReadFloat(cursor, 0);
    // Versions 4 to 7 hold a float here that must be read past to reach the carrier keys.
    if (version >= 4 && version <= 7) LOA_ReadFloat(cursor, LOA_C_NotInStream);
    ResolveKey(cursor, &d->apst_Carrier[0]);
    if (version >= 5) ResolveKey(cursor, &d->apst_Carrier[1]);
    if (version >= 1) ResolveKey(cursor, &d->apst_Carrier[2]);
    if (version >= 6) {
        d->f_GlowRise = LOA_ReadFloat(cursor, 0);
        d->f_GlowHold = LOA_ReadFloat(cursor, 0);
        d->f_StoredValue = LOA_ReadFloat(cursor, 0);
    }
    if (version >= 7) {
        d->f_GlowWidth = LOA_ReadFloat(cursor, 0);
        d->ul_Tint = LOA_ReadULong(cursor, 0);
    }
    if (version >= 8) {
        d->f_FlickerSpeed = LOA_ReadFloat(cursor, 0);
        d->f_FlickerAmplitude = LOA_ReadFloat(cursor, 0);
        d->f_GlowScale = LOA_ReadFloat(cursor, 0);
        d->f_FadeTime = LOA_ReadFloat(cursor, 0);
        d->f_FadeInTime = LOA_ReadFloat(cursor, 0);
    }
    // Set before the early return below, since 0 would name a real sub-material while the users of
    // this field take a negative number as none.
    d->l_SubMaterial2 = -1;
    if (version < 10) return;
    d->l_SubMaterial1 = int32_t(LOA_ReadULong(cursor, 0));
    if (version >= 17) d->l_SubMaterial2 = int32_t(LOA_ReadULong(cursor, 0));
    if (version >= 11) d->ul_StartNode = LOA_ReadULong(cursor, 0);
    const uint32_t n = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return;
    // The count is checked before it sizes the allocation. On refusal the record keeps no nodes,
    // and no slot can start.
    if (!Fits(cursor, int64_t(n), NodeBytes(version))) {
        MDF_RefusePayload(cursor, "its node count runs past the data");
        return;
    }
    d->ul_NbNodes = n;
    d->dst_Nodes = n ? static_cast<MDF_tdst_EffectNode *>(Mem_AllocZeroed(n * uint32_t(sizeof(MDF_tdst_EffectNode))))
                     : nullptr;
    for (uint32_t i = 0; i < n; ++i) ReadNode(cursor, version, &d->dst_Nodes[i]);
    // The level offset is stored as an integer word and taken as a float of its value.
    if (version >= 12) d->f_LevelOffset = float(int32_t(LOA_ReadULong(cursor, 0)));
    if (version >= 16) ResolveKey(cursor, &d->pst_Target);
}

// --- Skeleton access -------------------------------------------------------

OBJ_tdst_GameObject *SkeletonOf(const MDF_tdst_Modifier *modifier) { return MDF_CurrentOwner(modifier); }

// A skeleton without a base or attachment matrices, or with a count that is not positive, has 0
// bones, which makes each node unusable.
uint32_t BoneCount(const OBJ_tdst_GameObject *skeleton) {
    const OBJ_tdst_AddMatrices *add = skeleton->pst_Base ? skeleton->pst_Base->pst_AddMatrices : nullptr;
    return add && add->l_Count > 0 ? uint32_t(add->l_Count) : 0;
}

MATH_tdst_Matrix Bone(OBJ_tdst_GameObject *skeleton, uint32_t n) {
    MATH_tdst_Matrix m;
    MDF_AttachmentMatrix(skeleton, n, &m);
    return m;
}

MATH_tdst_Vector BonePos(OBJ_tdst_GameObject *skeleton, uint32_t n) { return Bone(skeleton, n).T; }

// --- Slots -----------------------------------------------------------------

bool NodeUsable(const Dissolve *d, OBJ_tdst_GameObject *skeleton, uint32_t n) {
    // A node's number is also the number of its bone, so it must be in range for both the node
    // table and the skeleton.
    return n < d->ul_NbNodes && n < BoneCount(skeleton);
}

// Takes the first free slot and sets it off from node a along branch b, at the bone's position and
// with that branch's start value.
void StartSlot(Dissolve *d, OBJ_tdst_GameObject *skeleton, uint32_t a, uint32_t b) {
    if (!NodeUsable(d, skeleton, a)) return;
    MDF_tdst_EffectSlot *slot = nullptr;
    for (MDF_tdst_EffectSlot &s : d->ast_Slots)
        if (!(s.uc_Flags & kSlotActive)) {
            slot = &s;
            break;
        }
    if (!slot) return; // all 15 busy: nothing starts
    const MDF_tdst_EffectNode &node = d->dst_Nodes[a];
    const MATH_tdst_Matrix bone = Bone(skeleton, a);
    slot->st_Pos = bone.T;
    slot->f_Value = node.af_Start[b];
    slot->uc_Node = uint8_t(a);
    slot->uc_Next = node.auc_Next[b];
    // The branch is kept modulo 4 in bits 1 and 2: branch 2 gives 1 | (2 << 1) = 5.
    slot->uc_Flags = uint8_t(kSlotActive | ((b % 4) << 1));
    // The axis matters for a leaf, where there is no next bone to head for: mask bit 0x20 picks
    // row 1 of the bone, else 0x40 picks row 2, else row 0 is used.
    const int row = slot->uc_Next == MDF_C_Effect_NoNode ? (node.uc_Mask & 0x20 ? 1 : node.uc_Mask & 0x40 ? 2 : 0) : 0;
    slot->st_Axis = Matrix_GetRow(&bone, row);
}

uint32_t SlotBranch(const MDF_tdst_EffectSlot &s) { return (s.uc_Flags >> 1) & 3; }

// Moves a slot to where the level puts it on the node graph: first it walks past the nodes already
// overtaken, then it interpolates position and value within the current stretch. A slot that runs
// out of path is freed by zeroing its flags.
void AdvanceSlot(Dissolve *d, OBJ_tdst_GameObject *skeleton, MDF_tdst_EffectSlot &s, float level) {
    const uint8_t mask = kBranchMasks[std::min(d->ul_MaskIndex, 4u)];
    auto next = [&](uint32_t n) { return n != MDF_C_Effect_NoNode && NodeUsable(d, skeleton, n); };
    // The skeleton is looked up again on each Apply, so a node that was in range when the slot
    // started is checked again.
    if (!NodeUsable(d, skeleton, s.uc_Node)) {
        s.uc_Flags = 0;
        return;
    }
    // The level at which the slot leaves its node: the start level of the next node, or the node's
    // own end level when it is a leaf.
    float limit = next(s.uc_Next) ? d->dst_Nodes[s.uc_Next].f_StartLevel : d->dst_Nodes[s.uc_Node].f_EndLevel;
    // A loop and not a test, because a long frame can overtake several nodes. With nodes starting
    // at 0, 50 and 120, a level of 130 passes two of them in one call.
    while (level > limit) {
        if (!next(s.uc_Next)) {
            s.uc_Flags = 0;
            return;
        }
        const MDF_tdst_EffectNode &n = d->dst_Nodes[s.uc_Next];
        // This slot goes on along branch 0, so the other branches need slots of their own. One
        // placed later in the array is still advanced in the caller's current pass, one placed
        // earlier waits for the next frame.
        for (uint32_t i = 1; i < MDF_C_Effect_Branches; ++i)
            if (n.auc_Next[i] != MDF_C_Effect_NoNode && (n.uc_Mask & mask)) StartSlot(d, skeleton, s.uc_Next, i);
        s.uc_Node = s.uc_Next;
        // Writing the active bit alone also resets the branch to 0, which matches the auc_Next[0]
        // followed below.
        s.uc_Flags = kSlotActive;
        s.uc_Next = d->dst_Nodes[s.uc_Node].auc_Next[0];
        if (!next(s.uc_Next)) {
            limit = d->dst_Nodes[s.uc_Node].f_EndLevel;
        } else if (d->dst_Nodes[s.uc_Next].uc_Mask & mask) {
            limit = d->dst_Nodes[s.uc_Next].f_StartLevel;
        } else {
            // The mask index shuts off the next node, so the slot ends here and does not travel
            // towards it.
            s.uc_Flags = 0;
            return;
        }
    }
    const MDF_tdst_EffectNode &cur = d->dst_Nodes[s.uc_Node];
    const float span = limit - cur.f_StartLevel;
    // The fraction of the stretch covered: from start level 50 to limit 120, a level of 85 gives
    // 0.5. A stretch without length counts as 0 and avoids the division.
    const float t = span != 0.0f ? (level - cur.f_StartLevel) / span : 0.0f;
    const MATH_tdst_Vector from = BonePos(skeleton, s.uc_Node);
    if (next(s.uc_Next)) {
        const MATH_tdst_Vector to = BonePos(skeleton, s.uc_Next);
        MATH_tdst_Vector along;
        Vec3_Sub(&along, &to, &from);
        Vec3_AddScaled(&s.st_Pos, &from, &along, t);
    } else {
        // A leaf has no second bone, so the slot slides along the axis chosen at its start, up to
        // the leaf length at t = 1.
        Vec3_AddScaled(&s.st_Pos, &from, &s.st_Axis, t * cur.f_LeafLength);
    }
    const uint32_t b = SlotBranch(s);
    // With a start value of 2 and an end value of 6, t = 0.5 gives 4.
    s.f_Value = cur.af_Start[b] + t * (cur.af_End[b] - cur.af_Start[b]);
}

// The skeleton's world matrix, identity when its first attachment link is empty.
MATH_tdst_Matrix SkeletonWorld(OBJ_tdst_GameObject *skeleton) {
    // The entries are read as pointer links only under this identity flag; without it the
    // skeleton's own matrix is used.
    if ((skeleton->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) && BoneCount(skeleton)) {
        const auto &link = static_cast<const OBJ_tdst_AddMatrixRef *>(skeleton->pst_Base->pst_AddMatrices->p_Entries)[0];
        if (!link.ul_Matrix && !link.ul_Owner) return MATH_IdentityMatrix;
    }
    return *skeleton->pst_Matrices;
}

// The same three carriers serve the active slots in turn: each is moved to the slot, given the
// slot's value and made to emit at once. Afterwards a carrier stands at the last slot handled, so
// its matrix means nothing outside this loop.
void EmitFromSlots(Dissolve *d, OBJ_tdst_GameObject *skeleton) {
    const MATH_tdst_Matrix M = SkeletonWorld(skeleton);
    for (MDF_tdst_EffectSlot &s : d->ast_Slots) {
        if (!(s.uc_Flags & kSlotActive)) continue;
        const MATH_tdst_Matrix bone = Bone(skeleton, s.uc_Node);
        // The carrier's first axis is the bone's row 1, its second is minus row 0 and its third is
        // row 2: a quarter turn about row 2. The sign change keeps the frame from being mirrored.
        MATH_tdst_Vector i = Matrix_GetRow(&bone, 1), j = Matrix_GetRow(&bone, 0), k = Matrix_GetRow(&bone, 2);
        Vec3_Scale(&j, -1.0f);
        MATH_tdst_Matrix local = MATH_IdentityMatrix;
        MDF_SetRows(&local, &i, &j, &k);
        local.T = s.st_Pos;
        for (uint32_t c = 0; c < 3; ++c) {
            OBJ_tdst_GameObject *carrier = d->apst_Carrier[c];
            ParticleGenerator *g = carrier ? Particle_GetGenerator(carrier) : nullptr;
            if (!g) continue;
            // The slot position is in the skeleton's space, so local is taken to the world through
            // the skeleton's matrix.
            Matrix_Mul(carrier->pst_Matrices, &local, &M);
            g->af_Params[kValueParam] = s.f_Value;
            if (c < 2) {
                g->ul_Flags |= kGenNoEmission;
            } else {
                // The third carrier also takes its particles from the skeleton, unless NoPlacement
                // is set, in which case it gets the same flag as the first two.
                g->ul_Flags |= (d->ul_Flags & MDF_C_Effect_NoPlacement) ? kGenNoEmission : kGenNoEmission | kGenSkeleton;
                g->pst_EmitterObject = skeleton;
                MATH_tdst_Matrix invM, invBone, source;
                // Both inverses are chained to lead from the world to the skeleton's space and on
                // into the bone's. The frame must be set before the emit call below, as the next
                // slot replaces it.
                Matrix_Invert(&invM, &M);
                Matrix_Invert(&invBone, &bone);
                Matrix_Mul(&source, &invM, &invBone);
                ParticleGen_SetSkeletonFrame(&source, s.uc_Node);
            }
            if (ParticleState *state = Particle_GetState(carrier)) ParticleGen_Emit(carrier, g, state, Delta(), 0, 0);
        }
    }
}

// --- Materials and palettes -----------------------------------------------

MultiMaterial *MultiOf(OBJ_tdst_GameObject *owner) {
    // Null when the owner has no visual or its material is not a multi-material; the type test has
    // to come before the cast.
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    auto *m = visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
    return m && m->pst_Type && m->pst_Type->l_Type == GRO_C_TypeMultiMaterial ? reinterpret_cast<MultiMaterial *>(m)
                                                                                : nullptr;
}

Material *SubMaterial(MultiMaterial *multi, int32_t index) {
    // An index of -1, used for no sub-material, gives null here, so callers may pass it on
    // unchecked.
    if (!multi || index < 0 || index >= multi->l_NumberOfSubMaterials) return nullptr;
    GraphicObject *g = multi->dpst_SubMaterials[index];
    return g && g->pst_Type && g->pst_Type->l_Type == GRO_C_TypeMaterial ? reinterpret_cast<Material *>(g)
                                                                               : nullptr;
}

MaterialLayer *FirstLayer(MultiMaterial *multi, int32_t index) {
    Material *m = SubMaterial(multi, index);
    return m ? m->pst_FirstLayer : nullptr;
}

// Writes the alpha reference into the first layers of sub-materials 0 to sub-material 1 + 3 and sub-material 2.
void SetAlphaRefs(const Dissolve *d, MultiMaterial *multi, uint32_t value, uint32_t flags) {
    auto set = [&](int32_t index) {
        if (MaterialLayer *layer = FirstLayer(multi, index)) {
            // The top byte is replaced and the other three are kept, so value has to lie within 0
            // to 255.
            layer->ul_Anim = (layer->ul_Anim & 0x00FFFFFFu) | (value << MAT_C_Anim_AlphaRefShift);
            layer->ul_Flags |= flags;
        }
    };
    // With sub-material 1 at 2 this visits 0 to 5; numbers past the table give no layer and are
    // skipped.
    for (int32_t i = 0; i <= d->l_SubMaterial1 + 3; ++i) set(i);
    if (d->l_SubMaterial2 >= 0) set(d->l_SubMaterial2);
}

// Follows sub-material, first layer, texture and palette, and gives null at the first one missing
// or when the texture is not paletted.
TEX_tdst_Palette *PaletteOf(MultiMaterial *multi, int32_t index) {
    MaterialLayer *layer = FirstLayer(multi, index);
    TEX_tdst_Texture *t = layer && layer->w_Texture >= 0 ? TEX_List_GetTexture(layer->w_Texture) : nullptr;
    return t && (t->uw_Flags & TEX_C_Paletted) && t->w_Param1 >= 0 ? TEX_List_GetPalette(t->w_Param1) : nullptr;
}

// Keeps the palette's original colours so that FadePalette can compute each step from them.
// Computing from colours already faded would pile up the tint.
void SavePalette(Dissolve *d, MultiMaterial *multi, int32_t index, int which) {
    Material *m = SubMaterial(multi, index);
    MaterialLayer *layer = m ? m->pst_FirstLayer : nullptr;
    if (!layer || layer->w_Texture < 0) return;
    TEX_tdst_Texture *t = TEX_List_GetTexture(layer->w_Texture);
    if (!t || !(t->uw_Flags & TEX_C_Paletted)) return;
    // The fade writes into the palette in place, so a private material first gets its own clone of
    // the texture, leaving the shared texture's other users with their colours. A texture that is
    // already a clone is not cloned again.
    if ((m->ul_Flags & MAT_C_PrivateCopy) && !(t->uw_Flags & TEX_C_PaletteClone)) {
        const int16_t old = layer->w_Texture, copy = TEX_List_ClonePaletted(old);
        if (copy != old) {
            // Each layer of the multi-material that shows the old texture moves to the clone, so
            // that they fade together. One reference is given up and one taken for each layer
            // switched.
            for (int32_t i = 0; i < multi->l_NumberOfSubMaterials; ++i)
                for (MaterialLayer *l = FirstLayer(multi, i) ? SubMaterial(multi, i)->pst_FirstLayer : nullptr; l;
                     l = l->pst_Next)
                    if (l->w_Texture == old) {
                        TEX_List_Release(old);
                        TEX_List_IncRef(copy);
                        l->w_Texture = copy;
                    }
        }
    }
    // Looked up again because the layer may now name the clone, whose palette is the one to be
    // saved.
    TEX_tdst_Palette *p = PaletteOf(multi, index);
    if (!p || !p->p_Colors) return;
    const uint32_t bytes = TEX_List_PaletteDataSize(p);
    d->apul_Palette[which] = static_cast<uint32_t *>(Mem_AllocZeroed(bytes));
    std::memcpy(d->apul_Palette[which], p->p_Colors, bytes);
    d->aul_PaletteBytes[which] = bytes;
}

void FadePalette(const Dissolve *d, MultiMaterial *multi, int32_t index, int which, float a, bool threshold) {
    TEX_tdst_Palette *p = PaletteOf(multi, index);
    const uint32_t *saved = d->apul_Palette[which];
    if (!p || !p->p_Colors || !saved) return;
    // Bounded by the size saved earlier, at 4 bytes an entry, and by 256, so the loop does not
    // read past the saved copy.
    const uint32_t entries = std::min(256u, d->aul_PaletteBytes[which] / 4);
    const float c = d->f_GlowWidth;
    // An extended palette keeps its first 24 entries unchanged.
    for (uint32_t e = (p->uc_Flags & TEX_C_PaletteExtended) ? 24 : 0; e < entries; ++e) {
        const uint32_t S = saved[e];
        // The plain blend weight, the same for each entry: width 0.5 and level 0.5 give 0.75.
        float D = (c + 1.0f) * a;
        if (threshold) {
            // Here the weight depends on the entry's alpha, through a window of width c that
            // climbs as the level grows. With c = 0.5 and level 0.5 it spans 0.25 to 0.75: alpha
            // 0.25 and below is fully tinted, 0.5 is half tinted, and from 0.75 on the colour is
            // untouched. A width of 0 tints everything.
            const float v = c != 0.0f ? (float(S >> 24) / 255.0f - ((c + 1.0f) * a - c)) / c : 0.0f;
            D = v <= 0.0f ? 1.0f : 1.0f - std::min(v, 1.0f);
        }
        // The mean of the three colour bytes, from 0 to 1, as 765 is 3 x 255.
        const float b = float((S & 0xFF) + ((S >> 8) & 0xFF) + ((S >> 16) & 0xFF)) / 765.0f;
        // The tint is scaled by the entry's brightness on a steep curve: black stays black, while
        // b = 0.5 already gets about 0.94 of the tint.
        const uint32_t K = Color_Lerp(0, d->ul_Tint, 1.0f - std::pow(1.0f - b, 4.0f));
        // The alpha byte is put back from the saved entry, so the blend changes colour only.
        p->p_Colors[e] = (Color_Lerp(S, K, D) & 0x00FFFFFFu) | (S & 0xFF000000u);
    }
    // Changing the colours in memory is not enough; the driver is told which palette to take
    // again.
    if (DisplayData *display = GFX_gpst_CurrentDisplay; display && display->st_Driver.Request)
        display->st_Driver.Request(kRequestPalette, p->w_Index);
}

void FadePalettes(const Dissolve *d, MultiMaterial *multi, float level) {
    FadePalette(d, multi, d->l_SubMaterial1, 0, level, false);
    // The alpha threshold applies to the second sub-material alone; the first is tinted evenly.
    FadePalette(d, multi, d->l_SubMaterial2, 1, level, d->ul_Flags & MDF_C_Effect_AlphaThreshold);
}

// --- Dissolve --------------------------------------------------------------

float GroundHeight(OBJ_tdst_GameObject *owner) {
    // Climbs the hierarchy while the father is a valid object with the Anims identity flag, and
    // takes the height of the topmost one reached. The owner itself does not count, so without
    // such a father the result is 0.
    OBJ_tdst_GameObject *top = nullptr;
    for (OBJ_tdst_GameObject *o = owner; o;) {
        OBJ_tdst_GameObject *f = OBJ_GetHierarchyFather(o);
        if (!f || !OBJ_IsObjectAddress(f) || !(f->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) break;
        top = o = f;
    }
    return top && top->pst_Matrices ? top->pst_Matrices->T.z : 0.0f;
}

void StartDissolve(Dissolve *d, OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *skeleton, ParticleGenerator *g[3],
                   MDF_tdst_ShadowData *shadow) {
    d->ul_State = 2;
    // State 2 runs in the same call and adds the delta, so the first frame works with an elapsed
    // time of 0. The other counters started at minus the delta follow the same rule.
    d->f_Elapsed = -Delta();
    for (MDF_tdst_EffectSlot &s : d->ast_Slots) s = {};
    if (d->dst_Nodes && d->ul_StartNode < d->ul_NbNodes)
        for (uint32_t b = 0; b < MDF_C_Effect_Branches; ++b)
            if (d->dst_Nodes[d->ul_StartNode].auc_Next[b] != MDF_C_Effect_NoNode)
                StartSlot(d, skeleton, d->ul_StartNode, b);
    const float ground = GroundHeight(owner);
    for (int c = 0; c < 2; ++c)
        if (g[c]) {
            // Clears what the end of a former run left on the generator, the burst bit among them.
            g[c]->ul_Flags &= ~kGenClearAtStart;
            g[c]->af_Params[kFloorParam] = ground;
            if (d->ul_Flags & MDF_C_Effect_NoFloor) g[c]->ul_Flags &= ~kGenFloor;
        }
    if (g[2]) {
        g[2]->ul_Flags &= ~kGenClearAtStart;
        // Without placement the third carrier's particles get fixed speeds and an acceleration of
        // their own, and are freed from the skeleton and the damping.
        if (d->ul_Flags & MDF_C_Effect_NoPlacement) {
            g[2]->af_Params[ParticleGen_SpeedMin] = 0.5f;
            g[2]->af_Params[ParticleGen_SpeedMax] = 0.9f;
            g[2]->af_Params[ParticleGen_Acceleration] = 0.0f;
            g[2]->af_Params[ParticleGen_Acceleration + 1] = 0.0f;
            g[2]->af_Params[ParticleGen_Acceleration + 2] = -0.3f;
            g[2]->ul_Flags &= ~(kGenDamping | kGenSkeleton);
        }
    }
    // The level at the start is remembered because state 2 overwrites the shadow's colour each
    // frame and must scale from the first value.
    if (shadow) d->uc_ShadowLevel = uint8_t(shadow->ul_Colour & 0xFF);
}

// Needs a target, which the caller has checked. The target's own matrix is the reference unless
// MatrixSet has stored one with a non-zero type.
void PlaceCarrierC(Dissolve *d, ParticleGenerator *gc) {
    gc->uc_MotionMode = 1;
    gc->ul_Flags |= kGenPlaced;
    gc->pst_ReferenceObject = d->pst_Target;
    gc->st_ReferenceMatrix = d->st_Placement.lType == 0 && d->pst_Target->pst_Matrices ? *d->pst_Target->pst_Matrices
                                                                                         : d->st_Placement;
    gc->f_MotionA = gc->f_MotionB = 0.0f;
    if (ParticleState *state = Particle_GetState(d->apst_Carrier[2])) ParticleGen_DetachParticles(gc, state, 1);
    gc->ul_Flags &= ~kGenSkeleton;
}

// Runs states 1 to 4; gives the factor F for the flicker (-1 when the states left it alone).
float StepDissolve(Dissolve *d, OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *skeleton, MultiMaterial *multi,
                   ParticleGenerator *g[3], bool copy) {
    // Negative means that no state has set the factor. The states follow one another within a
    // single call, so a dissolve that completes goes through 2, 3 and 4 in the same frame.
    float F = -1.0f;
    MDF_tdst_ShadowData *shadow = nullptr;
    if (d->ul_State == 1 || d->ul_State == 2)
        if (MDF_tdst_Modifier *m = MDF_FindModifier(skeleton, MDF_C_TypeShadow, 1, 0))
            shadow = static_cast<MDF_tdst_ShadowData *>(m->p_Data);
    if (d->ul_State == 1) StartDissolve(d, owner, skeleton, g, shadow);
    if (d->ul_State == 2) {
        d->f_Elapsed += Delta();
        // A duration of 0 or less counts as complete on the first frame.
        const float p = d->f_Duration > 0.0f ? std::min(d->f_Elapsed / d->f_Duration, 1.0f) : 1.0f;
        if (shadow) {
            // One byte is faded and copied into all four: a start level of 200 at p = 0.25 gives
            // 150, or 0x96, and the colour 0x96969696.
            const uint32_t v = uint32_t(float(d->uc_ShadowLevel) * (1.0f - p)) & 0xFF;
            shadow->ul_Colour = v * 0x01010101u;
        }
        // The offset lets the slots run ahead of the alpha reference: with an offset of 51, raw
        // reaches 255 at p = 0.8. The slots get the capped level, and the placement test below
        // uses raw.
        const float raw = 255.0f * p + d->f_LevelOffset, level = std::min(raw, 255.0f);
        for (MDF_tdst_EffectSlot &s : d->ast_Slots)
            if (s.uc_Flags & kSlotActive) AdvanceSlot(d, skeleton, s, level);
        // Comes after the slots have advanced, so the particles leave from this frame's positions.
        EmitFromSlots(d, skeleton);
        SetAlphaRefs(d, multi, uint32_t(255.0f * p), kLayerAlphaRef);
        // The kGenPlaced test makes the placement happen once, although raw stays at 255 or above
        // in the frames that follow.
        if (raw >= 255.0f && !(d->ul_Flags & MDF_C_Effect_NoPlacement) && g[2] && !(g[2]->ul_Flags & kGenPlaced) &&
            d->pst_Target)
            PlaceCarrierC(d, g[2]);
        // The light fades over its own time, not over the dissolve's. One that is already out
        // stays out.
        F = d->f_Intensity != 0.0f && d->f_FadeTime > 0.0f ? std::max(1.0f - d->f_Elapsed / d->f_FadeTime, 0.0f)
                                                           : 0.0f;
        if (p >= 1.0f) d->ul_State = 3;
    }
    // A one-time step: the layers are switched off, the generators stop emitting and the first two
    // carriers let go of their emitter object.
    if (d->ul_State == 3) {
        SetAlphaRefs(d, multi, 255, kLayerAlphaRef | MAT_C_Layer_Inactive);
        for (int c = 0; c < 3; ++c)
            if (g[c]) {
                g[c]->ul_Flags |= kGenBurst | kGenNoEmission;
                if (c < 2) g[c]->pst_EmitterObject = nullptr;
            }
        d->ul_State = 4;
        d->f_FadeOutElapsed = -Delta();
        F = 0.0f;
    }
    if (d->ul_State == 4) {
        // From here StepFlicker holds the intensity at 0, until Reinit clears the bit.
        d->ul_Flags |= MDF_C_Effect_FlickerOff;
        d->f_FadeOutElapsed += Delta();
        // Without a duration the quotient is put past 1, so the fade-out ends in this same call.
        const float q = d->f_FadeOutDuration > 0.0f ? d->f_FadeOutElapsed / d->f_FadeOutDuration : 2.0f;
        if (g[2]) {
            g[2]->f_MotionA = q < 0.15f ? 25.0f * q : 2.5f;
            g[2]->f_MotionB = q < 0.15f ? 15.0f * q : 1.5f;
        }
        F = 0.0f;
        if (q > 1.0f) {
            d->ul_State = 0;
            if (g[2]) g[2]->ul_Flags &= ~kGenPlaced;
            // A copy has carriers of its own and may hide them; a loaded record's carriers are the
            // objects named in the data, so they are left alone.
            if (copy)
                for (OBJ_tdst_GameObject *carrier : d->apst_Carrier)
                    if (carrier) carrier->uc_MiscFlags |= OBJ_C_MiscFlag_NothingToDraw;
        }
    }
    // Placed after the states so that these motion values replace the ones state 4 has just
    // written.
    if ((d->ul_Flags & MDF_C_Effect_NoPlacement) && g[2] && (g[2]->ul_Flags & kGenPlaced)) {
        g[2]->f_MotionA = -2.0f;
        g[2]->f_MotionB = -0.2f;
    }
    return F;
}

// Runs the palette glow: state 2 rises, 3 holds, 4 falls back to 0, which is idle. The light
// factor passed in is replaced in each of them.
float StepGlow(Dissolve *d, MultiMaterial *multi, float F) {
    const float dt = Delta();
    if (d->ul_GlowState == 1) d->ul_GlowState = 2;
    if (d->ul_GlowState == 2) {
        d->f_GlowLevel += d->f_GlowRise > 0.0f ? dt / d->f_GlowRise : 1.0f;
        // Rise time times level is the time spent rising, so the light dims over f_GlowScale: a
        // rise of 2, a scale of 4 and level 0.5 give 1 - 0.25 = 0.75.
        F = d->f_GlowScale != 0.0f ? std::max(1.0f - d->f_GlowRise / d->f_GlowScale * d->f_GlowLevel, 0.0f) : 0.0f;
        if (d->f_GlowLevel >= 1.0f) {
            d->ul_GlowState = 3;
            d->f_GlowLevel = 1.0f;
            d->f_GlowHoldElapsed = -dt;
        }
        FadePalettes(d, multi, d->f_GlowLevel);
    } else if (d->ul_GlowState == 3) {
        d->f_GlowHoldElapsed += dt;
        F = 0.0f;
        if (d->f_GlowHold <= 0.0f || d->f_GlowHoldElapsed / d->f_GlowHold >= 1.0f) d->ul_GlowState = 4;
    } else if (d->ul_GlowState == 4) {
        // The fall takes as long as the rise, and it starts from the present level, so a glow cut
        // short does not jump to full first.
        d->f_GlowLevel -= d->f_GlowRise > 0.0f ? dt / d->f_GlowRise : 1.0f;
        if (d->f_GlowLevel < 0.0f) {
            d->f_GlowLevel = 0.0f;
            d->ul_GlowState = 0;
        }
        // The light returns as the tint leaves. For an evenly tinted palette, level 0 means a
        // weight of 0 and thus the saved colours again.
        F = 1.0f - d->f_GlowLevel;
        FadePalettes(d, multi, d->f_GlowLevel);
    }
    return F;
}

// States 1 and 2 fade the light out, 3 and 4 bring it back. State 2 does not end by itself: it
// holds the light at 0 until a fade-in is asked for.
float StepFade(Dissolve *d, float F) {
    const float dt = Delta();
    if (d->ul_FadeState == 1) d->ul_FadeState = 2, d->f_FadeElapsed = -dt;
    if (d->ul_FadeState == 2) {
        d->f_FadeElapsed += dt;
        F = d->f_FadeTime > 0.0f ? std::max(1.0f - d->f_FadeElapsed / d->f_FadeTime, 0.0f) : 0.0f;
    }
    if (d->ul_FadeState == 3) d->ul_FadeState = 4, d->f_FadeElapsed = -dt;
    if (d->ul_FadeState == 4) {
        d->f_FadeElapsed += dt;
        // Counts up from 0 on the first frame; a fade-in time of 0 or less restores the light at
        // once.
        F = d->f_FadeInTime > 0.0f ? d->f_FadeElapsed / d->f_FadeInTime : 1.0f;
        if (F >= 1.0f) F = 1.0f, d->ul_FadeState = 0;
    }
    return F;
}

void StepFlicker(Dissolve *d, float F) {
    if (d->ul_Flags & MDF_C_Effect_FlickerOff) {
        d->f_Intensity = 0.0f;
        return;
    }
    // The direction is 0 in a fresh record, which would stop the flicker time for good.
    if (d->f_FlickerDirection == 0.0f) d->f_FlickerDirection = 1.0f;
    d->f_FlickerTime += Delta() * d->f_FlickerSpeed * d->f_FlickerDirection;
    // The time swings back and forth between about 0 and 60, turning round after a step has
    // crossed either end, so the noise input stays bounded.
    if (d->f_FlickerTime <= 0.0f) d->f_FlickerDirection = 1.0f;
    if (d->f_FlickerTime >= 60.0f) d->f_FlickerDirection = -1.0f;
    const float n = MDF_Noise1D(d->f_FlickerTime + d->f_FlickerOffset);
    // Noise can only take light away. An amplitude of 0.5 and noise of -0.6 leave 0.7, and with F
    // = 0.5 the intensity is 0.35.
    d->f_Intensity = std::max(1.0f - std::fabs(d->f_FlickerAmplitude * n), 0.0f) * F;
}

// Runs one frame of the dissolve. The factor F goes through the dissolve, the glow and the fade in
// that order, a later one replacing an earlier one, and then the flicker. The materials come from
// the modifier's own object, the bones from the current owner, which may be another.
void ApplyDissolve(MDF_tdst_Modifier *modifier, EffectRec *data) {
    Dissolve *d = &data->st_Dissolve;
    OBJ_tdst_GameObject *owner = modifier->pst_GO, *skeleton = SkeletonOf(modifier);
    MultiMaterial *multi = MultiOf(owner);
    ParticleGenerator *g[3];
    for (int c = 0; c < 3; ++c) g[c] = d->apst_Carrier[c] ? Particle_GetGenerator(d->apst_Carrier[c]) : nullptr;
    float F = StepDissolve(d, owner, skeleton, multi, g, data->ul_CopyFlags & 1);
    if (F < 0.0f) F = 1.0f;
    // Must come before StepGlow, since FadePalette does nothing without the saved colours. Once
    // the first palette is saved this block is skipped.
    if (!d->apul_Palette[0]) {
        SavePalette(d, multi, d->l_SubMaterial1, 0);
        if (d->l_SubMaterial2 >= 0) SavePalette(d, multi, d->l_SubMaterial2, 1);
    }
    if (d->ul_GlowState) F = StepGlow(d, multi, F);
    if (d->ul_FadeState) F = StepFade(d, F);
    StepFlicker(d, F);
    if (!multi) return;
    for (int32_t i = 1; i < multi->l_NumberOfSubMaterials; ++i) {
        MaterialLayer *layer = FirstLayer(multi, i);
        if (!layer || !(layer->ul_Flags & MAT_C_Layer_RenderFlag100)) continue;
        layer->ul_Flags |= MAT_C_Layer_OwnAlpha;
        // The intensity goes into the top 5 bits and the lower 11 are kept: 0.5 gives 15, stored
        // as 0x7800.
        layer->uw_Params = uint16_t((layer->uw_Params & 0x07FF) | (uint32_t(d->f_Intensity * 31.0f) & 0x1F) << 11);
    }
}

// --- Burst and lit colour ----------------------------------------------------

void ApplyBurst(MDF_tdst_Modifier *modifier, MDF_tdst_EffectBurst *b) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    const float now = ENG_gst_ScriptLinks.pfnf_ScriptTime();
    if (b->ul_Trigger) {
        b->ul_Trigger = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            ParticleGenerator *g = b->apst_Generator[i] ? Particle_GetGenerator(b->apst_Generator[i]) : nullptr;
            if (!g) continue;
            MATH_tdst_Vector at;
            // The offset is added along the world axes; the owner's rotation does not turn it.
            Vec3_Add(&at, &owner->pst_Matrices->T, &b->ast_Offset[i]);
            ParticleGen_AddInstance(g, b->apst_Generator[i], &at, nullptr, nullptr, nullptr, nullptr);
        }
        b->f_BurstTime = now;
    }
    // A burst time of 0 stands for none pending. A burst at time 10 with a delay of 2 clears the
    // visual's bit once the time is past 12; Reinit sets that bit again.
    if (b->f_BurstTime > 0.0f && now - b->f_BurstTime > b->f_Delay) {
        if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner)) visual->ul_VisualFlags &= ~kVisualBurstBit;
        b->f_BurstTime = 0.0f;
    }
}

// Multiplies two colours byte by byte. The division is by 256, so 255 times 255 gives 254 and the
// result is never brighter than either input.
uint32_t ChannelProduct(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) / 256) << shift;
    return out;
}

// Lights one material by hand: the light at the owner's position is multiplied by the stored base
// colour and written as the material's diffuse colour.
void ApplyLit(MDF_tdst_Modifier *modifier, MDF_tdst_EffectLit *lit) {
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    if (!visual || !owner->pst_Matrices) return;
    // The ground object's visual, when the ground search found one, gives the
    // mask as it does for the object lighting; otherwise the stored mask stays.
    OBJ_tdst_GameObject *groundObject = nullptr;
    const uint32_t ground = Light_ObjectColor(owner, &visual->st_RefBlock, visual->pst_RefObject,
                                              visual->ul_VisualFlags, nullptr, &groundObject);
    if (const OBJ_tdst_Visual *groundVisual = groundObject ? OBJ_pst_GetVisual(groundObject) : nullptr)
        lit->uc_LightMask = groundVisual->uc_LightExclusionMask;
    const uint32_t colour = Light_ColorAt(&owner->pst_Matrices->T, nullptr, ground, 0, lit->uc_LightMask);
    auto *m = static_cast<GraphicObject *>(visual->pst_Material);
    Material *target = nullptr;
    if (m && m->pst_Type && m->pst_Type->l_Type == GRO_C_TypeMaterial)
        target = reinterpret_cast<Material *>(m);
    else if (m && m->pst_Type && m->pst_Type->l_Type == GRO_C_TypeMultiMaterial)
        target = SubMaterial(reinterpret_cast<MultiMaterial *>(m), int32_t(lit->ul_SubMaterial));
    // Computed from the base colour and not from the present diffuse, so repeated frames do not
    // darken the material step by step.
    if (target) target->ul_Diffuse = ChannelProduct(colour, lit->ul_BaseColour);
}

// --- Copies ------------------------------------------------------------------

void InstantiateCarriers(Dissolve *d) {
    // The world is remembered because RemoveCarriers has to detach the copies from the one they
    // were put in, which need not be the current one by then.
    d->pst_CarrierWorld = WOR_gpst_CurrentWorld;
    for (OBJ_tdst_GameObject *&carrier : d->apst_Carrier) {
        if (!carrier) continue;
        OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(d->pst_CarrierWorld, carrier, d->pst_CarrierWorld != nullptr, 0, nullptr);
        // Stored before the null test: if the duplication fails the carrier becomes null, and the
        // copy does not fall back on the source's carrier.
        carrier = copy;
        if (!copy) continue;
        copy->ul_ControlFlags |= kCarrierControl;
        OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(copy);
        auto *g = visual ? static_cast<GraphicObject *>(visual->pst_GraphicObject) : nullptr;
        if (!g || !g->pst_Type || g->pst_Type->l_Type != GRO_C_TypeParticleGenerator) continue;
        // The dissolve writes flags and parameters into its generators, so each copy needs its
        // own. The new one is referenced and the old one released before the visual is switched
        // over.
        GraphicObject *own = ParticleGen_Duplicate(g);
        GRO_AddRef(own);
        GRO_Release(g);
        visual->pst_GraphicObject = own;
    }
}

// True while the world's table still lists the object: a world reset or close
// may have removed the carriers first, and then only their addresses are left.
bool Listed(WOR_tdst_World *world, const OBJ_tdst_GameObject *object) {
    PtrTable *table = &world->st_AllWorldObjects;
    // Compares the address as a word and does not read through the pointer, which may lead to an
    // object already gone.
    const uint32_t word = Mem_PtrToWord(object);
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p)
        if (!PtrTable_IsFree(p->ul_Key) && p->ul_Key == word) return true;
    return false;
}

void RemoveCarriers(Dissolve *d) {
    for (OBJ_tdst_GameObject *carrier : d->apst_Carrier) {
        if (!carrier) continue;
        if (d->pst_CarrierWorld) {
            // A carrier no longer in the table has been removed by others; touching it again would
            // use freed memory.
            if (!Listed(d->pst_CarrierWorld, carrier)) continue;
            WOR_DetachObject(d->pst_CarrierWorld, carrier);
        }
        OBJ_GameObject_Remove(carrier);
    }
}

EffectRec *EffectOf(MDF_tdst_Modifier *modifier) { return static_cast<EffectRec *>(modifier->p_Data); }

} // namespace

// A copy starts as a plain memory copy, then drops or replaces what it must not share. The node
// array stays shared with the source, which therefore has to outlive its copies.
void MDF_ObjectEffect_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = static_cast<EffectRec *>(Mem_AllocZeroed(sizeof(EffectRec)));
    modifier->p_Data = data;
    modifier->pst_GO = owner;
    if (!source) return;
    std::memcpy(data, source, sizeof *data);
    data->ul_CopyFlags |= 1;
    if (data->ul_Kind == 1) data->st_Burst.ul_Trigger = 0, data->st_Burst.f_BurstTime = 0.0f;
    if (data->ul_Kind != 0) return;
    Dissolve *d = &data->st_Dissolve;
    // These buffers belong to the source; left in place, both records would free them. The copy
    // saves its own in its first Apply.
    d->apul_Palette[0] = d->apul_Palette[1] = nullptr;
    d->aul_PaletteBytes[0] = d->aul_PaletteBytes[1] = 0;
    InstantiateCarriers(d);
}

void MDF_ObjectEffect_Destroy(MDF_tdst_Modifier *modifier) {
    EffectRec *data = EffectOf(modifier);
    if (!data) return;
    if (data->ul_Kind == 0) {
        Dissolve *d = &data->st_Dissolve;
        // Ownership is split by the copy bit: a loaded record frees the nodes it allocated, a copy
        // removes the carriers it duplicated. The saved palettes belong to either kind.
        if (!(data->ul_CopyFlags & 1)) Mem_Free(d->dst_Nodes);
        else RemoveCarriers(d);
        for (uint32_t *p : d->apul_Palette) Mem_Free(p);
    }
    Mem_Free(data);
    modifier->p_Data = nullptr;
}

uint32_t MDF_ObjectEffect_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    EffectRec *data = EffectOf(modifier);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    data->ul_Id = LOA_ReadULong(cursor, 0);
    data->ul_Kind = LOA_ReadULong(cursor, 0);
    // Checked before the switch, so that a failed read does not choose a layout.
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    switch (data->ul_Kind) {
    case 0: LoadDissolve(&data->st_Dissolve, cursor, version); break;
    case 1: {
        MDF_tdst_EffectBurst *b = &data->st_Burst;
        for (uint32_t i = 0; i < 3; ++i) ResolveKey(cursor, &b->apst_Generator[i]);
        b->f_Delay = LOA_ReadFloat(cursor, 0);
        // Versions before 9 store no offsets; these stay at zero and the burst appears at the
        // owner's own position.
        if (version >= 9)
            for (uint32_t i = 0; i < 3; ++i) LOA_ReadVector(cursor, &b->ast_Offset[i], 0);
        if (version >= 10) {
            ResolveKey(cursor, &b->apst_Generator[3]);
            LOA_ReadVector(cursor, &b->ast_Offset[3], 0);
        }
        break;
    }
    case 2:
        LOA_ReadVector(cursor, &data->st_Marker.st_Vector, 0);
        data->st_Marker.f_Value = LOA_ReadFloat(cursor, 0);
        break;
    case 3:
        data->st_Lit.ul_BaseColour = LOA_ReadULong(cursor, 0);
        data->st_Lit.ul_SubMaterial = LOA_ReadULong(cursor, 0);
        break;
    default: break;
    }
    return MDF_Consumed(cursor, start);
}

void MDF_ObjectEffect_Apply(MDF_tdst_Modifier *modifier, void *) {
    EffectRec *data = EffectOf(modifier);
    switch (data->ul_Kind) {
    case 0:
        // The disabled flag holds back the dissolve alone; the burst and the lit colour run
        // regardless.
        if (!(modifier->ul_Flags & MDF_C_Flag_OwnerDisabled)) ApplyDissolve(modifier, data);
        break;
    case 1: ApplyBurst(modifier, &data->st_Burst); break;
    case 3: ApplyLit(modifier, &data->st_Lit); break;
    default: break;
    }
}

void MDF_ObjectEffect_Reinit(MDF_tdst_Modifier *modifier) {
    EffectRec *data = EffectOf(modifier);
    if (data->ul_Kind == 0) data->st_Dissolve.ul_Flags &= ~MDF_C_Effect_FlickerOff;
    if (data->ul_Kind == 1)
        if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(modifier->pst_GO)) visual->ul_VisualFlags |= kVisualBurstBit;
}

// Gives the effect with this id, or else the last effect in the chain, so the result can carry
// another id. Null means that the object has no effect at all.
MDF_tdst_ObjectEffectData *MDF_ObjectEffect_Find(OBJ_tdst_GameObject *object, uint32_t id) {
    MDF_tdst_Modifier *last = nullptr;
    for (MDF_tdst_Modifier *m = object ? MDF_GetChain(object) : nullptr; m; m = m->pst_Next) {
        if (m->pst_Type->ul_Id != MDF_C_TypeObjectEffect || !m->p_Data) continue;
        if (EffectOf(m)->ul_Id == id) return EffectOf(m);
        last = m;
    }
    return last ? EffectOf(last) : nullptr;
}

namespace {

// Kind-0 parameters by number; null for the numbers without a field.
float *Param(Dissolve *d, int32_t number) {
    // Scripts and data refer to these numbers, so they must keep their meaning. Number 5 has no
    // field, and 12 is the progress that ParamGet works out.
    switch (number) {
    case 0: return &d->f_Duration;
    case 1: return &d->f_FadeOutDuration;
    case 2: return &d->f_GlowRise;
    case 3: return &d->f_GlowHold;
    case 4: return &d->f_StoredValue;
    case 6: return &d->f_FadeTime;
    case 7: return &d->f_FlickerSpeed;
    case 8: return &d->f_FlickerAmplitude;
    case 9: return &d->f_FlickerOffset;
    case 10: return &d->f_FadeInTime;
    case 11: return &d->f_GlowScale;
    default: return nullptr;
    }
}

} // namespace

void MDF_ObjectEffect_ParamSet(MDF_tdst_ObjectEffectData *data, int32_t number, float value) {
    if (!data || data->ul_Kind != 0) return;
    if (float *f = Param(&data->st_Dissolve, number)) *f = value;
}

float MDF_ObjectEffect_ParamGet(const MDF_tdst_ObjectEffectData *data, int32_t number) {
    if (!data || data->ul_Kind != 0) return 0.0f;
    auto *d = const_cast<Dissolve *>(&data->st_Dissolve);
    // The dissolve's progress, which can be read but not set: 3 elapsed of 4 gives 0.75, and
    // without a duration it is 0.
    if (number == 12) return d->f_Duration > 0.0f ? std::min(d->f_Elapsed / d->f_Duration, 1.0f) : 0.0f;
    const float *f = Param(d, number);
    return f ? *f : 0.0f;
}

void MDF_ObjectEffect_FlagSet(MDF_tdst_ObjectEffectData *data, int32_t flag, int on) {
    static constexpr uint32_t kBits[3] = {MDF_C_Effect_AlphaThreshold, MDF_C_Effect_NoFloor, MDF_C_Effect_NoPlacement};
    if (!data || data->ul_Kind != 0 || flag < 0 || flag > 2) return;
    uint32_t &flags = data->st_Dissolve.ul_Flags;
    // The flag number picks a bit from the table above, and the other flags are kept.
    flags = on ? flags | kBits[flag] : flags & ~kBits[flag];
}

// Only marks what is to start; the work begins in the next Apply. A burst ignores the action
// number, and an unknown action changes nothing.
void MDF_ObjectEffect_Start(MDF_tdst_ObjectEffectData *data, int32_t action) {
    if (!data) return;
    if (data->ul_Kind == 1) {
        data->st_Burst.ul_Trigger = 1;
        return;
    }
    if (data->ul_Kind != 0) return;
    Dissolve *d = &data->st_Dissolve;
    switch (action) {
    case 0: d->ul_State = 1; break;
    case 1: d->ul_GlowState = 1; break;
    case 2: d->ul_FadeState = 1; break;
    case 3: d->ul_FadeState = 3; break;
    // Goes straight to the falling state, cutting short a rise or a hold.
    case 4: d->ul_GlowState = 4; break;
    default: break;
    }
}

void MDF_ObjectEffect_ObjectSet(MDF_tdst_ObjectEffectData *data, OBJ_tdst_GameObject *target) {
    if (data && data->ul_Kind == 0) data->st_Dissolve.pst_Target = target;
}

void MDF_ObjectEffect_MaskSet(MDF_tdst_ObjectEffectData *data, int32_t index) {
    // The index chooses an entry of kBranchMasks; a number outside 0 to 4 leaves the former choice
    // in place.
    if (data && data->ul_Kind == 0 && index >= 0 && index <= 4) data->st_Dissolve.ul_MaskIndex = uint32_t(index);
}

void MDF_ObjectEffect_MatrixSet(MDF_tdst_ObjectEffectData *data, const MATH_tdst_Matrix *matrix) {
    // Stored by value, so the caller's matrix may go away afterwards. PlaceCarrierC prefers it to
    // the target's matrix when its type is not 0.
    if (data && data->ul_Kind == 0 && matrix) data->st_Dissolve.st_Placement = *matrix;
}
