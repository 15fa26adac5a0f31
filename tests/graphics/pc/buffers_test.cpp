// Vertex and index buffers and the buffer manager on a live device.
#include "draw_helpers.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_stream.h"
#include "platform/d3d/device.h"
#include "support/render_fixture.h"

#include <cstring>

namespace rendertest {
namespace {

using BuffersTest = RendererTest;

// Dynamic buffers are looked up by vertex format. The request for 5 vertices returns the buffer
// made for 100, and the count stands at 2 after the two requests.
TEST_F(BuffersTest, oneDynamicBufferPerFormatIsShared) {
    ASSERT_TRUE(StartRenderer());
    PCDynVertexBuffer *a = g_BufferMgr.GetDynamicVertexBuffer(100, 28, PCFVF_ScreenTextured);
    PCDynVertexBuffer *b = g_BufferMgr.GetDynamicVertexBuffer(5, 28, PCFVF_ScreenTextured);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->References(), 2);
    EXPECT_EQ(a->Capacity(), 100u) << "the count asked later is not compared";
    // Another stride and format gets a buffer of its own.
    EXPECT_NE(g_BufferMgr.GetDynamicVertexBuffer(10, 52, PCFVF_ScreenFourTextures), a);
    EXPECT_EQ(g_PCRender.DynamicBuffer()->Capacity(), PCRender::kDynamicVertices);
    // 36 bytes is one ElementVertex: nine 4-byte fields (position, normal, colour and one
    // coordinate pair).
    EXPECT_EQ(g_PCRender.DynamicBuffer()->Stride(), 36u);
}

// Reserve places vertices at the cursor while they fit, goes back to vertex 0 when they don't, and
// reallocates when the request exceeds the whole capacity. The lock flags follow from that choice.
TEST_F(BuffersTest, reserveWrapsAtTheEndAndRestartsWithADiscardingLock) {
    ASSERT_TRUE(StartRenderer());
    PCDynVertexBuffer *buffer = g_BufferMgr.GetDynamicVertexBuffer(4, 20, PCFVF_PointSprite);
    uint8_t *first = buffer->Reserve(4);
    EXPECT_EQ(buffer->PendingLockFlags(), uint32_t(d3d::LOCK_DISCARD | d3d::LOCK_NOSYSLOCK));
    buffer->Upload();
    EXPECT_EQ(buffer->Cursor(), 4u);
    // The cursor is at 4 of 4, so four more vertices don't fit. The write restarts at vertex 0,
    // and the discarding lock keeps it from disturbing data that earlier draws may still read.
    uint8_t *again = buffer->Reserve(4);
    EXPECT_EQ(again, first);
    EXPECT_EQ(buffer->Start(), 0u);
    EXPECT_EQ(buffer->PendingLockFlags(), uint32_t(d3d::LOCK_DISCARD | d3d::LOCK_NOSYSLOCK));
    buffer->Upload();

    PCDynVertexBuffer *wide = g_BufferMgr.GetDynamicVertexBuffer(8, 24, PCFVF_Sprite);
    wide->Reserve(3);
    wide->Upload();
    // Vertices 3 to 5 fit in the 8, so they are appended. The no-overwrite lock promises the
    // device that vertices 0 to 2 stay untouched.
    wide->Reserve(3);
    EXPECT_EQ(wide->Start(), 3u);
    EXPECT_EQ(wide->PendingLockFlags(), uint32_t(d3d::LOCK_NOOVERWRITE | d3d::LOCK_NOSYSLOCK));
    wide->Upload();
    wide->Reserve(20); // grows: a fresh buffer from vertex 0
    EXPECT_EQ(wide->Capacity(), 20u);
    EXPECT_EQ(wide->Start(), 0u);
    EXPECT_NE(wide->DeviceBuffer(), nullptr);

    // A new frame rewinds the cursor and drops the pending count, so nothing reserved in one frame
    // carries over to the next.
    g_BufferMgr.NewFrame();
    EXPECT_EQ(wide->Cursor(), 0u);
    EXPECT_EQ(wide->Pending(), 0u);
}

// Each quad takes six indices over four vertices: quad n draws (4n, 4n+1, 4n+2) and (4n, 4n+2,
// 4n+3). Growing keeps the same object, so a pointer obtained earlier stays valid while its count
// changes.
TEST_F(BuffersTest, quadBufferGrowsAndRefills) {
    ASSERT_TRUE(StartRenderer());
    PCIndexBuffer *quads = g_BufferMgr.GetQuadIndexBuffer(1);
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(quads->Count(), 6u);
    EXPECT_EQ(g_BufferMgr.GetQuadIndexBuffer(3), quads);
    // Fatal on a mismatch, because the comparison below reads all 18 indices.
    ASSERT_EQ(quads->Count(), 18u);
    const uint16_t expected[18] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    EXPECT_EQ(std::memcmp(quads->Data(), expected, sizeof expected), 0);
    // The refill changed only the system copy; the device sees it after an upload.
    EXPECT_TRUE(quads->IsDirty());
    EXPECT_EQ(g_BufferMgr.GetQuadIndexBuffer(2)->Count(), 18u) << "never shrinks";
    // The limit is 16384 quads: they use 65536 vertices, and the last index, 65535, is the largest
    // a uint16_t holds. One quad more is answered with null and a log line.
    EXPECT_EQ(g_BufferMgr.GetQuadIndexBuffer(kMaxQuads)->Count(), kMaxQuads * 6);
    EXPECT_EQ(g_BufferMgr.GetQuadIndexBuffer(kMaxQuads + 1), nullptr);
    EXPECT_NE(LogText().find("16385 quads asked"), std::string::npos);
}

TEST_F(BuffersTest, releasedBufferLivesUntilTheNextFrame) {
    ASSERT_TRUE(StartRenderer());
    // Empties the queue of anything released during start-up, so the counts below start from zero.
    g_BufferMgr.NewFrame();
    PCIndexBuffer *indices = g_BufferMgr.CreateIndexBuffer(6);
    PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(4, 36, PCFVF_Element);
    // Creation gives one reference. This pair goes to 2 and back to 1, so nothing is queued; only
    // the last Release queues the buffer.
    indices->AddRef();
    indices->Release();
    EXPECT_EQ(g_BufferMgr.ReleasedCount(), 0u);
    indices->Release();
    vertices->Release();
    EXPECT_EQ(g_BufferMgr.ReleasedCount(), 2u);
    // Still usable by the frame's draws: the copy and the device buffer are alive.
    indices->Data()[0] = 7;
    indices->MarkDirty();
    indices->Upload();
    EXPECT_FALSE(indices->IsDirty());
    // The new frame empties the queue, so neither pointer may be used from here on.
    g_BufferMgr.NewFrame();
    EXPECT_EQ(g_BufferMgr.ReleasedCount(), 0u);
}

// A refused creation still returns an object, with a null device buffer. Callers have to test
// DeviceBuffer() and not the returned pointer, and they still owe the object a Release.
TEST_F(BuffersTest, refusedCreationWritesTheErrorCodeAndLogs) {
    ASSERT_TRUE(StartRenderer());
    // A buffer larger than the device takes: zero bytes is refused by the device.
    PCVertexBuffer *empty = g_BufferMgr.CreateVertexBuffer(0, 36, PCFVF_Element);
    EXPECT_EQ(empty->DeviceBuffer(), nullptr);
    EXPECT_EQ(LastErrorCode(), 1002);
    EXPECT_NE(LogText().find("[D3DError] PCVertexBuffer::Init() - Call to IDirect3DDevice9::CreateVertexBuffer() "
                             "failed [D3DERR_INVALIDCALL]\n"),
              std::string::npos)
        << LogText();
    PCIndexBuffer *noIndices = g_BufferMgr.CreateIndexBuffer(0);
    EXPECT_EQ(noIndices->DeviceBuffer(), nullptr);
    EXPECT_NE(LogText().find("[D3DError] PCIndexBuffer::Init() - Call to IDirect3DDevice9::CreateIndexBuffer() "
                             "failed"),
              std::string::npos);
    empty->Release();
    noIndices->Release();
}

// The two kinds of buffer go through a reset differently: a static vertex buffer keeps its object
// and contents, while the manager lets go of the quad buffer and makes another at the next
// request.
TEST_F(BuffersTest, deviceResetKeepsStaticContentsAndRemakesTheQuadBuffer) {
    ASSERT_TRUE(StartRenderer());
    PCIndexBuffer *quads = g_BufferMgr.GetQuadIndexBuffer(2);
    // One reference is the manager's and one the caller's.
    EXPECT_EQ(quads->References(), 2);
    PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(3, 36, PCFVF_Element);
    vertices->Data()[5] = 42;
    vertices->Upload();
    g_PCRender.ResetDevice();
    ASSERT_TRUE(g_PCRender.HasDevice());
    EXPECT_EQ(quads->References(), 1) << "the manager dropped its reference";
    EXPECT_NE(vertices->DeviceBuffer(), nullptr);
    EXPECT_FALSE(vertices->IsDirty()) << "restored and uploaded";
    EXPECT_EQ(vertices->Data()[5], 42);
    // The pointers can be compared because the test still holds the old buffer; had it been freed,
    // the new one could have landed at the same address.
    EXPECT_NE(g_BufferMgr.GetQuadIndexBuffer(1), quads);
    quads->Release();
    vertices->Release();
}

// Zero triangles with a null index list create no index buffer, and both draw calls count that as
// success. The black fill must survive them.
TEST_F(BuffersTest, emptyElementDrawsNothingAndSucceeds) {
    ASSERT_TRUE(StartRenderer());
    PCElementIndices element;
    element.Create(0, nullptr);
    EXPECT_EQ(element.Buffer(), nullptr);
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    EXPECT_TRUE(element.Draw(g_PCRender.Device()));
    EXPECT_TRUE(element.FlushAndDraw(0));
    EXPECT_EQ(PixelAt(32, 32), 0xFF000000u);
}

// The quad spans x from -1 to 0 in clip space, the left half of the target, so column 16 turns
// green and column 48 keeps the black fill.
TEST_F(BuffersTest, elementIndicesDrawTheirTrianglesFromStreamZero) {
    ASSERT_TRUE(StartRenderer());
    PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(4, sizeof(ElementVertex), PCFVF_Element);
    auto *v = reinterpret_cast<ElementVertex *>(vertices->Data());
    v[0] = {-1, -1, 0.5f, 0, 0, 1, 0xFF00FF00u, 0, 0};
    v[1] = {0, -1, 0.5f, 0, 0, 1, 0xFF00FF00u, 0, 0};
    v[2] = {0, 1, 0.5f, 0, 0, 1, 0xFF00FF00u, 0, 0};
    v[3] = {-1, 1, 0.5f, 0, 0, 1, 0xFF00FF00u, 0, 0};
    vertices->MarkDirty();
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    PCElementIndices element;
    // The count is in triangles: 2 here, for six indices.
    element.Create(2, indices);
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    UseClipSpace();
    g_PCStream.SetDrawMode(6, vertices, nullptr);
    EXPECT_EQ(g_PCStream.Stream0(), nullptr) << "modes 6 and above store only the mode";
    // Mode 6 leaves stream 0 alone, so the vertices are bound through mode 2 first and mode 6 is
    // selected again afterwards. Without this detour the indexed draw would have no vertices to
    // read.
    g_PCStream.SetDrawMode(2, vertices, nullptr); // stores stream 0
    g_PCStream.SetDrawMode(6, vertices, nullptr);
    EXPECT_TRUE(element.FlushAndDraw(0));
    EXPECT_EQ(PixelAt(16, 32), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(48, 32), 0xFF000000u);
    element.Release();
    vertices->Release();
}

} // namespace
} // namespace rendertest
