// The element effect (type 24): up to 64 numbered slots of drawable objects,
// owned by the effect. Object animators draw a game object at the effect's
// position with its material faded (or its texture scrolled); elements draw
// flat gauges, icons and images in screen space through the scratch geometry,
// in the effect owner's material. Every slot object can flash: a restart of
// its flash timer raises its flash level over half a second of real time and
// lowers it again at the same rate, and overlays in their own sub-materials
// show the flash, a highlight and the fill. Interface scripts reach the slots
// by effect key and slot number; a key of another type or a slot outside
// 0-63 does nothing (getters answer 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct MaterialLayer;
struct OBJ_tdst_GameObject;
struct SpecialEffect;
class EffectAnimator;

constexpr int ElementEffect_C_Slots = 64;

struct ElementEffect {
    MATH_tdst_Vector st_Position; // 24200: added to every slot object's position
    float f_Spare;                // 24000, not read
    float f_Alpha;                // 24001: group opacity 0 to 1
    EffectAnimator *apst_Slots[ElementEffect_C_Slots];
};

// ul_Flags of the slot objects.
constexpr uint32_t EffectAnimator_C_Drawn = 0x1;
constexpr uint32_t EffectAnimator_C_Rotate = 0x10;      // animators turn about Y; images turn their UVs
constexpr uint32_t EffectAnimator_C_AllLayers = 0x100;  // animators fade every layer
constexpr uint32_t EffectAnimator_C_NoFlash = 0x1000;   // radial gauge
constexpr uint32_t EffectAnimator_C_DepthMask = 0x3000; // animators: depth x 1.4142135, 2, 4
constexpr uint32_t EffectAnimator_C_Highlight = 0x10000;
constexpr uint32_t EffectAnimator_C_Glint = 0x20000;
constexpr uint8_t EffectAnimator_C_None = 255; // no sub-material

// The flash timer: a stopwatch on the processor clock.
struct EffectFlashTimer {
    uint64_t ul_Start;
    bool b_Running;
};

// Where the flash timers read their ticks and how many make a second; the
// processor clock unless a test sets its own (null restores the clock).
void EffectAnimator_SetTickSource(uint64_t (*source)(), uint64_t ticksPerSecond);

// The base of every slot object. Made and deleted through the default
// allocator.
class EffectAnimator {
public:
    static void *operator new(size_t size);
    static void operator delete(void *block);

    explicit EffectAnimator(uint32_t flags);
    virtual ~EffectAnimator() = default;
    virtual void Draw(ElementEffect *data) = 0;
    virtual float GetLevel() { return 0.0f; }
    virtual void SetLevel(float) {}
    virtual void SetUVWindow(float, float, float, float) {}
    virtual void SetRect(float, float, float, float, int, int) {}

    uint32_t ul_Flags;
    float f_Value;
    float f_Value2;
    uint8_t uc_FlashColor;
    uint8_t uc_FlashLevel;
    uint8_t uc_FlashMaterial;
    uint8_t uc_HighlightMaterial;
    EffectFlashTimer st_FlashTimer;
};

// Draws a game object at the effect's position with its material faded.
class ObjectAnimator : public EffectAnimator {
public:
    ObjectAnimator(uint32_t flags, OBJ_tdst_GameObject *object);
    void Draw(ElementEffect *data) override;
    virtual void ApplyToLayer(MaterialLayer *) {}
    virtual float GetLayerFactor() { return 1.0f; }

    OBJ_tdst_GameObject *pst_Object;
};

class ObjectAnimatorFade : public ObjectAnimator {
public:
    using ObjectAnimator::ObjectAnimator;
    float GetLayerFactor() override { return f_Value; }
};

class ObjectAnimatorScroll : public ObjectAnimator {
public:
    ObjectAnimatorScroll(uint32_t flags, OBJ_tdst_GameObject *object, float from, float to);
    void ApplyToLayer(MaterialLayer *layer) override;

    float f_From, f_To;
};

// A flat shape in screen units (camera-plane units at depth 1).
class EffectElement : public EffectAnimator {
public:
    EffectElement(uint32_t flags, float level);
    void Draw(ElementEffect *data) override;
    float GetLevel() override { return f_Level; }
    void SetLevel(float level) override { f_Level = level; }
    void SetRect(float x, float y, float w, float h, int body, int fill) override;
    // The shape into the scratch geometry at pixel (x, y), size (w, h), depth
    // z: its vertex count, 0 for nothing.
    virtual int BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) = 0;
    virtual void DrawHighlight(ElementEffect *) {}
    virtual void DrawFill(ElementEffect *) {}
    virtual void DrawFlash(ElementEffect *) {}

    float f_X, f_Y, f_W, f_H;
    float f_Level;
    uint8_t uc_BodyMaterial;
    uint8_t uc_FillMaterial;
    float af_Class[4];
};

// A horizontal bar with caps: L, R the caps' shares of the texture, S the
// fill scale, O the fill offset.
class BarGaugeA : public EffectElement {
public:
    explicit BarGaugeA(uint32_t flags);
    int BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) override;
    void DrawHighlight(ElementEffect *data) override;
    void DrawFill(ElementEffect *data) override;
    void DrawFlash(ElementEffect *data) override;
    // (R + L + 0.03 - 1) / S + O: the value whose fill edge ends the left cap.
    float CapValue() const;

protected:
    BarGaugeA(uint32_t flags, float l, float r, float s, float o);
};

class BarGaugeB : public BarGaugeA {
public:
    explicit BarGaugeB(uint32_t flags);
};

// A two-row state icon: state s = f_Level + 0.3 truncated picks body + s.
class IconElement : public EffectElement {
public:
    explicit IconElement(uint32_t flags);
    int BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) override;
    void DrawHighlight(ElementEffect *data) override;
    void DrawFill(ElementEffect *data) override;
    void DrawFlash(ElementEffect *data) override;
    int State() const;
};

// A square filled clockwise from the top middle in proportion to f_Value.
class RadialGauge : public EffectElement {
public:
    explicit RadialGauge(uint32_t flags);
    int BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) override;
    void DrawFlash(ElementEffect *data) override;
};

// A plain quad of the UV window (a, b, c, d).
class ImageElement : public EffectElement {
public:
    explicit ImageElement(uint32_t flags);
    int BuildGeometry(ElementEffect *data, float x, float y, float w, float h, float z) override;
    void SetUVWindow(float a, float b, float c, float d) override;
    void DrawFill(ElementEffect *data) override;
    void DrawFlash(ElementEffect *data) override;
};

// Type-24 operations.
void *ElementEffect_Create();
int ElementEffect_Render(SpecialEffect *effect);
void ElementEffect_Destroy(void *data);

void EffectAnimator_UpdateFlash(EffectAnimator *object);
// The overlay colour of level a and brightness c: black with the alpha of
// the group opacity scaled by both.
uint32_t EffectAnimator_OverlayColor(const EffectAnimator *object, const ElementEffect *data, int a, int c);
void ObjectAnimator_Draw(ObjectAnimator *object, ElementEffect *data);
void EffectElement_Draw(EffectElement *element, ElementEffect *data);

// Slot access by (list, key, slot).
uint32_t Effect_GetAnimatorFlags(SpecialEffect **list, uint32_t key, int slot);
void Effect_SetAnimatorFlags(SpecialEffect **list, uint32_t key, int slot, uint32_t set, uint32_t clear);
float Effect_GetAnimatorValue(SpecialEffect **list, uint32_t key, int slot);
void Effect_SetAnimatorValue(SpecialEffect **list, uint32_t key, int slot, float value);
float Effect_GetAnimatorValue2(SpecialEffect **list, uint32_t key, int slot);
void Effect_SetAnimatorValue2(SpecialEffect **list, uint32_t key, int slot, float value);
void Effect_SetAnimatorParams(SpecialEffect **list, uint32_t key, int slot, int highlight, int colour, int flash);
void Effect_RestartAnimator(SpecialEffect **list, uint32_t key, int slot);
float Effect_AnimatorCall0(SpecialEffect **list, uint32_t key, int slot);
void Effect_AnimatorCall1(SpecialEffect **list, uint32_t key, int slot, float value);
void Effect_AnimatorCall4(SpecialEffect **list, uint32_t key, int slot, float a, float b, float c, float d);
void Effect_AnimatorCall6(SpecialEffect **list, uint32_t key, int slot, float x, float y, float w, float h, int body,
                          int fill);
// Deletes the slot's object and stores the new one; deletes the new one
// when the effect or slot is not there.
void Effect_SetAnimator(SpecialEffect **list, uint32_t key, int slot, EffectAnimator *object);
void Effect_AttachAnimatorA(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags);
void Effect_AttachAnimatorB(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags);
void Effect_AttachAnimatorC(SpecialEffect **list, uint32_t key, int slot, OBJ_tdst_GameObject *object,
                            uint32_t flags, float from, float to);
void Effect_AttachElementD(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill);
void Effect_AttachElementE(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill);
void Effect_AttachElementF(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill);
void Effect_AttachElementG(SpecialEffect **list, uint32_t key, int slot, uint32_t flags, float x, float y, float w,
                           float h, int body, int fill);
