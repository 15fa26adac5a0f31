// Occlusion queries on a real device: a measured sprite (a stand-in for the
// flare, drawn through the engine links as a clip-space quad) behind a wall,
// off screen and in view, and the lives of the query sets across frames and
// device resets.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/engine_links.h"
#include "graphics/pc/occlusion_queries.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "platform/d3d/device.h"

#include <cmath>

namespace rendertest {
namespace {

// The measured modifier: its sizes, and where its sprite is drawn (clip space).
struct Sprite {
    float querySize = 0.4f, displaySize = 1.0f, push = 0.0f;
    float current = 0.5f; // half the display size
    float x = 0.0f, y = 0.0f, z = 0.5f;
    std::vector<float> ratios; // of its faded draws
};

class OcclusionTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        m_links = GFX_gst_EngineLinks;
        GFX_gst_EngineLinks.pfnf_OccludedBeginQuery = [](void *key) {
            auto *s = static_cast<Sprite *>(key);
            s->current = s->querySize / 2;
            return s->push;
        };
        GFX_gst_EngineLinks.pfnv_OccludedEndQuery = [](void *key) {
            auto *s = static_cast<Sprite *>(key);
            s->current = s->displaySize / 2;
        };
        GFX_gst_EngineLinks.pfnv_OccludedDraw = [](void *key, float ratio) {
            auto *s = static_cast<Sprite *>(key);
            s->ratios.push_back(ratio);
            // A glow sprite leaves the depth buffer alone, so both draws of a pair meet the same depths.
            g_PCRender.Device()->SetRenderState(d3d::RS_ZWRITEENABLE, 0);
            UseClipSpace();
            DrawElementQuad(s->x - s->current, s->y - s->current, s->x + s->current, s->y + s->current, 0xFFFFFF00u,
                            s->z);
        };
    }
    void TearDown() override {
        PCOcclusionQueries::ReleaseAll();
        GFX_gst_EngineLinks = m_links;
        DisplayDrawTest::TearDown();
    }
    // One frame: the wall over the left half of the picture, nearer than the
    // sprites, then the requests and the queries' pass.
    void Frame(std::initializer_list<Sprite *> requests) {
        d3d::Device *device = g_PCRender.Device();
        device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(d3d::RS_ZENABLE, 1);
        device->SetRenderState(d3d::RS_ZWRITEENABLE, 1);
        device->SetRenderState(d3d::RS_ZFUNC, d3d::CMP_LESSEQUAL);
        UseClipSpace();
        DrawElementQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0xFF808080u, 0.2f);
        for (Sprite *s : requests) PCOcclusionQueries::Request(s);
        PCOcclusionQueries::Render();
        m_display->st_Driver.Flip();
    }
    static float Ratio(Sprite &s) {
        const PCOcclusionQueries::QuerySet *set = PCOcclusionQueries::Find(&s);
        return set ? set->ratio : -1.0f;
    }

    GFX_tdst_EngineLinks m_links{};
};

TEST_F(OcclusionTest, aSpriteHalfBehindAWallReachesAboutHalfWithinThreeFrames) {
    Sprite half; // centred on the wall's edge
    Frame({&half});
    const PCOcclusionQueries::QuerySet *set = PCOcclusionQueries::Find(&half);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->issueIndex, 1u) << "the first frame issues a pair";
    ASSERT_EQ(half.ratios.size(), 3u) << "two query draws and the faded draw";
    EXPECT_EQ(half.ratios[2], 0.0f) << "nothing read yet in the first frame";
    for (int frame = 1; frame < 3 && std::fabs(Ratio(half) - 0.5f) > 0.1f; ++frame) Frame({&half});
    EXPECT_NEAR(Ratio(half), 0.5f, 0.1f);
    EXPECT_NEAR(half.ratios.back(), Ratio(half), 1e-6f) << "the faded draw gets the set's ratio";
    EXPECT_FLOAT_EQ(half.current, 0.5f) << "half the display size after the queries";
    EXPECT_LE(set->pending, PCOcclusionQueries::kInFlight);
}

TEST_F(OcclusionTest, aSpriteInFullViewReadsOneAndOffScreenZero) {
    Sprite clear, away;
    clear.x = 0.5f;
    away.x = 5.0f; // no pixel: a total of 0
    for (int frame = 0; frame < 4; ++frame) Frame({&clear, &away});
    EXPECT_NEAR(Ratio(clear), 1.0f, 0.02f);
    EXPECT_EQ(Ratio(away), 0.0f);
}

TEST_F(OcclusionTest, aSetNotRequestedIsFreedUnlessNothingWasRequested) {
    Sprite a, b;
    a.x = 0.5f, b.x = 0.6f;
    for (int frame = 0; frame < 4; ++frame) Frame({&a, &b});
    ASSERT_GT(Ratio(a), 0.5f);
    Frame({}); // no request at all: nothing is freed
    EXPECT_EQ(PCOcclusionQueries::PreviousCount(), 2u);
    EXPECT_GT(Ratio(a), 0.5f);
    Frame({&b}); // b carried over, a left out while b asks
    Frame({&b});
    EXPECT_EQ(PCOcclusionQueries::Find(&a), nullptr);
    EXPECT_GT(Ratio(b), 0.5f);
    Frame({&a, &b});
    EXPECT_EQ(a.ratios.back(), 0.0f) << "a new set starts from 0";
}

TEST_F(OcclusionTest, everySetIsFreedBeforeADeviceReset) {
    Sprite a;
    for (int frame = 0; frame < 2; ++frame) Frame({&a});
    ASSERT_NE(PCOcclusionQueries::Find(&a), nullptr);
    g_PCRender.ResetDevice();
    EXPECT_EQ(PCOcclusionQueries::CurrentCount(), 0u);
    EXPECT_EQ(PCOcclusionQueries::PreviousCount(), 0u);
    Frame({&a});
    EXPECT_NE(PCOcclusionQueries::Find(&a), nullptr) << "requests after the reset make new sets";
}

} // namespace
} // namespace rendertest
