// Buffers, textures and their locks, resources made on another thread, and
// Reset's treatment of the pools.
#include "d3d_fixture.h"

#include <cstring>
#include <thread>

namespace d3dtest {

namespace {

// Fills buffers and textures through locks, draws from them and reads the pixels back, and checks
// which calls the device must refuse. Accepted and refused calls are mixed within a test, so the
// locks, bindings and references left by one step decide what the next returns, and the order of
// statements counts. Quads are four vertices in triangle-strip order; WriteRect moves their
// corners by -0.5 as DrawRect does. Tests unbind their buffers and textures before releasing them,
// since TearDown only frees the device, the Direct3D object and the window.
void WriteRect(TlVertex *v, float x0, float y0, float x1, float y1, Color c) {
    v[0] = {x0 - 0.5f, y0 - 0.5f, 0, 1, c, 0xFF000000, 0, 0};
    v[1] = {x1 - 0.5f, y0 - 0.5f, 0, 1, c, 0xFF000000, 1, 0};
    v[2] = {x0 - 0.5f, y1 - 0.5f, 0, 1, c, 0xFF000000, 0, 1};
    v[3] = {x1 - 0.5f, y1 - 0.5f, 0, 1, c, 0xFF000000, 1, 1};
}

} // namespace

// The world loader's case: buffer and texture made and filled on a second
// thread draw correctly once the render thread uses them; the second thread
// itself may not draw.
TEST_F(DeviceTest, ResourcesFilledOnSecondThreadDrawOnRenderThread) {
    VertexBuffer *vb = nullptr;
    Texture *texture = nullptr;
    Result drawOffThread = OK;
    std::thread loader([&] {
        // ASSERT in a lambda only leaves the lambda, so a failed step here does not end the test;
        // the null checks after join() do that.
        ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(TlVertex), USAGE_WRITEONLY, kTlFvf, POOL_MANAGED, &vb), OK);
        void *data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), OK);
        // Covers only the left half of the target, so the right half must keep the clear colour.
        WriteRect(static_cast<TlVertex *>(data), 0, 0, kSize / 2, kSize, 0xFFFFFFFF);
        ASSERT_EQ(vb->Unlock(), OK);
        ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture), OK);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), OK);
        Color texels[4] = {0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000};
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t *>(locked.bits) + y * locked.pitch, texels + 2 * y, 8);
        ASSERT_EQ(texture->UnlockRect(0), OK);
        drawOffThread = m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
    });
    loader.join();
    EXPECT_EQ(drawOffThread, ERR_INVALIDCALL);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(texture, nullptr);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetFVF(kTlFvf);
    m_device->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    ASSERT_EQ(m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), OK);
    std::vector<Color> p = ReadBack();
    // With two texels over 64 rows, row 10 falls in the green upper texel and row 50 in the red
    // lower one; column 50 lies outside the quad.
    EXPECT_TRUE(ColorNear(p[10 * kSize + 10], 0xFF00FF00, 0));
    EXPECT_TRUE(ColorNear(p[50 * kSize + 10], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(p[10 * kSize + 50], 0xFF000000, 0));
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    // Released on another thread: the OpenGL names wait for the render thread.
    std::thread([&] {
        vb->Release();
        texture->Release();
    }).join();
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
}

// The render thread can be handed to another thread (the movie thread) and
// back; while one thread owns the context the other may not draw.
TEST_F(DeviceTest, RenderThreadHandOver) {
    EXPECT_EQ(m_device->AcquireContext(), ERR_INVALIDCALL); // already owned
    ASSERT_EQ(m_device->ReleaseContext(), OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0), ERR_INVALIDCALL);
    Result acquired = ERR_FAIL, cleared = ERR_FAIL, released = ERR_FAIL;
    std::thread movie([&] {
        acquired = m_device->AcquireContext();
        cleared = m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        released = m_device->ReleaseContext();
    });
    movie.join();
    EXPECT_EQ(acquired, OK);
    EXPECT_EQ(cleared, OK);
    EXPECT_EQ(released, OK);
    // Taken back before the pixel is read and before TearDown releases the device on this thread.
    // Red shows that the movie thread's clear took effect; the refused one was blue.
    ASSERT_EQ(m_device->AcquireContext(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(7, 7), 0xFFFF0000, 0));
}

// A dynamic buffer written from a cursor with NOOVERWRITE keeps what earlier
// draws used; a DISCARD lock starts over.
TEST_F(DeviceTest, DynamicBufferDiscardAndNoOverwrite) {
    VertexBuffer *vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(8 * sizeof(TlVertex), USAGE_DYNAMIC | USAGE_WRITEONLY, kTlFvf, POOL_DEFAULT, &vb), OK);
    m_device->SetFVF(kTlFvf);
    m_device->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    void *data;
    ASSERT_EQ(vb->Lock(0, 4 * sizeof(TlVertex), &data, LOCK_DISCARD), OK);
    WriteRect(static_cast<TlVertex *>(data), 0, 0, 32, 64, 0xFFFF0000);
    vb->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), OK);
    // Offsets are in bytes: a TlVertex has 32, so the second quad starts at 128. NOOVERWRITE
    // promises that the range used by the earlier draw is left alone, which lets the buffer be
    // written without waiting for that draw.
    ASSERT_EQ(vb->Lock(4 * sizeof(TlVertex), 4 * sizeof(TlVertex), &data, LOCK_NOOVERWRITE), OK);
    WriteRect(static_cast<TlVertex *>(data), 32, 0, 64, 64, 0xFF00FF00);
    vb->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(PT_TRIANGLESTRIP, 4, 2), OK);
    std::vector<Color> p = ReadBack();
    // Read only after both draws, so red on the left shows that the second write did not disturb
    // the first quad.
    EXPECT_TRUE(ColorNear(p[5 * kSize + 5], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(p[5 * kSize + 60], 0xFF00FF00, 0));
    // Writes vertices 0 to 3 again after a discard. The new quad covers the whole target, so (60,
    // 60), green until now, has to turn blue.
    ASSERT_EQ(vb->Lock(0, 4 * sizeof(TlVertex), &data, LOCK_DISCARD), OK);
    WriteRect(static_cast<TlVertex *>(data), 0, 0, 64, 64, 0xFF0000FF);
    vb->Unlock();
    ASSERT_EQ(m_device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), OK);
    EXPECT_TRUE(ColorNear(PixelAt(60, 60), 0xFF0000FF, 0));

    // The buffer has 8 x 32 = 256 bytes; 252 + 8 = 260 overruns it by 4 although the offset itself
    // lies inside.
    EXPECT_EQ(vb->Lock(8 * sizeof(TlVertex) - 4, 8, &data, 0), ERR_INVALIDCALL); // past the end
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), OK);
    // Locks do not nest: the refused one adds nothing, so a single Unlock ends the lock and the
    // next one has nothing to release.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), ERR_INVALIDCALL); // already locked
    vb->Unlock();
    EXPECT_EQ(vb->Unlock(), ERR_INVALIDCALL);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// Positions in stream 0, colours in stream 1, 16- and 32-bit indices, a base vertex.
TEST_F(DeviceTest, IndexedDrawWithBaseVertexAndTwoStreams) {
    // Both elements begin at offset 0 because each has a stream of its own, with the strides of 16
    // and 4 bytes given to SetStreamSource.
    const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT4, 0, 9, 0}, {1, 0, DECLTYPE_D3DCOLOR, 0, 10, 0}, DECL_END};
    VertexDeclaration *decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), OK);
    struct Pos {
        float x, y, z, rhw;
    };
    Pos positions[8] = {{-0.5f, -0.5f, 0, 1}, {31.5f, -0.5f, 0, 1}, {-0.5f, 63.5f, 0, 1}, {31.5f, 63.5f, 0, 1},
                        {31.5f, -0.5f, 0, 1}, {63.5f, -0.5f, 0, 1}, {31.5f, 63.5f, 0, 1}, {63.5f, 63.5f, 0, 1}};
    Color colors[8] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    VertexBuffer *vb0 = nullptr, *vb1 = nullptr;
    IndexBuffer *ib16 = nullptr, *ib32 = nullptr;
    void *data;
    m_device->CreateVertexBuffer(sizeof positions, 0, 0, POOL_MANAGED, &vb0);
    vb0->Lock(0, 0, &data, 0);
    std::memcpy(data, positions, sizeof positions);
    vb0->Unlock();
    m_device->CreateVertexBuffer(sizeof colors, 0, 0, POOL_MANAGED, &vb1);
    vb1->Lock(0, 0, &data, 0);
    std::memcpy(data, colors, sizeof colors);
    vb1->Unlock();
    uint16_t i16[6] = {0, 1, 2, 2, 1, 3};
    uint32_t i32[9] = {7, 7, 7, 0, 1, 2, 2, 1, 3};
    m_device->CreateIndexBuffer(sizeof i16, 0, FMT_INDEX16, POOL_MANAGED, &ib16);
    ib16->Lock(0, 0, &data, 0);
    std::memcpy(data, i16, sizeof i16);
    ib16->Unlock();
    m_device->CreateIndexBuffer(sizeof i32, 0, FMT_INDEX32, POOL_MANAGED, &ib32);
    ib32->Lock(0, 0, &data, 0);
    std::memcpy(data, i32, sizeof i32);
    ib32->Unlock();

    m_device->SetVertexDeclaration(decl);
    m_device->SetStreamSource(0, vb0, 0, sizeof(Pos));
    m_device->SetStreamSource(1, vb1, 0, 4);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetIndices(ib16);
    // Base vertex 4 is added to each index for both streams, so indices 0 to 3 fetch positions and
    // colours 4 to 7: the right half turns green while the left stays black.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2), OK);
    std::vector<Color> p = ReadBack();
    EXPECT_TRUE(ColorNear(p[10 * kSize + 50], 0xFF00FF00, 0));
    EXPECT_TRUE(ColorNear(p[10 * kSize + 10], 0xFF000000, 0));
    m_device->SetIndices(ib32);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 3, 2), OK);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFFF0000, 0));
    // Two triangles from index 6 need indices 6 to 11, but ib32 holds only 9.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 6, 2), ERR_INVALIDCALL); // past the indices
    m_device->SetStreamSource(1, nullptr, 0, 0);
    // The declaration still takes its colour from stream 1, so a draw without a buffer there is
    // refused.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 3, 2), ERR_INVALIDCALL); // colour stream unset

    m_device->SetIndices(nullptr);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetVertexDeclaration(nullptr);
    for (auto *r : {static_cast<Buffer *>(vb0), static_cast<Buffer *>(vb1), static_cast<Buffer *>(ib16), static_cast<Buffer *>(ib32)})
        r->Release();
    decl->Release();
}

// Lock pitches as Direct3D reports them, and the locks Direct3D refuses.
TEST_F(DeviceTest, TextureLocksUseDirect3DPitches) {
    // Pitch is bytes per row of texels or, for DXT, per row of 4 x 4 blocks. Ten texels of 4 bytes
    // give 40; level 1 of the 16-bit texture is 5 wide and gives 10, with no rounding up to a
    // multiple of 4; 16 texels of DXT1 are 4 blocks of 8 bytes, 32. Level 3 of the DXT3 case is
    // only 2 x 1 but still takes one whole 16-byte block.
    struct Case {
        Format format;
        uint32_t width, height, level;
        int32_t pitch;
    } cases[] = {{FMT_A8R8G8B8, 10, 6, 0, 40}, {FMT_R5G6B5, 10, 6, 1, 10}, {FMT_DXT1, 16, 8, 0, 32},
                 {FMT_DXT5, 16, 8, 0, 64}, {FMT_DXT3, 16, 8, 3, 16}};
    for (const Case &c : cases) {
        Texture *t = nullptr;
        // Zero levels asks for the full mip chain, which the cases that lock levels 1 and 3 need.
        ASSERT_EQ(m_device->CreateTexture(c.width, c.height, 0, 0, c.format, POOL_MANAGED, &t), OK);
        LockedRect locked;
        ASSERT_EQ(t->LockRect(c.level, &locked, nullptr, 0), OK);
        EXPECT_EQ(locked.pitch, c.pitch) << c.format;
        t->UnlockRect(c.level);
        t->Release();
    }
    Texture *dxt = nullptr;
    // Refused because a width of 6 is not a multiple of the 4-texel block.
    EXPECT_EQ(m_device->CreateTexture(6, 8, 1, 0, FMT_DXT1, POOL_MANAGED, &dxt), ERR_INVALIDCALL);
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, FMT_DXT1, POOL_MANAGED, &dxt), OK);
    LockedRect whole, part;
    Rect r = {8, 4, 12, 8};
    // Locked once as a whole just to learn the base address that the partial lock is measured
    // against; the data has to stay at that address between the two locks.
    dxt->LockRect(0, &whole, nullptr, 0);
    dxt->UnlockRect(0);
    ASSERT_EQ(dxt->LockRect(0, &part, &r, 0), OK);
    // Left 8 is block column 2 and top 4 is block row 1, so the pointer moves by one 32-byte row
    // and two 8-byte blocks, 48 bytes in all.
    EXPECT_EQ(static_cast<uint8_t *>(part.bits) - static_cast<uint8_t *>(whole.bits), 1 * 32 + 2 * 8);
    EXPECT_EQ(dxt->LockRect(0, &part, &r, 0), ERR_INVALIDCALL); // locked twice
    dxt->UnlockRect(0);
    Rect outside = {0, 0, 20, 4};
    EXPECT_EQ(dxt->LockRect(0, &part, &outside, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dxt->LockRect(5, &part, nullptr, 0), ERR_INVALIDCALL);
    dxt->Release();

    Texture *target = nullptr, *plain = nullptr;
    m_device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target);
    m_device->CreateTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_DEFAULT, &plain);
    EXPECT_EQ(target->LockRect(0, &part, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(plain->LockRect(0, &part, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED, &plain), ERR_INVALIDCALL);
    target->Release();
    plain->Release();
}

// UpdateTexture copies the system-memory levels from the one matching the
// destination's size; mip filtering then picks the level Direct3D would.
TEST_F(DeviceTest, UpdateTextureAndMipLevels) {
    Texture *staging = nullptr, *device = nullptr;
    ASSERT_EQ(m_device->CreateTexture(32, 32, 0, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &staging), OK);
    ASSERT_EQ(staging->GetLevelCount(), 6u);
    const Color levelColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (uint32_t level = 0; level < 6; ++level) {
        SurfaceDesc desc;
        staging->GetLevelDesc(level, &desc);
        LockedRect locked;
        staging->LockRect(level, &locked, nullptr, 0);
        for (uint32_t y = 0; y < desc.height; ++y)
            for (uint32_t x = 0; x < desc.width; ++x)
                static_cast<Color *>(locked.bits)[y * (locked.pitch / 4) + x] = levelColors[level];
        staging->UnlockRect(level);
    }
    // The 16 x 16 chain has 5 levels (16, 8, 4, 2, 1), matching staging levels 1 to 5, so level n
    // here holds levelColors[n + 1].
    ASSERT_EQ(m_device->CreateTexture(16, 16, 0, 0, FMT_A8R8G8B8, POOL_DEFAULT, &device), OK);
    ASSERT_EQ(m_device->UpdateTexture(staging, device), OK);
    Texture *wrong = nullptr;
    m_device->CreateTexture(12, 12, 1, 0, FMT_A8R8G8B8, POOL_DEFAULT, &wrong);
    // No staging level is 12 x 12, so there is no level to start copying from. The next call is
    // refused because the copy goes from system memory to the default pool, not back.
    EXPECT_EQ(m_device->UpdateTexture(staging, wrong), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->UpdateTexture(device, staging), ERR_INVALIDCALL);

    m_device->SetTexture(0, device);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    // Point filtering between levels gives a pixel the colour of one level instead of a mix of
    // two.
    m_device->SetSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawRect(0, 0, 16, 16, 0xFFFFFFFF); // 16 texels on 16 pixels: the first level (staging level 1)
    DrawRect(16, 0, 20, 4, 0xFFFFFFFF); // 16 texels on 4 pixels: level 2 of the device texture
    m_device->SetSamplerState(0, SAMP_MAXMIPLEVEL, 3);
    DrawRect(32, 0, 48, 16, 0xFFFFFFFF); // largest level allowed is 3
    std::vector<Color> p = ReadBack();
    EXPECT_TRUE(ColorNear(p[8 * kSize + 8], levelColors[1], 0));
    // Four texels per pixel give level log2(4) = 2, which is staging level 3, yellow.
    EXPECT_TRUE(ColorNear(p[2 * kSize + 18], levelColors[3], 0));
    EXPECT_TRUE(ColorNear(p[8 * kSize + 40], levelColors[4], 0));
    m_device->SetTexture(0, nullptr);
    wrong->Release();
    device->Release();
    staging->Release();
}

// Reset refuses while a default-pool resource lives; afterwards the back
// buffer has the new size, managed textures keep their pixels and default-pool
// ones are made again by their owner.
TEST_F(DeviceTest, ResetKeepsManagedAndNeedsDefaultPoolRecreated) {
    Color red = 0xFFFF0000, green = 0xFF00FF00;
    // Filled before Reset and not again, so drawing it afterwards shows whether its pixels
    // survived.
    Texture *managed = MakeTexture(FMT_A8R8G8B8, 1, 1, &red, 4);
    Texture *target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), OK);
    PresentParameters params = m_params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    params.backBufferFormat = FMT_R5G6B5;
    EXPECT_EQ(m_device->Reset(&params), ERR_INVALIDCALL);
    Surface *back = nullptr;
    // Takes a back-buffer reference before the target is dropped, so that this reference alone is
    // what stops the second Reset.
    m_device->GetBackBuffer(0, 0, 0, &back);
    target->Release();
    EXPECT_EQ(m_device->Reset(&params), ERR_INVALIDCALL) << "a back-buffer reference is still held";
    back->Release();
    ASSERT_EQ(m_device->Reset(&params), OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), OK);

    Texture *recreated = nullptr, *staging = nullptr;
    // A default-pool texture of this kind cannot be locked, so the green pixel goes through a
    // system-memory one.
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &staging), OK);
    LockedRect locked;
    staging->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.bits, &green, 4);
    staging->UnlockRect(0);
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_DEFAULT, &recreated), OK);
    ASSERT_EQ(m_device->UpdateTexture(staging, recreated), OK);

    // Reset restored Direct3D's default states: set what the draws need again.
    m_device->SetRenderState(RS_CULLMODE, CULL_NONE);
    m_device->SetRenderState(RS_ZENABLE, 0);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, managed);
    DrawRect(0, 0, 16, 16, 0xFFFFFFFF);
    m_device->SetTexture(0, recreated);
    DrawRect(16, 0, 32, 16, 0xFFFFFFFF);
    m_device->GetBackBuffer(0, 0, 0, &back);
    SurfaceDesc desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
    EXPECT_EQ(desc.format, FMT_R5G6B5);
    Surface *copy = nullptr;
    // ReadBack copies 4 bytes per pixel and so does not fit a 16-bit back buffer; the copy is made
    // here in the matching format.
    m_device->CreateOffscreenPlainSurface(32, 16, FMT_R5G6B5, POOL_SYSTEMMEM, &copy);
    ASSERT_EQ(m_device->GetRenderTargetData(back, copy), OK);
    copy->LockRect(&locked, nullptr, LOCK_READONLY);
    const uint16_t *pixels = static_cast<const uint16_t *>(locked.bits);
    // In row 8 of the 32-pixel-wide image, column 8 is the middle of the managed red quad and
    // column 24 that of the recreated green one.
    EXPECT_EQ(pixels[8 * 32 + 8], 0xF800);
    EXPECT_EQ(pixels[8 * 32 + 24], 0x07E0);
    copy->UnlockRect();
    copy->Release();
    back->Release();
    m_device->SetTexture(0, nullptr);
    recreated->Release();
    staging->Release();
    managed->Release();
}

// The immediate interval never waits for the display's refresh; the default
// (windowed) and "one" wait where the driver can.
TEST_F(DeviceTest, PresentationIntervalSetsTheSwapInterval) {
    // Asks the driver whether waiting is possible at all. Where it is, this also leaves the
    // interval at 1, so the first row has something to bring back to 0.
    bool canWait = SDL_GL_SetSwapInterval(1) == 0;
    // Immediate rows come before each waiting one, so a waiting row has to raise the interval from
    // 0 rather than inherit a 1.
    struct Case {
        uint32_t interval;
        int swapInterval;
    } cases[] = {
        {PRESENT_INTERVAL_IMMEDIATE, 0},
        {PRESENT_INTERVAL_DEFAULT, canWait ? 1 : 0},
        {PRESENT_INTERVAL_IMMEDIATE, 0},
        {PRESENT_INTERVAL_ONE, canWait ? 1 : 0},
    };
    for (const Case &c : cases) {
        PresentParameters params = m_params;
        params.presentationInterval = c.interval;
        ASSERT_EQ(m_device->Reset(&params), OK);
        EXPECT_EQ(SDL_GL_GetSwapInterval(), c.swapInterval) << std::hex << c.interval;
    }
}

} // namespace d3dtest
