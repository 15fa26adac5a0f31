// The reduction of a pass's rows against a plain reference that, for each
// row, walks every row of the pass: on random passes of several bodies (with
// and without dynamics, ranks and speeds, transfers, rows of later
// iterations) both leave the same table, the same touched objects and the
// same pass flags.
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engine/WORld/WORview.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNspeed.h"
#include "tests/engine/collision/col_contact_fixture.h"
#include "tests/engine/collision/col_report_rows.h"

namespace {

// The reduction as a walk of the whole pass for each row.
namespace reference {

// The masks split the walks: 0x80 and 0x100000 keep a row out of the first only, 0x40 out of the
// second only, and the remaining bits, 0x800F3000, out of both. A row with neither 0x40 nor 0x80
// can be taken by both walks.
constexpr uint32_t kFirstWalkSkip = 0x801F3080, kSecondWalkSkip = 0x800F3040;
constexpr uint32_t kWallOrCeiling = COL_C_ReportWall | COL_C_ReportCeiling;

// Tells whether a row may be offered to COL_TransferReport, whose result still decides. B must
// exist and have dynamics; A needs them too unless its extended flags carry 0x0010.
bool Transferable(const COL_tdst_Report &row) {
    OBJ_tdst_GameObject *a = row.pst_A, *b = row.pst_B;
    if (!b) return false;
    const bool keeps = a->pst_Extended && (a->pst_Extended->uw_Flags & 0x0010);
    return (keeps && AI_EvalFunc_DYNGet_C(b)) || (AI_EvalFunc_DYNGet_C(a) && AI_EvalFunc_DYNGet_C(b));
}

// Leaves the winning wall row at index and marks the other eligible rows of the same A behind it
// as duplicates. r keeps pointing at the slot, so after a swap it reads the current winner. With
// sphere pushes of 0.3, 0.1 and 0.2 and no no-slide bit, the squares are 0.09, 0.01 and 0.04: the
// second is swapped in and the third loses.
void KeepOneWallContact(COL_tdst_Report *rows, int index, int end) {
    COL_tdst_Report *r = &rows[index];
    float smallest = Vec3_SquaredLength(&r->st_Correction);
    for (int j = index + 1; j < end; ++j) {
        COL_tdst_Report *q = &rows[j];
        if (q->pst_A != r->pst_A || (q->ul_Flags & kSecondWalkSkip)) continue;
        float e = Vec3_SquaredLength(&r->st_Correction), o = Vec3_SquaredLength(&q->st_Correction);
        bool take;
        // A row without the sphere bit yields only to a longer one also without it; a no-slide
        // sphere row only to a longer no-slide row; a plain sphere row to any non-sphere or
        // no-slide row, or to a shorter one. Once the winner has left the plain sphere case it
        // cannot return to it, so smallest matters only until then.
        if (!(r->ul_Flags & COL_C_ReportSphere))
            take = !((q->ul_Flags & COL_C_ReportSphere) || o <= e);
        else if (r->ul_Flags & COL_C_ReportNoSlide)
            take = !(!(q->ul_Flags & COL_C_ReportNoSlide) || o <= e);
        else
            take = !(q->ul_Flags & COL_C_ReportSphere) || (q->ul_Flags & COL_C_ReportNoSlide) || o < smallest;
        if (take) {
            std::swap(*r, *q);
            if (o < smallest) smallest = o;
        }
        // After a swap q holds the former winner, so the mark falls on the loser either way.
        q->ul_Flags |= COL_C_ReportDuplicate;
    }
}

// Runs the first walk to its end before the second starts, so wall rows that a ground row
// displaces are already marked. The row count is read anew at each step because a transfer can
// append a mirrored row, which the same walk then reaches.
void Reduce(COL_tdst_Context *context, OBJ_tdst_GameObject *followed) {
    WOR_tdst_World *world = context->pst_World;
    COL_tdst_Report *rows = world->dst_Reports;
    const int first = COL_PassFirstReport(context);
    for (int i = first; i < world->l_NbReports; ++i) {
        COL_tdst_Report *r = &rows[i];
        if (r->ul_Flags & kFirstWalkSkip) continue;
        OBJ_tdst_GameObject *a = r->pst_A;
        if (Transferable(*r) && COL_TransferReport(i, context)) {
            COL_MarkTouchedObject(context, r->pst_B, 256);
            continue;
        }
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
        if (a == followed && zoneSet) zoneSet->uw_PassFlags |= COL_C_PassFollowed;
        bool dropped = false;
        // Starts at first, not at i + 1, so walls standing before the deciding row are dropped as
        // well.
        for (int j = first; j < world->l_NbReports; ++j) {
            COL_tdst_Report *q = &rows[j];
            if (j == i || q->pst_A != a || !(q->ul_Flags & kWallOrCeiling) || (q->ul_Flags & 0xF0000) ||
                (q->ul_Flags & COL_C_ReportDuplicate))
                continue;
            q->ul_Flags |= COL_C_ReportDuplicate;
            dropped = true;
        }
        if (dropped) COL_MarkTouchedObject(context, a, 16);
        for (int j = i + 1; j < world->l_NbReports; ++j) {
            COL_tdst_Report *q = &rows[j];
            if (q->pst_A != a || (q->ul_Flags & 0x103080)) continue;
            // Strictly greater, so of equal pushes the earlier row's values stay. Only correction,
            // normal, B and flags are taken over; the kept row's point, material and fraction
            // remain its own.
            if (q->st_Correction.z > r->st_Correction.z) {
                r->st_Correction = q->st_Correction;
                r->st_Normal = q->st_Normal;
                r->pst_B = q->pst_B;
                r->ul_Flags = q->ul_Flags;
            }
            q->ul_Flags |= COL_C_ReportDuplicate;
        }
        if (zoneSet && (zoneSet->uw_PassFlags & COL_C_PassFollowed))
            COL_MarkTouchedObject(context, a, 512);
        else if (!(r->ul_Flags & COL_C_ReportSphere))
            COL_MarkTouchedObject(context, a, 128);
    }
    for (int i = first; i < world->l_NbReports; ++i) {
        COL_tdst_Report *r = &rows[i];
        if (r->ul_Flags & kSecondWalkSkip) continue;
        OBJ_tdst_GameObject *a = r->pst_A;
        // Set before the transfer is tried, so A gets the bit even when its row goes to B.
        if (COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a)) zoneSet->uw_PassFlags |= COL_C_PassFollowed;
        if (Transferable(*r) && COL_TransferReport(i, context)) {
            COL_MarkTouchedObject(context, r->pst_B, 256);
            continue;
        }
        if (!(r->ul_Flags & COL_C_ReportSingleStep)) KeepOneWallContact(rows, i, world->l_NbReports);
        COL_MarkTouchedObject(context, a, 64);
    }
}

} // namespace reference

// What a reduction leaves: the rows, the touched objects and each body's pass flags.
struct Outcome {
    std::vector<COL_tdst_Report> rows;
    std::vector<OBJ_tdst_GameObject *> touched;
    std::vector<uint16_t> passFlags;
    bool operator==(const Outcome &o) const {
        // The size test comes first so memcmp stays inside both arrays. Comparing bytes makes
        // floats match bit for bit, without tolerance.
        return rows.size() == o.rows.size() &&
               std::memcmp(rows.data(), o.rows.data(), rows.size() * sizeof(COL_tdst_Report)) == 0 &&
               touched == o.touched && passFlags == o.passFlags;
    }
};

struct ReduceDiff : ContactFixture {
    // The order matters: Take stores and Restore reads the pass flags by position in this list.
    std::vector<OBJ_tdst_GameObject *> bodies;

    // Bodies with dynamics and without, of random ranks, speeds and keep flags.
    void MakeBodies(std::mt19937 &random, int count) {
        std::uniform_real_distribution<float> speed(0, 4);
        for (int i = 0; i < count; ++i) {
            const bool dynamic = random() % 4 != 0;
            OBJ_tdst_GameObject *o = Zoned(float(i), 0, 0,
                                           OBJ_C_IdentityFlag_ZoneSetA | (dynamic ? OBJ_C_IdentityFlag_Dyna : 0u));
            if (dynamic) {
                DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
                DYN_Init(dyn, DYN_C_DefaultFlags | (random() % 3 == 0 ? DYN_C_TwoBody : 0u), 1.0f, DYN_C_NoLimit,
                         DYN_C_NoLimit, &MATH_gst_ZeroVector, &o->pst_Matrices[0].T);
                const MATH_tdst_Vector v{speed(random), speed(random), 0};
                AI_DYNSpeedVectorSet(dyn, &v);
            }
            ZoneSet(o)->uc_Byte = uint8_t(random() % 3);
            if (random() % 5 == 0) o->pst_Extended->uw_Flags |= 0x0010;
            bodies.push_back(o);
        }
    }

    void PutRows(std::mt19937 &random, int count) {
        static constexpr uint32_t kBits[] = {COL_C_ReportSphere,      COL_C_ReportGround,     COL_C_ReportWall,
                                             COL_C_ReportNoSlide,     COL_C_ReportDuplicate,  COL_C_ReportMaterialMatch,
                                             COL_C_ReportForceSlide,  COL_C_ReportSingleStep, COL_C_ReportCeiling,
                                             COL_C_ReportSwept,       COL_C_ReportRejected};
        std::uniform_real_distribution<float> unit(-1, 1);
        for (int i = 0; i < count && world->l_NbReports < COL_C_MaxReports; ++i) {
            OBJ_tdst_GameObject *a = bodies[random() % bodies.size()];
            OBJ_tdst_GameObject *b = random() % 4 == 0 ? nullptr : bodies[random() % bodies.size()];
            uint32_t flags = random() % 2 ? COL_C_ReportWall : COL_C_ReportGround;
            // Each bit is added with a chance of one in six, so a row can be ground and wall at
            // once or arrive already marked as a duplicate.
            for (uint32_t bit : kBits)
                if (random() % 6 == 0) flags |= bit;
            // The order in which the two vector arguments draw their numbers is up to the
            // compiler, so the rows may differ between builds; the comparison holds regardless, as
            // both reductions start from the same table.
            PutReportRow(world, a, b, {unit(random), unit(random), unit(random)}, flags, {0, 0, 0},
                         {unit(random), unit(random), unit(random)});
        }
    }

    Outcome Take() {
        Outcome o;
        o.rows.assign(world->dst_Reports, world->dst_Reports + world->l_NbReports);
        o.touched.assign(context.apst_Iterate, context.apst_Iterate + context.uc_NbIterate);
        for (OBJ_tdst_GameObject *b : bodies) o.passFlags.push_back(ZoneSet(b)->uw_PassFlags);
        return o;
    }
    // Puts back just what Take recorded. A reduction that comes to change further state needs that
    // state added to Outcome, or the second run starts from a different world.
    void Restore(const Outcome &o) {
        std::memcpy(world->dst_Reports, o.rows.data(), o.rows.size() * sizeof(COL_tdst_Report));
        world->l_NbReports = int32_t(o.rows.size());
        context.l_NbReports = world->l_NbReports;
        context.uc_NbIterate = uint8_t(o.touched.size());
        std::copy(o.touched.begin(), o.touched.end(), context.apst_Iterate);
        for (size_t i = 0; i < bodies.size(); ++i) ZoneSet(bodies[i])->uw_PassFlags = o.passFlags[i];
    }
};

TEST_F(ReduceDiff, theChainedReductionLeavesWhatTheWalkOfThePassLeaves) {
    struct Case {
        int bodies, rows, laterRows; // laterRows: a later iteration's rows after the first rows
    } cases[] = {{1, 8, 0}, {3, 20, 0}, {6, 60, 0}, {6, 40, 30}, {12, 400, 0}, {40, 900, 90}};
    int transfers = 0;
    for (const Case &c : cases)
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << c.bodies << " bodies, " << c.rows << "+" << c.laterRows
                                            << " rows, seed " << seed);
            std::mt19937 random(seed * 7919u + uint32_t(c.rows));
            bodies.clear();
            world->l_NbReports = 0;
            context.uc_NbIterate = 0;
            context.l_InIteration = 0;
            context.l_IterFirstReport = 0;
            MakeBodies(random, c.bodies);
            PutRows(random, c.rows);
            if (c.laterRows) {
                // The iteration is entered between the two batches: with 40 and 30 rows, the later
                // ones start at index 40.
                context.l_InIteration = 1;
                context.l_IterFirstReport = world->l_NbReports;
                PutRows(random, c.laterRows);
            }
            OBJ_tdst_GameObject *followed = nullptr;
            // Seeds 3, 6, 9 and 12 run with a followed body. The reference takes it as a
            // parameter; COL_ReduceReports is given only the context, so the first view must name
            // it.
            if (seed % 3 == 0) {
                followed = bodies[seed % bodies.size()];
                world->pst_View[0].pst_Father = followed;
            }
            const Outcome before = Take();
            reference::Reduce(&context, followed);
            const Outcome expected = Take();
            Restore(before);
            COL_ReduceReports(&context);
            const Outcome got = Take();
            ASSERT_TRUE(got == expected);
            transfers += int(expected.rows.size() - before.rows.size());
            world->pst_View[0].pst_Father = nullptr;
        }
    // Without a single transfer the runs could agree while leaving that branch untested.
    EXPECT_GT(transfers, 0) << "the passes must mirror some rows to their B";
}

} // namespace
