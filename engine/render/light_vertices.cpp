// The lighting of a game object's vertices by its chosen lights (or the
// lights of its fading record); see object_lights.h. The falloffs themselves
// are the renderer's (graphics/vertex_lighting.h).
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/vertex_lighting.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// The same global state that Light_ObjectColor fills with shadow and blend values. The light
// fields are rewritten for each light, and the falloff functions read their input from here.
LightingState &S = Light_gst_Lighting;

// The light in the object's space: position and second axis.
void EnterLight(const OBJ_tdst_GameObject *lightObject, const Light *light) {
    MATH_tdst_Matrix inObject;
    // Needs S.st_InverseObject of the object being lit. Moving the light into object space once
    // saves transforming each vertex and normal.
    Matrix_Mul(&inObject, lightObject->pst_Matrices, &S.st_InverseObject);
    S.pst_Light = light;
    S.ul_Color = light->ul_Color;
    S.st_Position = inObject.T;
    S.st_Axis = Matrix_GetRow(&inObject, 1);
}

// Kind 1: false when the light is left out for an object in shadow.
bool DirectionalColour() {
    if (!S.b_InShadow && !S.b_Blending) return true;
    if (S.b_Blending) {
        // Works on the colour already scaled by the light's fade. For an object that was in
        // shadow, a blend factor of 0.25 gives a quarter of that colour.
        S.ul_Color = S.b_WasInShadow ? Color_Lerp(0, S.ul_Color, S.f_BlendFactor)
                                     : Color_Lerp(S.ul_Color, 0, S.f_BlendFactor);
        return true;
    }
    return S.pst_Light->ul_Flags & LIGHT_C_LightsShadow;
}

// Kind 0 with 0x2000: the colour by the distance to the object; false beyond far.
bool WholeObjectColour(const OBJ_tdst_GameObject *lightObject, const OBJ_tdst_GameObject *object) {
    const Light *light = S.pst_Light;
    if (S.b_InShadow && !(light->ul_Flags & LIGHT_C_LightsShadow)) return false;
    const float distance = Vec3_Distance(&lightObject->pst_Matrices->T, &object->pst_Matrices->T);
    if (distance > light->f_Far) return false;
    if (distance > light->f_Near)
        S.ul_Color = Color_Scale(S.ul_Color, (light->f_Far - distance) / (light->f_Far - light->f_Near));
    return true;
}

// The sky light of fade mode: a directional light from the camera's side of
// the lighting object.
void SkyLight(const DisplayData *display) {
    // Static because S.pst_Light keeps its address after this function returns.
    static Light sky;
    sky.ul_Flags = LIGHT_C_Kind_Directional;
    MATH_tdst_Vector view, direction;
    Vec3_Sub(&view, &display->pst_LightingObject->pst_Matrices->T, &display->st_Camera.st_Matrix.T);
    Vec3_NormalizeIfNotNull(&view);
    Light_SkyDirection(nullptr, &view, &direction, &sky.ul_Color);
    S.pst_Light = &sky;
    S.ul_Color = sky.ul_Color;
    // The direction is computed in world space and must be turned into object space like the axes
    // set by EnterLight.
    Matrix_TransformDirection(&S.st_Axis, &S.st_InverseObject, &direction);
}

} // namespace

// Lights the vertices from the fading record of the display's lighting object if there is one,
// else from the list passed in, which may be null when a record exists. Light_UpdateObjectData
// must have refreshed that record this frame, since its plain light pointers are used here.
void Light_LightVertices(const ObjectLights *lights, OBJ_tdst_GameObject *object) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const ANI_tdst_Anim *lightingAnim = ANI_ObjectAnim(display->pst_LightingObject);
    const LIGHT_tdst_Fading *fading = lightingAnim ? lightingAnim->pst_Fading : nullptr;
    if (!fading && (!lights || lights->l_Count <= 0)) return;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    work->ul_Color = 0;
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    const auto *geometry = visual ? static_cast<const GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    const MATH_tdst_Vector *normals = geometry ? GEO_GetNormals(geometry) : nullptr;
    if (!normals) return;
    S.pst_Positions = display->pst_Vertices;
    S.l_VertexCount = GEO_GetVertexCount(geometry);
    // The work buffer holds a fixed number of vertices; those beyond it are not lit here.
    if (S.l_VertexCount > GFX_C_WorkVertices) S.l_VertexCount = GFX_C_WorkVertices;
    // Must come before the loop, as both EnterLight and SkyLight use the inverse.
    Matrix_Invert(&S.st_InverseObject, object->pst_Matrices);
    uint32_t *colours = work->pul_ColorSource;
    const bool inShader = g_PCShaderState.IsLighting();
    const bool fadeMode = fading && (fading->uc_Flags & LIGHT_C_Fading_FadeMode);
    const int count = fading ? fading->uw_Count : lights->l_Count;
    for (int32_t i = 0; i < count; ++i) {
        const OBJ_tdst_GameObject *lightObject = fading ? fading->apst_Lights[i] : lights->dpst_Lights[i];
        // Also skips empty record slots, because a null object gives a null light.
        const Light *light = Light_OfObject(lightObject);
        if (!light || (light->ul_Flags & LIGHT_C_KindMask) == LIGHT_C_Kind_Unlit) continue;
        EnterLight(lightObject, light);
        // Applied right after EnterLight, so that the shadow and distance scaling further down
        // build on the faded colour.
        if (fadeMode) S.ul_Color = Color_ScaleFast(S.ul_Color, fading->af_Fade[i]);
        Light_gpuc_Attenuation = Light_gauc_LinearAttenuation.data();
        switch (light->ul_Flags & LIGHT_C_KindMask) {
        case LIGHT_C_Kind_Directional:
            if (!DirectionalColour()) break;
            // When the shader does the lighting, the light is handed to it; otherwise its share is
            // worked out into the colour buffer here. The same choice is made for each kind.
            inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Directional) : Light_Directional(colours, normals);
            break;
        case LIGHT_C_Kind_Spot:
            inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Spot) : Light_Spot(colours, normals);
            break;
        case LIGHT_C_Kind_Omni:
            if (!(light->ul_Flags & LIGHT_C_WholeObject)) {
                inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Omni) : Light_Omni(colours, normals);
            } else if (WholeObjectColour(lightObject, object)) {
                // The distance is already in the colour, so without the shader the light is
                // applied like a directional one, with no falloff per vertex.
                inShader ? PCGraphics_AddLight(LIGHT_C_Shader_WholeObjectOmni) : Light_Directional(colours, normals);
            }
            break;
        default: break;
        }
    }
    // Added after the record's lights, and also when the record is empty, so an object in fade
    // mode still gets the sky light. It overwrites the light fields in S, so it can't come before
    // a light still in use.
    if (fadeMode) {
        SkyLight(display);
        inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Directional) : Light_Directional(colours, normals);
    }
}
