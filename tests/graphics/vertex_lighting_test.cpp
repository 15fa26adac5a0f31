// Processor vertex lighting on a small mesh against a double-precision
// evaluation of the light formulas, the finish of the work colours, the sky
// direction, and a multi-material's flags over a geometry's elements. The
// test's own geometry queries stand for the geometry kind.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/material.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/vertex_lighting.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// The normals that the geometry queries below hand out; their number also serves as the vertex
// count. The Lighting fixture fills the vector and empties it again, so nothing carries over into
// the next test.
std::vector<MATH_tdst_Vector> g_normals;
// One sub-material index per triangle element, used by the multi-material test.
std::vector<int32_t> g_elementMaterials;

} // namespace

// These queries stand outside the unnamed namespace so that the graphics code can link to them.
// They ignore the object they are given and answer from the two vectors above.
int32_t GEO_GetSortValue(const GraphicObject *) { return 0; }
int32_t GEO_GetVertexCount(const GraphicObject *) { return int32_t(g_normals.size()); }
// An empty vector gives a null pointer, which is how a test presents a geometry without normals.
const MATH_tdst_Vector *GEO_GetNormals(const GraphicObject *) { return g_normals.empty() ? nullptr : g_normals.data(); }
int32_t GEO_GetTriangleElementCount(const GraphicObject *) { return int32_t(g_elementMaterials.size()); }
// The element is not checked, so callers must stay below the count returned above.
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *, int32_t element) { return g_elementMaterials[element]; }

namespace {

// Every channel starts at 0x20 rather than 0, so a subtractive light has something to take away
// and an untouched vertex can be recognised.
constexpr uint32_t kStart = 0x20202020;

// Double-precision arithmetic for the expected values, kept apart from the float code under test.
struct Vec {
    double x, y, z;
    Vec operator-(const Vec &o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dot(const Vec &o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(dot(*this)); }
    Vec cross(const Vec &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};
Vec V(const MATH_tdst_Vector &v) { return {v.x, v.y, v.z}; }

// A light game object at a position whose second axis is `axis`.
struct LightObject {
    Light light{};
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Extended extended{};
    OBJ_tdst_GameObject object{};
    LightObject(uint32_t flags, uint32_t colour, MATH_tdst_Vector position, float nearDistance, float farDistance) {
        GraphicObject_Init(&light.st_Header, GRO_C_TypeLight);
        light.ul_Flags = flags;
        light.ul_Color = colour;
        light.f_Near = nearDistance;
        light.f_Far = farDistance;
        // The cone's inner and outer angles in radians; the spot test takes the sines of the same
        // two numbers.
        light.f_Inner = 0.3f;
        light.f_Outer = 0.6f;
        Matrix_SetIdentity(&matrix);
        matrix.T = position;
        // The position is written straight into the matrix, so its type has to be told that there
        // is a translation.
        matrix.lType |= MATH_Ci_Translation;
        extended.pst_Light = &light;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
        object.pst_Matrices = &matrix;
        object.pst_Extended = &extended;
    }
};

// Run lights a mesh of 27 vertices and returns their colours, which ExpectLit compares with
// factors worked out in double precision. Light positions are given in world space, while vertices
// and normals are in the object's space.
struct Lighting : testing::Test {
    DisplayData *display = Display_Create();
    MATH_tdst_Matrix objectMatrix;
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    GraphicObject geometry{};
    OBJ_tdst_GameObject object{};
    std::vector<MATH_tdst_Vector> positions;
    // A deque, because adding at its end leaves earlier elements where they are; both chosen and
    // the references returned by Add rely on that.
    std::deque<LightObject> lights;
    // Points into lights, so the two must be cleared together.
    std::vector<OBJ_tdst_GameObject *> chosen;
    // Being away from zero, it makes a mix-up of world and object space change the result.
    const Vec origin{1.0, 2.0, 3.0}; // the object's place in the world

    Lighting() {
        MATH_InitModule();
        GFX_InitTypeTable();
        GFX_gpst_CurrentDisplay = display;
        Matrix_SetIdentity(&objectMatrix);
        objectMatrix.T = {float(origin.x), float(origin.y), float(origin.z)};
        objectMatrix.lType |= MATH_Ci_Translation;
        GraphicObject_Init(&geometry, GRO_C_TypeGeometry);
        visual.pst_GraphicObject = &geometry;
        base.pst_Visual = &visual;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &objectMatrix;
        object.pst_Base = &base;
        // A small mesh around the object's origin, normals of every direction.
        for (int i = 0; i < 27; ++i) {
            // The index is split into three digits of base 3, each shifted to -1, 0 or 1: vertex 0
            // is (-1, -1, -1), vertex 13 is the centre and vertex 26 is (1, 1, 1).
            const float x = float(i % 3) - 1.0f, y = float(i / 3 % 3) - 1.0f, z = float(i / 9) - 1.0f;
            positions.push_back({x * 0.7f, y * 0.7f, z * 0.7f});
            // The uneven offset keeps the centre vertex from having a zero vector to normalise,
            // and gives normals that are not symmetric about the axes.
            MATH_tdst_Vector n = {x + 0.3f, y + 0.5f, z + 0.2f};
            Vec3_NormalizeInPlace(&n);
            g_normals.push_back(n);
        }
        // The display keeps the address of the vector's data, so positions must not grow after
        // this.
        display->pst_Vertices = positions.data();
        // The shadow and blending state is global and would otherwise carry over from an earlier
        // test.
        Light_gst_Lighting = {};
    }
    ~Lighting() override {
        g_normals.clear();
        Display_Destroy(display);
    }
    LightObject &Add(uint32_t flags, uint32_t colour, MATH_tdst_Vector worldPosition, float n = 1.0f, float f = 6.0f) {
        LightObject &light = lights.emplace_back(flags, colour, worldPosition, n, f);
        chosen.push_back(&light.object);
        return light;
    }
    // Fills the work colours with kStart before each call, so a test can run it repeatedly without
    // results adding up. The returned vector is a copy that a later run does not change.
    std::vector<uint32_t> Run() {
        uint32_t *colours = display->pst_WorkBuffer->pul_ColorSource;
        std::fill(colours, colours + positions.size(), kStart);
        ObjectLights list{int32_t(chosen.size()), 0, chosen.data()};
        Light_LightVertices(&list, &object);
        return {colours, colours + positions.size()};
    }
};

// Whether x sits within the fast tables' error of a step of the colour scaling.
bool NearStep(double x) {
    const double k = x * 256.0;
    const double toStep = std::fabs(k + 0.5 - 8.0 * std::round((k + 0.5) / 8.0));
    return toStep < 1.0 || std::fabs(x - 0.98) < 0.004 || std::fabs(x - 0.02) < 0.004;
}

// Per vertex, the factor a light gives (negative: none), evaluated in double.
using Factor = std::function<double(const Vec &position, const Vec &normal)>;

// Replays the lights on each vertex in the order given, which matters because adding and
// subtracting both saturate. The colours come separately from the lights, so a test can pass a
// colour already faded or scaled by distance.
void ExpectLit(const std::vector<uint32_t> &got, const std::vector<MATH_tdst_Vector> &positions,
               const std::vector<std::pair<const Light *, Factor>> &lights, const std::vector<uint32_t> &colours) {
    for (size_t i = 0; i < got.size(); ++i) {
        uint32_t expected = kStart;
        bool near = false;
        for (size_t l = 0; l < lights.size(); ++l) {
            const double f = lights[l].second(V(positions[i]), V(g_normals[i]));
            // A negative factor means the light does not reach this vertex at all, so it must not
            // widen the tolerance either.
            if (f < 0.0) continue;
            near |= NearStep(f);
            const uint32_t part = Color_Scale(colours[l], float(f));
            if (lights[l].first->ul_Flags & LIGHT_C_Subtractive) Color_SubSaturate(&expected, part);
            else Color_AddSaturate(&expected, part);
        }
        for (int c = 0; c < 4; ++c) {
            const int a = int(got[i] >> (8 * c) & 0xFF), b = int(expected >> (8 * c) & 0xFF);
            // One unit of rounding is allowed per channel. Near a step the margin grows with the
            // expected value: for 0x80 it is 1 + 8 = 9.
            ASSERT_LE(std::abs(a - b), near ? 1 + (b >> 4) : 1)
                << "vertex " << i << " channel " << c << std::hex << " got " << got[i] << " expected " << expected;
        }
    }
}

TEST_F(Lighting, shouldLightDirectionally) {
    const LightObject &plain = Add(LIGHT_C_Kind_Directional, 0x806040C0, {0, 0, 0});
    auto along = [](const Vec &, const Vec &n) { return std::max(0.0, n.y); }; // the light's second axis is y
    std::vector<uint32_t> lit = Run();
    ExpectLit(lit, positions, {{&plain.light, along}}, {0x806040C0});
    // Its normal is (1.3, 1.5, 1.2) before normalising, which gives a factor of about 0.65. This
    // guards against a run in which nothing is lit.
    EXPECT_NE(lit[26], kStart) << "a vertex facing the axis is lit";

    // Both containers are emptied, since chosen would otherwise keep pointers to destroyed lights.
    // From here on the earlier reference must not be used.
    lights.clear();
    chosen.clear();
    const LightObject &flat = Add(LIGHT_C_Kind_Directional | LIGHT_C_IgnoreNormals, 0x10203040, {0, 0, 0});
    ExpectLit(Run(), positions, {{&flat.light, [](const Vec &, const Vec &) { return 1.0; }}}, {0x10203040});
}

// The same light position is used with two falloffs. At distance 3 with near 1 and far 6, the
// additive light gives (36 - 9) / (36 - 1), about 0.77, and the subtractive one (6 - 3) / (6 - 1)
// = 0.6, before the angle is applied.
TEST_F(Lighting, shouldLightOmniQuadraticAdditiveAndLinearSubtractive) {
    const Vec world{2.0, 3.5, 2.0};
    const Vec at = world - origin; // object space: the object has no rotation or scale
    const double nearDistance = 1.0, far = 6.0;
    auto additive = [&](const Vec &p, const Vec &n) {
        const Vec d = p - at;
        const double q = d.dot(d);
        if (q > far * far) return -1.0;
        // The vector d runs from the light to the vertex, so the sign is turned to make a surface
        // facing the light positive.
        const double c = -d.dot(n);
        if (c <= 0) return -1.0;
        double f = c / std::sqrt(q);
        // Within the near distance there is no falloff, and only the angle counts.
        if (q > nearDistance * nearDistance) f *= (far * far - q) / (far * far - nearDistance * nearDistance);
        return f;
    };
    auto subtractive = [&](const Vec &p, const Vec &n) {
        const Vec d = p - at;
        const double q = d.dot(d);
        if (q > far * far) return -1.0;
        const double c = -d.dot(n);
        if (c < 0) return -1.0;
        double f = c / std::sqrt(q);
        if (q > nearDistance * nearDistance) f *= (far - std::sqrt(q)) / (far - nearDistance);
        return f;
    };
    const MATH_tdst_Vector position = {float(world.x), float(world.y), float(world.z)};
    const LightObject &add = Add(LIGHT_C_Kind_Omni, 0xFFC08040, position);
    const LightObject &sub = Add(LIGHT_C_Kind_Omni | LIGHT_C_Subtractive, 0x40404040, position);
    ExpectLit(Run(), positions, {{&add.light, additive}, {&sub.light, subtractive}}, {0xFFC08040, 0x40404040});

    lights.clear();
    chosen.clear();
    // Without normals the angle drops out: the factor is 1 up to the near distance and then falls
    // in a straight line to 0 at the far one, for an additive light too.
    auto flat = [&](const Vec &p, const Vec &) {
        const double length = (p - at).length();
        if (length > far) return -1.0;
        return length <= nearDistance ? 1.0 : (far - length) / (far - nearDistance);
    };
    const LightObject &noNormals = Add(LIGHT_C_Kind_Omni | LIGHT_C_IgnoreNormals, 0x80808080, position);
    ExpectLit(Run(), positions, {{&noNormals.light, flat}}, {0x80808080});
}

// Direction and falloff are worked out once, from the light to the object's origin, and shared by
// all vertices. Here the light is at (3, 4, 0) from the object, so the distance is 5 and g is (36
// - 25) / 35, about 0.31; only the normal then varies per vertex.
TEST_F(Lighting, shouldLightDistantOmniWithOneDirection) {
    const Vec world{4.0, 6.0, 3.0};
    const Vec at = world - origin;
    const double far = 6.0, nearDistance = 1.0, distance = at.length();
    ASSERT_LT(distance, far);
    const Vec v{-at.x / distance, -at.y / distance, -at.z / distance};
    const double g = (far * far - distance * distance) / (far * far - nearDistance * nearDistance);
    auto distant = [&](const Vec &, const Vec &n) {
        const double facing = -v.dot(n);
        return facing > 0 ? g * facing : -1.0;
    };
    const LightObject &light = Add(LIGHT_C_Kind_Omni | LIGHT_C_Distant, 0xFFFFFFFF,
                                   {float(world.x), float(world.y), float(world.z)});
    ExpectLit(Run(), positions, {{&light.light, distant}}, {0xFFFFFFFF});
    // Moves the same light to about 31 units from the object, well past its far distance of 6, so
    // it adds nothing.
    lights.front().matrix.T = {20.0f, 20.0f, 20.0f};
    std::vector<uint32_t> out = Run();
    EXPECT_EQ(out, std::vector<uint32_t>(positions.size(), kStart)) << "beyond its far distance";
}

TEST_F(Lighting, shouldLightSpotsWithinTheirCone) {
    const Vec world{1.2, 5.0, 3.1};
    const Vec at = world - origin, axis{0.0, 1.0, 0.0};
    const double n2 = 1.0, f2 = 36.0, s1 = std::sin(0.3), s2 = std::sin(0.6);
    auto spot = [&](const Vec &p, const Vec &n) {
        const Vec d = p - at;
        const double q = d.dot(d);
        // The light's axis is +y but the cone opens the other way, so a vertex on the axis side of
        // the light gets nothing.
        if (d.dot(axis) > 0 || q > f2) return -1.0;
        const double c = -d.dot(n);
        if (c <= 0) return -1.0;
        double f = c / std::sqrt(q);
        if (q > n2) f *= 1.0 - (q - n2) / (f2 - n2);
        // The length of the cross product divided by the distance is the sine of the angle to the
        // axis, which is why it is compared with the sines of 0.3 and 0.6. Between the two the
        // factor falls to 0 in a straight line.
        const double t = d.cross(axis).length() / std::sqrt(q);
        if (t > s2) return -1.0;
        if (t > s1) f *= (s2 - t) / (s2 - s1);
        return f;
    };
    const LightObject &light = Add(LIGHT_C_Kind_Spot, 0xC0C0C0C0, {float(world.x), float(world.y), float(world.z)});
    std::vector<uint32_t> lit = Run();
    ExpectLit(lit, positions, {{&light.light, spot}}, {0xC0C0C0C0});
    int litCount = 0;
    for (uint32_t c : lit) litCount += c != kStart;
    // Some vertices must be lit and some not; otherwise the comparison could pass without testing
    // the cone's edge.
    EXPECT_GT(litCount, 0);
    EXPECT_LT(litCount, int(lit.size())) << "vertices outside the cone stay";
}

TEST_F(Lighting, shouldScaleAWholeObjectOmniByItsDistanceAndFollowTheShadowState) {
    // 3 away from the object, near 1, far 5: the colour at half strength, then as a directional light.
    const LightObject &whole = Add(LIGHT_C_Kind_Omni | LIGHT_C_WholeObject, 0xFFFFFFFF, {4.0f, 2.0f, 3.0f}, 1.0f, 5.0f);
    // The distance is 3, so the strength is (5 - 3) / (5 - 1) = 0.5. It is applied once to the
    // colour, not per vertex.
    const uint32_t half = Color_Scale(0xFFFFFFFF, 0.5f);
    auto along = [](const Vec &, const Vec &n) { return std::max(0.0, n.y); };
    ExpectLit(Run(), positions, {{&whole.light, along}}, {half});
    Light_gst_Lighting.b_InShadow = true;
    EXPECT_EQ(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "in shadow without 0x8000";
    // Only this flag changes between the two runs, so it alone decides whether the light still
    // works in shadow.
    lights.front().light.ul_Flags |= LIGHT_C_LightsShadow;
    ExpectLit(Run(), positions, {{&whole.light, along}}, {half});

    lights.clear();
    chosen.clear();
    // The shadow state set above still holds here, which is why the sun adds nothing until
    // blending is switched on.
    const LightObject &sun = Add(LIGHT_C_Kind_Directional, 0xFFFFFFFF, {0, 0, 0});
    EXPECT_EQ(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "the directional light is left out in shadow";
    Light_gst_Lighting.b_Blending = true;
    Light_gst_Lighting.f_BlendFactor = 0.25f;
    // Going into shadow, the colour is a quarter of the way from full to nothing.
    ExpectLit(Run(), positions, {{&sun.light, along}}, {Color_Lerp(0xFFFFFFFF, 0, 0.25f)});
    // With the earlier state also set, the blend runs the other way and the colour is a quarter of
    // the way from nothing to full.
    Light_gst_Lighting.b_WasInShadow = true;
    ExpectLit(Run(), positions, {{&sun.light, along}}, {Color_Lerp(0, 0xFFFFFFFF, 0.25f)});
}

TEST_F(Lighting, shouldTakeTheLightingObjectsFadedLightsAndAddTheSkyLightInFadeMode) {
    // The lighting object: animated, its fading record holding one light at
    // half strength; the list handed in is not used while the record exists.
    const LightObject &sun = Add(LIGHT_C_Kind_Directional, 0x80808080, {0, 0, 0});
    // This light is in the list handed in but not in the record. Its full white would clearly show
    // if the list were used.
    const LightObject &ignored = Add(LIGHT_C_Kind_Directional, 0xFFFFFFFF, {0, 0, 0});
    LIGHT_tdst_Fading fading{};
    fading.apst_Lights[0] = const_cast<OBJ_tdst_GameObject *>(&sun.object);
    fading.af_Fade[0] = 0.5f;
    fading.uw_Count = 1;
    ANI_tdst_Anim anim{};
    anim.pst_Fading = &fading;
    OBJ_tdst_Base lightingBase{};
    // The base's visual pointer holds the animation here, and the identity flag set below marks
    // the object as animated.
    lightingBase.pst_Visual = &anim;
    OBJ_tdst_GameObject lighting{};
    lighting.ul_IdentityFlags = OBJ_C_IdentityFlag_Anims;
    lighting.pst_Base = &lightingBase;
    lighting.pst_Matrices = &objectMatrix;
    display->pst_LightingObject = &lighting;
    auto along = [](const Vec &, const Vec &n) { return std::max(0.0, n.y); };
    ExpectLit(Run(), positions, {{&sun.light, along}}, {0x80808080}); // not in fade mode: the light as it is
    (void)ignored;

    // With this flag the stored fade of 0.5 is applied and the sky light is added. Before it, the
    // same record gave the light its full colour.
    fading.uc_Flags = LIGHT_C_Fading_FadeMode;
    // The object is at (1, 2, 3), so from this camera the view runs along (4, 0, 0), which matches
    // the direction passed to Light_SkyDirection.
    display->st_Camera.st_Matrix.T = {-3.0f, 2.0f, 3.0f}; // the camera looks at the object along +x
    MATH_tdst_Vector view{1, 0, 0}, sky;
    uint32_t skyColour = 0;
    Light_SkyDirection(nullptr, &view, &sky, &skyColour);
    // Gives ExpectLit a light whose flags make it additive; its other fields are not read there.
    Light skyLight{};
    skyLight.ul_Flags = LIGHT_C_Kind_Directional;
    auto fromSky = [&sky](const Vec &, const Vec &n) { return std::max(0.0, V(sky).dot(n)); };
    ExpectLit(Run(), positions, {{&sun.light, along}, {&skyLight, fromSky}},
              {Color_ScaleFast(0x80808080, 0.5f), 0x40404040});
    EXPECT_EQ(skyColour, 0x40404040u);

    fading.uw_Count = 0;
    EXPECT_NE(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "the sky light alone, with no light chosen";
    // The lighting object is local to this test, so the display must not keep its address.
    display->pst_LightingObject = nullptr;
}

TEST_F(Lighting, shouldLeaveColoursToTheShaderAndSkipUnlitKinds) {
    Add(4, 0xFFFFFFFF, {1, 2, 4});
    EXPECT_EQ(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "kind 4 is not lit here";
    Add(LIGHT_C_Kind_Directional, 0xFFFFFFFF, {0, 0, 0});
    // The shader state is global, so it is switched back right after the check. The same lights
    // then change the colours, which shows that the shader setting alone held them back.
    g_PCShaderState.SetLighting(true, 0);
    EXPECT_EQ(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "the vertex shader lights";
    g_PCShaderState.SetLighting(false, 0);
    EXPECT_NE(Run(), std::vector<uint32_t>(positions.size(), kStart));
    // The query now returns a null pointer and a count of 0, but positions still has 27 entries,
    // so Run still compares 27 colours.
    g_normals.clear();
    EXPECT_EQ(Run(), std::vector<uint32_t>(positions.size(), kStart)) << "a geometry without normals";
}

TEST_F(Lighting, shouldFinishColoursWithTheObjectLightAndGeometryColours) {
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    uint32_t geometryColours[3] = {0x80808080, 0xFFFFFFFF, 0};
    display->pul_GeometryColors = geometryColours;
    display->ul_LightColor = 0x00102030;
    struct Case {
        uint32_t renderFlags, mask;
        uint32_t first;
    };
    // Starting from 0x40404040, flag 0x100 adds the light colour and makes alpha full: 0x40 +
    // 0x10, 0x20 and 0x30 give 0xFF506070. Flag 0x40 beside it prevents this. With 0x40 taken out
    // of the mask, the geometry colour 0x80 then halves each channel, giving 0x7F283038.
    const Case cases[] = {
        {0, GFX_C_RenderMaskDefault, 0x40404040},
        {0x100, GFX_C_RenderMaskDefault, 0xFF506070},
        {0x140, GFX_C_RenderMaskDefault, 0x40404040},
        {0, GFX_C_RenderMaskDefault & ~0x40u, 0x20202020},
        {0x100, GFX_C_RenderMaskDefault & ~0x40u, 0x7F283038},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.renderFlags << " " << c.mask);
        std::fill(work->aul_Colors, work->aul_Colors + 3, 0x40404040);
        work->pul_DrawColors = nullptr;
        display->ul_RenderFlags = c.renderFlags;
        display->ul_RenderMask = c.mask;
        // Set again for each case, because finishing the colours is expected to clear the shadow
        // state for the next object.
        Light_gst_Lighting.b_InShadow = true;
        Geometry_FinishColors(3);
        EXPECT_FALSE(Light_gst_Lighting.b_InShadow);
        EXPECT_EQ(work->pul_DrawColors, work->pul_ColorSource);
        EXPECT_EQ(work->aul_Colors[0], c.first);
    }
    // Cleared first, so that a call with no vertices can be seen to leave the pointer alone.
    work->pul_DrawColors = nullptr;
    Geometry_FinishColors(0);
    EXPECT_EQ(work->pul_DrawColors, nullptr) << "nothing for no vertex";
}

// For a view along +x the direction is (-sin 0.3, 0, cos 0.3), about (-0.296, 0, 0.955): opposite
// to the view and raised along z.
TEST(SkyLight, shouldComeFromBehindTheViewAtItsElevation) {
    MATH_tdst_Vector out;
    uint32_t colour = 0;
    const MATH_tdst_Vector ahead = {1.0f, 0.0f, 0.0f};
    Light_SkyDirection(nullptr, &ahead, &out, &colour);
    EXPECT_EQ(colour, 0x40404040u);
    EXPECT_NEAR(out.x, -std::sin(0.3), 1e-5);
    EXPECT_NEAR(out.y, 0.0, 1e-5);
    EXPECT_NEAR(out.z, std::cos(0.3), 1e-5);
    const MATH_tdst_Vector up = {0.0f, 1.0f, 0.0f};
    // A view with x = 0 is the edge case. The tiny x put in its place turns the result slightly,
    // hence the wider tolerance than above.
    Light_SkyDirection(nullptr, &up, &out, &colour);
    EXPECT_NEAR(out.x, 0.0, 1e-3) << "x = 0 is taken as a tiny positive x";
    EXPECT_NEAR(out.y, -std::sin(0.3), 1e-3);
}

TEST(MultiMaterialOverAGeometry, shouldOrItsElementsFlagsButAndTheTransparencyAndDepthBits) {
    GFX_InitTypeTable();
    MAT_Register();
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 3);
    // The first two values share 0x240 and the third has neither of those bits, so bringing in the
    // third shows which bits must be set on every element.
    const uint32_t flags[3] = {0x251, 0x244, 0x80};
    for (int i = 0; i < 3; ++i) {
        Material *single = Material_Create(GRO_C_TypeMaterial);
        single->ul_RenderFlags = flags[i];
        multi->dpst_SubMaterials[i] = &single->st_Header;
    }
    // This reference is the one given up by GRO_Release at the end.
    GRO_AddRef(multi);
    GraphicObject geometry{};
    GraphicObject *object = &multi->st_Header;
    g_elementMaterials = {0, 1};
    EXPECT_EQ(Material_GetRenderFlags(object, -1, &geometry), 0x255u) << "0x40 and 0x200 on both elements";
    // The OR of all three values is 0x2D5. Since 0x80 lacks both 0x40 and 0x200, these two drop
    // out and 0x095 is left.
    g_elementMaterials = {0, 1, 7};
    EXPECT_EQ(Material_GetRenderFlags(object, -1, &geometry), 0x095u) << "index 7 is the last sub-material";
    EXPECT_EQ(Material_GetRenderFlags(object, 1, &geometry), 0x244u) << "an index: that sub-material";
    EXPECT_EQ(Material_IsTransparent(object, 2, &geometry), 1);
    // For index -1 the multi-material's own flags decide: the elements stay the same over both
    // calls, yet the answer goes from 1 to 0.
    multi->ul_MultiFlags = 0x80;
    EXPECT_EQ(Material_IsTransparent(object, -1, &geometry), 1);
    multi->ul_MultiFlags = 0;
    EXPECT_EQ(Material_IsTransparent(object, -1, &geometry), 0);
    g_elementMaterials.clear();
    GRO_Release(multi);
    GFX_InitTypeTable();
}

} // namespace
