/*
 * Looks up, flashes, draws and frees the objects in the slots of a type-24 effect. The slot
 * functions go through Slot, which selects the effect by key and so changes Effect_gpst_Current as
 * a side effect. A render first moves the flash level of each object on and then draws the ones
 * flagged as drawn, which for object animators means writing the fade into the game object's
 * material and drawing it with a shifted copy of its matrix. A slot owns its object from the
 * attach call until it is replaced or the effect is destroyed.
 */
#include "graphics/effects/effect_element.h"

#include <algorithm>
#include <new>

#include "base/clock.h"
#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

constexpr float kFlashRise = 0.5f; // seconds up, and as many down

// The source and its rate belong together: while the source is null the rate here is ignored and
// both come from the processor clock.
uint64_t (*g_tickSource)() = nullptr;
uint64_t g_ticksPerSecond = 0;

uint64_t ReadTicks() { return g_tickSource ? g_tickSource() : zyl::Clock::ReadTicks(); }
uint64_t TicksPerSecond() {
    return g_tickSource ? g_ticksPerSecond : zyl::Clock::GetInstance()->m_ulTicksPerSecond;
}

// The slot object of a type-24 effect, or null (another type, a slot outside
// 0-63, an absent effect or an empty slot).
EffectAnimator **Slot(SpecialEffect **list, uint32_t key, int slot) {
    if (slot < 0 || slot >= ElementEffect_C_Slots) return nullptr;
    // The selection leaves its result in Effect_gpst_Current, which is null-checked below because
    // the key may match nothing.
    Effect_SelectByKey(list, key);
    SpecialEffect *effect = Effect_gpst_Current;
    if (!effect || effect->c_Type != 24 || !effect->p_Data) return nullptr;
    return &static_cast<ElementEffect *>(effect->p_Data)->apst_Slots[slot];
}

EffectAnimator *Object(SpecialEffect **list, uint32_t key, int slot) {
    EffectAnimator **place = Slot(list, key, slot);
    return place ? *place : nullptr;
}

// Fades one single material: every layer takes the group alpha; the last
// layer (every layer with the animator's flag 0x100) also the animator's own.
void FadeMaterial(ObjectAnimator *animator, const ElementEffect *data, Material *material) {
    for (MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next) {
        float a = data->f_Alpha;
        if (!layer->pst_Next || (animator->ul_Flags & EffectAnimator_C_AllLayers)) {
            animator->ApplyToLayer(layer);
            a *= animator->GetLayerFactor();
        }
        // The alpha is 5 bits wide and sits in the top of the word; the lower 11 bits are kept.
        // With a = 0.5, 15.5 truncates to 15 and is stored as 0x7800. The mask wraps and does not
        // clamp, so a has to stay within 0 to 1.
        const int alpha = int(a * 31.0f) & 31;
        layer->uw_Params = uint16_t((layer->uw_Params & 0x07FF) | (alpha << 11));
    }
}

bool IsType(const GraphicObject *object, int type) {
    return object && object->pst_Type && object->pst_Type->l_Type == type;
}

} // namespace

// A timer already running keeps the start it read from the previous source, so the source has to
// be changed before a flash is started.
void EffectAnimator_SetTickSource(uint64_t (*source)(), uint64_t ticksPerSecond) {
    g_tickSource = source;
    g_ticksPerSecond = ticksPerSecond;
}

// Inherited by the derived classes; size is that of the class being made, so one operator serves
// them all.
void *EffectAnimator::operator new(size_t size) {
    return Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(size));
}

void EffectAnimator::operator delete(void *block) { Mem_Free(block); }

// A new object shows no flash: its timer is stopped, its level is 0 and both overlay materials are
// unset until Effect_SetAnimatorParams names them.
EffectAnimator::EffectAnimator(uint32_t flags)
    : ul_Flags(flags), f_Value(0.0f), f_Value2(0.0f), uc_FlashColor(255), uc_FlashLevel(0),
      uc_FlashMaterial(EffectAnimator_C_None), uc_HighlightMaterial(EffectAnimator_C_None), st_FlashTimer{0, false} {}

ObjectAnimator::ObjectAnimator(uint32_t flags, OBJ_tdst_GameObject *object) : EffectAnimator(flags), pst_Object(object) {}

void ObjectAnimator::Draw(ElementEffect *data) { ObjectAnimator_Draw(this, data); }

ObjectAnimatorScroll::ObjectAnimatorScroll(uint32_t flags, OBJ_tdst_GameObject *object, float from, float to)
    : ObjectAnimator(flags, object), f_From(from), f_To(to) {}

void ObjectAnimatorScroll::ApplyToLayer(MaterialLayer *layer) {
    // The layer's U scroll flag goes off so that the offset set here decides the position. It runs
    // linearly with f_Value: from 0.2 to 0.8, a value of 0.5 gives 0.5. Values outside 0 to 1
    // extrapolate.
    layer->ul_Flags &= ~MAT_C_Layer_UScroll;
    MaterialLayer_SetOffset(&layer->ul_UWord, f_From + (f_To - f_From) * f_Value);
}

void *ElementEffect_Create() { return Effect_NewRecord<ElementEffect>(); }

int ElementEffect_Render(SpecialEffect *effect) {
    auto *data = static_cast<ElementEffect *>(effect->p_Data);
    // Flashes advance in a pass of their own, for hidden objects too, so a flash started on an
    // undrawn object still runs out.
    for (EffectAnimator *object : data->apst_Slots)
        if (object) EffectAnimator_UpdateFlash(object);
    for (EffectAnimator *object : data->apst_Slots)
        if (object && (object->ul_Flags & EffectAnimator_C_Drawn)) object->Draw(data);
    return 1;
}

// Frees the slot objects but not the record itself. The slots are nulled, so a second call finds
// nothing to delete.
void ElementEffect_Destroy(void *data) {
    for (EffectAnimator *&object : static_cast<ElementEffect *>(data)->apst_Slots) {
        delete object;
        object = nullptr;
    }
}

void EffectAnimator_UpdateFlash(EffectAnimator *object) {
    EffectFlashTimer &timer = object->st_FlashTimer;
    if (timer.b_Running) {
        // The step follows the frame delta while the end of the rise follows the tick clock. At
        // 0.02 s per frame the step is int(10.2 + 0.5) = 10, so 25 frames bring the level from 0
        // to 250.
        const int inc = int(Effect_FrameDelta() * 255.0f / kFlashRise + 0.5f) & 0xFF;
        const double elapsed = double(ReadTicks() - timer.ul_Start) / double(TicksPerSecond());
        if (elapsed < kFlashRise) {
            object->uc_FlashLevel = uint8_t(std::min(object->uc_FlashLevel + inc, 255));
            return;
        }
        // Past the half second the level falls by the same step. Once a step would reach 0 or
        // less, the timer stops and the code falls through to the reset.
        if (inc < object->uc_FlashLevel) {
            object->uc_FlashLevel = uint8_t(object->uc_FlashLevel - inc);
            return;
        }
        timer.b_Running = false;
    }
    // Also reached on each update with a stopped timer. Highlight and glint flags therefore
    // survive only while a flash runs: a caller that sets them must also restart the timer before
    // the next render.
    object->uc_FlashLevel = 0;
    object->ul_Flags &= ~(EffectAnimator_C_Highlight | EffectAnimator_C_Glint);
}

uint32_t EffectAnimator_OverlayColor(const EffectAnimator *, const ElementEffect *data, int a, int c) {
    const int g = data->f_Alpha <= 0.0f ? 0 : data->f_Alpha >= 1.0f ? 255 : int(data->f_Alpha * 255.0f);
    // A factor of 255 is treated as 256, so full level and brightness give back g exactly instead
    // of losing one to the division. With g = 255, a = 128 and c = 128, d is 32640 and the alpha
    // is 63.
    const uint32_t d = a == 255 ? uint32_t(g) * 256 : uint32_t(g * a);
    const uint32_t alpha = c == 255 ? d / 256 : d * uint32_t(c) / 65536;
    return alpha << 24;
}

void ObjectAnimator_Draw(ObjectAnimator *object, ElementEffect *data) {
    const GFX_tdst_EngineLinks &links = GFX_gst_EngineLinks;
    OBJ_tdst_GameObject *target = object->pst_Object;
    OBJ_tdst_Visual *visual = target ? links.pfnpst_ObjectVisual(target) : nullptr;
    // Without a material there is nothing to fade, and the object is not drawn at all.
    if (!visual || !visual->pst_Material) return;
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    const MATH_tdst_Matrix *current = links.pfnpst_ObjectMatrix(target, -1);
    if (!IsType(graphic, GRO_C_TypeGeometry) || !current) return;

    MATH_tdst_Vector p = data->st_Position;
    // The effect's state bit 0x100 puts the animators' position in screen units.
    const uint16_t state = Effect_gpst_Current ? Effect_gpst_Current->uw_State : 0;
    // Only in this mode do the projection, the sideways shift and the depth factor apply;
    // otherwise the effect's position is used as a world offset directly. The state is read from
    // the current effect, so the one being rendered must be selected.
    if (state & Effect_State_OwnerRelative) {
        const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
        const float sx = camera.f_ProjX, sy = camera.f_ProjY;
        // The centre is cut to whole pixels before it is added: x = 0.25 with a projection of 400
        // and a centre of 320.5 gives 100 + 320 = 420.
        MATH_tdst_Vector screen{data->st_Position.x * sx + float(int(camera.f_CenterX)),
                                data->st_Position.y * sy + float(int(camera.f_CenterY)), data->st_Position.z};
        // f_Value2 has two meanings: an angle when the rotate flag is set, otherwise a shift in x,
        // which takes effect only in screen mode.
        if (object->f_Value2 != 0.0f && !(object->ul_Flags & EffectAnimator_C_Rotate)) screen.x += object->f_Value2 * sx;
        static constexpr float kDepth[4] = {1.0f, 1.4142135f, 2.0f, 4.0f};
        // The two mask bits form an index from 0 to 3, so the table lookup stays in range: 0x2000
        // gives 2 and doubles the depth.
        screen.z *= kDepth[(object->ul_Flags & EffectAnimator_C_DepthMask) >> 12];
        Camera_ScreenToWorld(&camera, &p, &screen);
    }
    // The shift and turn go into a copy, so the object's own matrix stays as it is.
    MATH_tdst_Matrix matrix = *current;
    matrix.T.x += p.x;
    matrix.T.y = p.y; // set, not added, as the placement has always done
    matrix.T.z += p.z;
    if (object->f_Value2 != 0.0f && (object->ul_Flags & EffectAnimator_C_Rotate)) Matrix_RotateY(&matrix, object->f_Value2);

    // The fade is written into the object's material and stays there.
    auto *material = static_cast<GraphicObject *>(visual->pst_Material);
    if (IsType(material, GRO_C_TypeMaterial)) {
        FadeMaterial(object, data, reinterpret_cast<Material *>(material));
    } else if (IsType(material, GRO_C_TypeMultiMaterial)) {
        const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
        const auto *geometry = reinterpret_cast<const Geometry *>(graphic);
        // Only sub-materials used by an element of this geometry are faded. The count test in the
        // loop condition also keeps the modulo below from dividing by zero; with 4 sub-materials,
        // id 5 picks number 1.
        for (int e = 0; e < geometry->l_NbElements && multi->l_NumberOfSubMaterials > 0; ++e) {
            GraphicObject *sub =
                multi->dpst_SubMaterials[geometry->dst_Element[e].l_MaterialId % multi->l_NumberOfSubMaterials];
            if (IsType(sub, GRO_C_TypeMaterial)) FadeMaterial(object, data, reinterpret_cast<Material *>(sub));
        }
    }
    links.pfnv_DrawObjectWithMatrix(target, &matrix);
}

// Slot access ---------------------------------------------------------------------

uint32_t Effect_GetAnimatorFlags(SpecialEffect **list, uint32_t key, int slot) {
    const EffectAnimator *object = Object(list, key, slot);
    return object ? object->ul_Flags : 0;
}

void Effect_SetAnimatorFlags(SpecialEffect **list, uint32_t key, int slot, uint32_t set, uint32_t clear) {
    // Set wins over clear: flags 0x11 with set 0x100 and clear 0x10 become 0x101.
    if (EffectAnimator *object = Object(list, key, slot)) object->ul_Flags = set | (object->ul_Flags & ~clear);
}

float Effect_GetAnimatorValue(SpecialEffect **list, uint32_t key, int slot) {
    const EffectAnimator *object = Object(list, key, slot);
    return object ? object->f_Value : 0.0f;
}

void Effect_SetAnimatorValue(SpecialEffect **list, uint32_t key, int slot, float value) {
    if (EffectAnimator *object = Object(list, key, slot)) object->f_Value = value;
}

float Effect_GetAnimatorValue2(SpecialEffect **list, uint32_t key, int slot) {
    const EffectAnimator *object = Object(list, key, slot);
    return object ? object->f_Value2 : 0.0f;
}

void Effect_SetAnimatorValue2(SpecialEffect **list, uint32_t key, int slot, float value) {
    if (EffectAnimator *object = Object(list, key, slot)) object->f_Value2 = value;
}

void Effect_SetAnimatorParams(SpecialEffect **list, uint32_t key, int slot, int highlight, int colour, int flash) {
    EffectAnimator *object = Object(list, key, slot);
    if (!object) return;
    // Both material numbers are cut to a byte, so -1 becomes 255, which stands for no
    // sub-material. The colour is clamped instead.
    object->uc_HighlightMaterial = uint8_t(highlight);
    object->uc_FlashColor = uint8_t(std::clamp(colour, 0, 255));
    object->uc_FlashMaterial = uint8_t(flash);
}

void Effect_RestartAnimator(SpecialEffect **list, uint32_t key, int slot) {
    // The flash level is left alone, so a restart during a flash climbs on from the level already
    // reached.
    if (EffectAnimator *object = Object(list, key, slot)) object->st_FlashTimer = {ReadTicks(), true};
}

// Goes to the virtual getter: elements answer their level, while object animators keep the base
// version and answer 0.
float Effect_AnimatorCall0(SpecialEffect **list, uint32_t key, int slot) {
    EffectAnimator *object = Object(list, key, slot);
    return object ? object->GetLevel() : 0.0f;
}

void Effect_AnimatorCall1(SpecialEffect **list, uint32_t key, int slot, float value) {
    if (EffectAnimator *object = Object(list, key, slot)) object->SetLevel(value);
}

void Effect_AnimatorCall4(SpecialEffect **list, uint32_t key, int slot, float a, float b, float c, float d) {
    if (EffectAnimator *object = Object(list, key, slot)) object->SetUVWindow(a, b, c, d);
}

void Effect_AnimatorCall6(SpecialEffect **list, uint32_t key, int slot, float x, float y, float w, float h, int body,
                          int fill) {
    // Object animators inherit the empty base version, so the call changes nothing for them.
    if (EffectAnimator *object = Object(list, key, slot)) object->SetRect(x, y, w, h, body, fill);
}

// Takes ownership of object in either outcome, so the caller must not delete it. A null object
// just empties the slot. The object must not be the one already in the slot, since the old entry
// is deleted first.
void Effect_SetAnimator(SpecialEffect **list, uint32_t key, int slot, EffectAnimator *object) {
    EffectAnimator **place = Slot(list, key, slot);
    if (!place) {
        delete object;
        return;
    }
    delete *place;
    *place = object;
}

// The animator is made before the slot is checked, and Effect_SetAnimator deletes it if there is
// no such slot. The game object is only pointed to, never freed, and has to stay valid while the
// animator is drawn.
void Effect_AttachAnimatorA(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags) {
    Effect_SetAnimator(list, key, slot, new ObjectAnimator(flags, object));
}

void Effect_AttachAnimatorB(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags) {
    Effect_SetAnimator(list, key, slot, new ObjectAnimatorFade(flags, object));
}

void Effect_AttachAnimatorC(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags, float from, float to) {
    Effect_SetAnimator(list, key, slot, new ObjectAnimatorScroll(flags, object, from, to));
}

namespace {

template <class T>
void AttachElement(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w, float h,
                   int body, int fill) {
    T *element = new T(flags);
    // The rectangle has to be set before the hand-over, because Effect_SetAnimator may delete the
    // element.
    element->SetRect(x, y, w, h, body, fill);
    Effect_SetAnimator(list, key, slot, element);
}

} // namespace

void Effect_AttachElementD(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill) {
    AttachElement<BarGaugeB>(list, key, slot, flags, x, y, w, h, body, fill);
}

void Effect_AttachElementE(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill) {
    AttachElement<IconElement>(list, key, slot, flags, x, y, w, h, body, fill);
}

// For this class x and y give the centre of the square, not a corner as for the other elements.
void Effect_AttachElementF(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill) {
    AttachElement<RadialGauge>(list, key, slot, flags, x, y, w, h, body, fill);
}

// The image starts with the whole texture as its UV window; Effect_AnimatorCall4 narrows it
// afterwards.
void Effect_AttachElementG(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill) {
    AttachElement<ImageElement>(list, key, slot, flags, x, y, w, h, body, fill);
}
