// bench_path: many one-grid searches (GRI_FindPath) on a 64 x 64 cell window
// with one cell in five blocked, between fixed pairs of free cells whose paths
// close fewer than 2,000 cells; beside them a plain best-first search with a
// std::priority_queue over the same cells, moves and step costs (lazy
// deletion, per-cell arrays). Ours keeps a list order a heap does not: its
// open list is scanned for the cheapest entry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/GRId/GRI_compute.h"
#include "support/ratio.h"

namespace {

constexpr int kSide = 64;
constexpr int kPairs = 64;
constexpr int kReach = 12; // targets lie within this many cells of their start in x and y

struct Pair {
    int sx, sy, tx, ty;
};

// grid holds raw pointers into cells and items, so those vectors must not be resized, and a copied
// Field would still point into the first one.
struct Field {
    GRI_tdst_Grid grid{};
    std::vector<uint8_t> cells = std::vector<uint8_t>(kSide * kSide);
    std::vector<GRI_tdst_PathItem> items = std::vector<GRI_tdst_PathItem>(kSide * kSide);
    std::vector<Pair> pairs;

    Field() {
        // 8 blocks of 8 cells make the 64 cells of kSide, so these must change together.
        grid.w_NbBlocksX = grid.w_NbBlocksY = grid.w_WindowWidth = grid.w_WindowHeight = 8;
        grid.uc_BlockSize = 8;
        grid.pc_Cells = cells.data();
        grid.pst_PathItems = items.data();
        std::mt19937 random(11);
        for (uint8_t &cell : cells) cell = random() % 5 == 0 ? GRI_C_Blocked : uint8_t(random() % 3);
        MATH_tdst_Vector points[kSide * 2];
        while (pairs.size() < kPairs) {
            Pair p{int(random() % kSide), int(random() % kSide), 0, 0};
            // The cast to int comes before the subtraction, so the offset can go negative. It runs
            // from -12 to 12 and the result is held in the grid: a start at 60 with a draw of 20
            // gives 68, stored as 63.
            p.tx = std::min(kSide - 1, std::max(0, p.sx + int(random() % (2 * kReach + 1)) - kReach));
            p.ty = std::min(kSide - 1, std::max(0, p.sy + int(random() % (2 * kReach + 1)) - kReach));
            if (Blocked(p.sx, p.sy) || Blocked(p.tx, p.ty) || (p.sx == p.tx && p.sy == p.ty)) continue;
            // Pairs our search cannot solve are dropped, so the timed list holds just targets it
            // reached.
            if (Ours(p, points) > 0) pairs.push_back(p);
        }
    }
    bool Blocked(int x, int y) const { return cells[y * kSide + x] & GRI_C_Blocked; }
    int Ours(const Pair &p, MATH_tdst_Vector *points) {
        MATH_tdst_Vector s{p.sx + 0.5f, p.sy + 0.5f, 0}, t{p.tx + 0.5f, p.ty + 0.5f, 0};
        return GRI_FindPath(nullptr, &grid, &grid, &s, &t, points, 1000.0f, kSide, kSide * 2);
    }
};

// The plain search: same neighbours, diagonal rule and step cost.
struct Plain {
    // Keeps a reference, so the Field must outlive it. The arrays are members to spare each search
    // an allocation.
    explicit Plain(const Field &field) : field(field) {}
    int Search(const Pair &p) {
        static constexpr int dx[8] = {0, 1, 0, -1, -1, 1, 1, -1}, dy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
        // The two straight neighbours of diagonal k are entries k - 4 and k - 3, and a diagonal
        // step needs both free. For k = 4, the step (-1, -1), they are (-1, 0) and (0, -1); the
        // fifth entry repeats the first for k = 7.
        static constexpr int sideX[5] = {-1, 0, 1, 0, -1}, sideY[5] = {0, -1, 0, 1, 0};
        std::fill(cost.begin(), cost.end(), -1.0f);
        std::fill(closed.begin(), closed.end(), 0);
        float len = std::sqrt(float((p.tx - p.sx) * (p.tx - p.sx) + (p.ty - p.sy) * (p.ty - p.sy)));
        // len is not zero, because Field refuses pairs whose start is their target.
        float ux = (p.tx - p.sx) / len, uy = (p.ty - p.sy) / len;
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        int start = p.sy * kSide + p.sx, target = p.ty * kSide + p.tx;
        cost[start] = 0.0f;
        parent[start] = -1;
        open.push({0.0f, start});
        while (!open.empty()) {
            auto [c, at] = open.top();
            open.pop();
            // A cell is pushed again whenever its cost falls; older entries are recognised here
            // and skipped.
            if (closed[at] || c > cost[at]) continue;
            closed[at] = 1;
            if (at == target) break;
            int x = at % kSide, y = at / kSide;
            for (int k = 0; k < 8; ++k) {
                int nx = x + dx[k], ny = y + dy[k];
                // The range test must come first, since Blocked indexes without one.
                if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide || field.Blocked(nx, ny)) continue;
                if (k >= 4 && (field.Blocked(x + sideX[k - 4], y + sideY[k - 4]) ||
                               field.Blocked(x + sideX[k - 3], y + sideY[k - 3])))
                    continue;
                int n = ny * kSide + nx;
                if (closed[n]) continue;
                // The distance to the target is charged on each step and adds up in cost, rather
                // than being an estimate kept apart from it.
                float step = float(std::abs(nx - p.tx) + std::abs(ny - p.ty));
                if (n != start) {
                    float ddx = float(nx - p.sx), ddy = float(ny - p.sy), dl = std::sqrt(ddx * ddx + ddy * ddy);
                    // The quotient is the cosine between the offset from the start and the
                    // straight line to the target: the charge is 20 on the line, 50 at a right
                    // angle, 80 straight behind.
                    step += 20.0f + 30.0f * std::fabs(1.0f - (ddx * ux + ddy * uy) / dl);
                }
                step += 10.0f * float((field.cells[n] & 0x3F) + (field.cells[at] & 0x3F));
                float next = cost[at] + step;
                if (cost[n] < 0.0f || next < cost[n]) {
                    cost[n] = next;
                    parent[n] = at;
                    open.push({next, n});
                }
            }
        }
        if (!closed[target]) return 0;
        int count = 0;
        // The start's parent is -1, so the count includes both ends: two adjacent cells give 2.
        for (int at = target; at >= 0; at = parent[at]) ++count;
        return count;
    }
    const Field &field;
    std::vector<float> cost = std::vector<float>(kSide * kSide);
    std::vector<uint8_t> closed = std::vector<uint8_t>(kSide * kSide);
    std::vector<int> parent = std::vector<int>(kSide * kSide);
};

Field *g_field;

void RunOurs(benchmark::State &state) {
    MATH_tdst_Vector points[kSide * 2];
    int64_t cells = 0;
    for (auto _ : state)
        for (const Pair &p : g_field->pairs) cells += g_field->Ours(p, points);
    benchmark::DoNotOptimize(cells);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}

void RunPlain(benchmark::State &state) {
    Plain plain(*g_field);
    int64_t cells = 0;
    for (auto _ : state)
        for (const Pair &p : g_field->pairs) cells += plain.Search(p);
    benchmark::DoNotOptimize(cells);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}

} // namespace

int main(int argc, char **argv) {
    Field field;
    g_field = &field;
    {
        MATH_tdst_Vector points[kSide * 2];
        Plain plain(field);
        int ours = 0, theirs = 0;
        // An untimed pass that shows the total path lengths of both searches side by side.
        for (const Pair &p : field.pairs) ours += field.Ours(p, points), theirs += plain.Search(p);
        std::printf("path cells over %d searches: ours %d, plain %d\n", kPairs, ours, theirs);
    }
    bench::RunFastestPair(argc, argv, "path vs plain", {"path", RunOurs}, {"plain best-first", RunPlain}, 9, 0.1);
    return 0;
}
