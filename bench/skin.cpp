// bench_skin: 500 skinned meshes of 30 bones and 600 vertices, two weights a
// vertex, deformed by Geometry_Deform into the display's work buffer, against
// the least work that does the same: per mesh, clear the target, make each
// bone's product of bind and skeleton matrices, and add every weighted vertex
// through it, from plain arrays.
#include <cstring>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_draw.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

// A mesh holds 600 vertices with two weights each, so its 30 bones share 1200 weights, 40 to a
// bone.
constexpr int kMeshes = 500, kBones = 30, kVertices = 600;

// The object points to base, base to add and add to the skeleton's storage, all inside the same
// element. Copying or moving a Mesh after Setup would leave these pointers aimed at the old one,
// which is why g_meshes gets its full size at once and does not grow.
struct Mesh {
    Geometry *geometry;
    std::vector<MATH_tdst_Matrix> skeleton;
    OBJ_tdst_AddMatrices add;
    OBJ_tdst_Base base{};
    OBJ_tdst_GameObject object{};
};

DisplayData *g_display;
std::vector<Mesh> g_meshes(kMeshes);
std::vector<MATH_tdst_Vector> g_target(kVertices);

// Packs a weight and its vertex index into one word: the index takes the low 16 bits, and the
// float keeps its sign, exponent and top 7 mantissa bits. The weight is therefore cut slightly
// towards zero: 0.3 (0x3E99999A) for vertex 5 becomes 0x3E990005, whose upper half stands for
// 0.298828.
uint32_t Word(uint16_t vertex, float weight) {
    uint32_t w;
    std::memcpy(&w, &weight, 4);
    return (w & 0xFFFF0000u) | vertex;
}

MATH_tdst_Matrix Moved(std::mt19937 &random) {
    std::uniform_real_distribution<float> angle(0.0f, 3.0f), offset(-1.0f, 1.0f);
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    Matrix_SetRotationZ(&m, angle(random), true);
    m.T = {offset(random), offset(random), offset(random)};
    // T is written directly, so the translation bit has to be added to the matrix type by hand.
    m.lType |= MATH_Ci_Translation;
    return m;
}

void Setup() {
    MATH_InitModule();
    GFX_InitTypeTable();
    GEO_Register();
    g_display = Display_Create();
    // Geometry_Deform is given no display, so the one it works with is made current here.
    GFX_gpst_CurrentDisplay = g_display;
    g_display->ul_RenderFlags = 0x20000;
    // The fixed seed makes each run of the program build the same meshes.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f), share(0.1f, 0.9f);
    for (Mesh &mesh : g_meshes) {
        mesh.geometry = Geometry_Create(kVertices, 0, 0, 0);
        for (int v = 0; v < kVertices; ++v)
            mesh.geometry->dst_Point[v] = {coordinate(random), coordinate(random), coordinate(random)};
        auto *skin = static_cast<GEO_tdst_Skin *>(Mem_AllocZeroed(sizeof(GEO_tdst_Skin)));
        skin->uw_NumberOfBones = kBones;
        skin->dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(kBones * sizeof(void *)));
        std::vector<std::vector<uint32_t>> weights(kBones);
        // Vertex v goes to bones v % 30 and (7v + 3) % 30, with shares a and 1 - a; vertex 1 goes
        // to bones 1 and 10. The two bones always differ, since 6v + 3 is never a multiple of 30.
        for (int v = 0; v < kVertices; ++v) {
            const float a = share(random);
            weights[size_t(v % kBones)].push_back(Word(uint16_t(v), a));
            weights[size_t((v * 7 + 3) % kBones)].push_back(Word(uint16_t(v), 1.0f - a));
        }
        for (int b = 0; b < kBones; ++b) {
            auto *bone = skin->dpst_Bones[b] = static_cast<GEO_tdst_Bone *>(Mem_AllocZeroed(sizeof(GEO_tdst_Bone)));
            bone->uw_Index = uint16_t(b);
            bone->st_BindMatrix = Moved(random);
            bone->uw_NumberOfWeights = uint16_t(weights[size_t(b)].size());
            // The block is four words longer than the weights it holds. Those words stay zero and
            // are not counted in uw_NumberOfWeights.
            bone->p_Weights = static_cast<uint32_t *>(Mem_AllocZeroed(uint32_t(weights[size_t(b)].size() + 4) * 4));
            std::memcpy(bone->p_Weights, weights[size_t(b)].data(), weights[size_t(b)].size() * 4);
        }
        mesh.geometry->pst_Skin = skin;
        for (int b = 0; b < kBones; ++b) mesh.skeleton.push_back(Moved(random));
        // The skeleton's address is taken after its last push_back, because growing the vector may
        // move its storage.
        mesh.add = {kBones, mesh.skeleton.data()};
        mesh.base.pst_AddMatrices = &mesh.add;
        mesh.object.ul_IdentityFlags = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_BaseObject;
        mesh.object.pst_Base = &mesh.base;
    }
}

void Deform(benchmark::State &state) {
    for (auto _ : state) {
        for (Mesh &mesh : g_meshes) {
            // Flags left by the previous mesh are dropped, so each deform starts from the same
            // state.
            g_display->ul_DrawFlags = 0;
            Geometry_Deform(&mesh.object, mesh.geometry);
        }
        benchmark::ClobberMemory();
    }
    // Items are vertices, counted alike on both sides, so the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * kVertices);
}

void Plain(benchmark::State &state) {
    for (auto _ : state) {
        for (Mesh &mesh : g_meshes) {
            // The weighted parts are added up in g_target, which the meshes share, so the sums of
            // the mesh before must go first.
            std::memset(g_target.data(), 0, sizeof(MATH_tdst_Vector) * kVertices);
            const MATH_tdst_Vector *source = mesh.geometry->dst_Point;
            for (int b = kBones - 1; b >= 0; --b) {
                const GEO_tdst_Bone *bone = mesh.geometry->pst_Skin->dpst_Bones[b];
                MATH_tdst_Matrix m;
                // One product per bone lets the inner loop carry a vertex through both matrices
                // with a single transform.
                Matrix_Mul(&m, &bone->st_BindMatrix, &mesh.skeleton[size_t(b)]);
                for (uint32_t w = 0; w < bone->uw_NumberOfWeights; ++w) {
                    const uint32_t word = bone->p_Weights[w];
                    const MATH_tdst_Vector &p = source[word & 0xFFFF];
                    const float weight = GEO_WordAsFloat(word);
                    MATH_tdst_Vector &t = g_target[word & 0xFFFF];
                    // Each pass adds one bone's share of the moved point. After both of its bones,
                    // a vertex holds the blend of two positions, with weights that sum to just
                    // under or equal to 1 because of the cut in Word.
                    t.x += (p.x * m.Ix + p.y * m.Jx + p.z * m.Kx + m.T.x) * weight;
                    t.y += (p.x * m.Iy + p.y * m.Jy + p.z * m.Ky + m.T.y) * weight;
                    t.z += (p.x * m.Iz + p.y * m.Jz + p.z * m.Kz + m.T.z) * weight;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * kVertices);
}

} // namespace

int main(int argc, char **argv) {
    Setup();
    bench::RunFastestPair(argc, argv, "cpu skinning vs plain", {"cpu skinning", Deform}, {"plain", Plain}, 9, 0.05);
    for (Mesh &mesh : g_meshes) {
        // Setup takes no reference on the geometry, so one is taken here for the release to drop.
        GRO_AddRef(mesh.geometry);
        GRO_Release(mesh.geometry);
    }
    Display_Destroy(g_display);
    return 0;
}
