// bench_kit: 512 transparent objects a frame (within the list's 513 object
// entries) at random depths and sort layers, queued on the depth-sorted list
// and drawn through do-nothing driver slots, against the plain way of doing
// the same: copy the same (key, object, matrix) entries into an array,
// std::sort them by bucket and key, and walk them with the same draw.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

// Times two ways of drawing the same 512 objects, bucket by bucket and far to near within a
// bucket: the engine's depth list, and a copied array put through std::sort. Setup fills the
// shared g_items once and installs a render that only counts, so the sides differ in how they
// order the work. Setup has to run before either frame function, and main uses the counter to
// check both sides before any timing starts.
constexpr int kObjects = 512;

// Setup links object to base, base to visual and visual to graphic inside the same Item. Copying
// or moving an Item would leave those pointers aimed at the old one, so g_items is sized once and
// never grows.
struct Item {
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    GraphicObject graphic{};
    OBJ_tdst_GameObject object{};
    MATH_tdst_Matrix matrix;
    float depth;
    int bucket;
};

// The matrix is held by value, so std::sort moves whole matrices about and that cost is part of
// the sort side's time.
struct Entry {
    int bucket;
    float key;
    OBJ_tdst_GameObject *object;
    MATH_tdst_Matrix matrix;
};

DisplayData *g_display;
std::vector<Item> g_items(kObjects);
std::vector<Entry> g_entries;
int g_drawn;

void Render(OBJ_tdst_GameObject *) { ++g_drawn; }

void Setup() {
    MATH_InitModule();
    g_display = Display_Create();
    DisplayDriver &d = g_display->st_Driver;
    d.SetMatrix = [](const MATH_tdst_Matrix *) {};
    GFX_gpst_CurrentDisplay = g_display;
    GFX_InitTypeTable();
    // Set after GFX_InitTypeTable, so that filling the table cannot replace the counting render.
    GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = Render;
    DepthList_Init();
    MatrixStack_Reset(&g_display->st_MatrixStack, nullptr);
    std::mt19937 random(5);
    // Depths start at 0.5, which keeps the 1 / z key in SortFrame finite and positive.
    std::uniform_real_distribution<float> depth(0.5f, 2000.0f);
    std::uniform_int_distribution<int> layer(-4, 3);
    for (Item &item : g_items) {
        GraphicObject_Init(&item.graphic, GRO_C_TypeGeometry);
        item.visual.pst_GraphicObject = &item.graphic;
        item.base.pst_Visual = &item.visual;
        item.object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        item.object.pst_Base = &item.base;
        item.depth = depth(random);
        // Layers -4 to 3 become buckets 0 to 7.
        item.bucket = layer(random) + 4;
        Matrix_SetIdentity(&item.matrix);
        item.matrix.T = {1.0f, 2.0f, item.depth};
        // The type bits have to agree with the numbers: T was written by hand on an identity
        // matrix, so its bit is added by hand too.
        item.matrix.lType |= MATH_Ci_Translation;
    }
    // Room for every entry up front, so SortFrame's push_back does not allocate while being timed.
    g_entries.reserve(kObjects);
}

// What the list does per node: the matrix pushed and handed over, the render, the drop.
void DrawEntry(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    MatrixStack *stack = &g_display->st_MatrixStack;
    MatrixStack_Push(stack, matrix);
    g_display->pst_CurrentMatrix = stack->pst_Top;
    g_display->st_Driver.SetMatrix(matrix);
    g_display->pst_Object = object;
    static_cast<GraphicObject *>(OBJ_pst_GetVisual(object)->pst_GraphicObject)->pst_Type->pfn_Render(object);
    MatrixStack_Drop(stack);
}

// DepthList_QueueObject is given no matrix, so each item's matrix is first made the base of the
// display's stack.
void DepthListFrame() {
    for (Item &item : g_items) {
        MatrixStack_Reset(&g_display->st_MatrixStack, &item.matrix);
        DepthList_SelectBucket(item.bucket);
        g_display->ul_DrawFlags = 0;
        DepthList_QueueObject(g_display, &item.object);
    }
    // Drops the last item's matrix, which the loop left on the stack, before the list draws.
    MatrixStack_Reset(&g_display->st_MatrixStack, nullptr);
    DepthList_DrawAll();
}

void SortFrame() {
    g_entries.clear();
    for (Item &item : g_items) g_entries.push_back({item.bucket, 1.0f / item.matrix.T.z, &item.object, item.matrix});
    // Higher buckets come first, then smaller keys, which are the farther objects: z = 2000 gives
    // 0.0005 and is drawn before z = 0.5, which gives 2.
    std::sort(g_entries.begin(), g_entries.end(), [](const Entry &a, const Entry &b) {
        return a.bucket != b.bucket ? a.bucket > b.bucket : a.key < b.key;
    });
    MatrixStack_Reset(&g_display->st_MatrixStack, nullptr);
    for (const Entry &entry : g_entries) DrawEntry(entry.object, &entry.matrix);
}

void Run(benchmark::State &state, void (*frame)()) {
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

// Both sides must draw every object once a frame.
bool DrawsEveryObject(void (*frame)()) {
    g_drawn = 0;
    frame();
    return g_drawn == kObjects;
}

} // namespace

int main(int argc, char **argv) {
    Setup();
    benchmark::internal::Benchmark *benchmarks[] = {
        benchmark::RegisterBenchmark("drawlist", Run, DepthListFrame),
        benchmark::RegisterBenchmark("sort", Run, SortFrame),
    };
    for (benchmark::internal::Benchmark *b : benchmarks) bench::WithFastest(b);
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    // Runs each side once outside the timing; a mismatch ends the program before any ratio is
    // printed.
    if (!DrawsEveryObject(DepthListFrame) || !DrawsEveryObject(SortFrame)) {
        std::fprintf(stderr, "the two sides did not draw the same objects\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("drawlist vs sort", "drawlist", "sort");
    Display_Destroy(g_display);
    return 0;
}
