/*
 * Exercises the menu library's basic parts one at a time: how states move and ease, the
 * interpolator's curves, nested draw offsets, texture regions, font sharing and the objects the
 * factories make. The display stack, font server and factory are reached through static accessors,
 * so what a test leaves in them could reach the next one; the tests therefore drain the stack and
 * destroy the server and factory they created. Small subclasses replace textures, font creation
 * and visitors, and some of them count or record calls so that a test can check them afterwards.
 */
#include "menu_fixtures.h"

#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// No size is set here, so the expected values also pin the default rect: 20 wide, with a bottom 20
// less than its top. Moving it to (100, 50) gives right 100 + 20 = 120 and bottom 50 - 20 = 30.
TEST(MenuStates, RectStateMovesKeepingItsSize) {
    MNU_CRectState state;
    state.SetPosition({100, 50});
    const MNU_Rect &r = state.GetRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(state.GetPosition().x, 100);
    EXPECT_EQ(state.GetPosition().y, 50);

    // The offset is added to both edges of each axis, which keeps the size: x goes from 100 to 90
    // and from 120 to 110, y from 50 to 55 and from 30 to 35.
    MNU_CState offset;
    offset.SetPosition({-10, 5});
    state.AddOffset(offset);
    EXPECT_EQ(state.GetRect().left, 90);
    EXPECT_EQ(state.GetRect().right, 110);
    EXPECT_EQ(state.GetRect().top, 55);
    EXPECT_EQ(state.GetRect().bottom, 35);
}

TEST(MenuStates, AnchorIsMidWidthAQuarterAboveTheBottom) {
    MNU_CPlaceholder placeholder;
    // The rect's order is left, right, top, bottom. Half the width gives x = 20 / 2 = 10; a
    // quarter of the 40 between top and bottom, taken back from the bottom, gives y = 40 - 10 =
    // 30. The static_cast checks nothing at run time, so it relies on a placeholder's state being
    // a rect state.
    static_cast<MNU_CRectState *>(placeholder.GetState())->SetRect({0, 20, 0, 40});
    MNU_Point anchor;
    placeholder.GetAnchor(anchor);
    EXPECT_EQ(anchor.x, 10);
    EXPECT_EQ(anchor.y, 30);
    MNU_Rect rect;
    placeholder.GetRect(rect);
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.bottom, 40);
}

TEST(MenuStates, ImageStateEasesEveryFieldAndColourByte) {
    InterpolatorScope interpolator;
    MNU_CImageState from, to, now;
    from.SetRect({0, 10, 0, 10});
    to.SetRect({100, 110, 200, 210});
    to.m_RotationCenter = {15, 25};
    to.m_Tiling[0] = 3;
    to.m_Offset[1] = 0.5f;
    from.m_Colors[2] = 0x00000000;
    to.m_Colors[2] = 0xFF804020;
    to.SetRotation(90);
    // Elapsed 0.5 of a duration of 1.0 on the linear curve weights both ends equally. Fields not
    // set in from take part with their defaults: a tiling of 1 gives (1 + 3) / 2 = 2, and a
    // rotation centre of 5, the middle of its rect, gives (5 + 15) / 2 = 10.
    now.Interpolate({&from, &to, {1.0f, 0.5f, E_LINEAR}});
    EXPECT_EQ(now.GetRect().left, 50);
    EXPECT_EQ(now.GetRect().bottom, 110);
    EXPECT_EQ(now.m_RotationCenter.x, 10);
    EXPECT_EQ(now.m_RotationCenter.y, 15);
    EXPECT_FLOAT_EQ(now.m_Tiling[0], 2);
    EXPECT_FLOAT_EQ(now.m_Offset[1], 0.25f);
    // Each byte is eased by itself and cut to a whole number: 0xFF becomes 127.5 and then 0x7F,
    // 0x80 becomes 0x40. Halving the colour as one 32-bit number would carry a bit into the next
    // byte and give 0x7FC02010.
    EXPECT_EQ(now.m_Colors[2], 0x7F402010u);
    EXPECT_EQ(now.m_Colors[0], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(now.GetRotation(), 45);

    MNU_CImageState copy;
    copy.CopyFrom(to);
    EXPECT_EQ(copy.m_Colors[2], 0xFF804020u);
    EXPECT_EQ(copy.m_RotationCenter.y, 25);
    EXPECT_FLOAT_EQ(copy.GetRotation(), 90);
}

TEST(MenuInterpolator, CurvesAndTheirTableEnds) {
    InterpolatorScope scope;
    const MNU_CInterpolator &in = *MNU_CInterpolator::GetSingleton();
    // The braces hold duration, elapsed time and curve. The curve bends the elapsed fraction
    // before it is scaled between the two ends: 0.5 squared is 0.25, which is 25 on the way from 0
    // to 100.
    EXPECT_FLOAT_EQ(in.Compute(0, 100, {1.0f, 0.5f, E_SQUARE}), 25);
    EXPECT_FLOAT_EQ(in.Compute(0, 100, {2.0f, 1.0f, E_LINEAR}), 50);
    EXPECT_NEAR(in.Compute(0, 100, {1.0f, 0.25f, E_ROOT}), 50, 1e-4);
    EXPECT_NEAR(in.Compute(0, 1, {1.0f, 0.5f, E_SIN}), 0.70710678f, 1e-6);
    // Elapsed equal to the duration reads the last entry, 299 / 300 along.
    const float last = 299.0f / 300.0f;
    EXPECT_FLOAT_EQ(in.Compute(0, 1, {1.0f, 1.0f, E_SQUARE}), last * last);
    // Times past the end must stay on the last entry instead of reading beyond the table. A
    // finished square curve therefore stops at about 0.9933, not at 1.
    EXPECT_FLOAT_EQ(in.Compute(0, 1, {1.0f, 7.0f, E_SQUARE}), last * last);
    // Times before the start (a negative frame rate) read the first entry.
    EXPECT_FLOAT_EQ(in.Compute(10, 20, {1.0f, -3.0f, E_ROOT}), 10);
    // A zero duration makes the fraction NaN, which no range comparison catches by being too small
    // or too large, and converting it to an integer index is undefined. It has to come out as the
    // start value.
    EXPECT_FLOAT_EQ(in.Compute(10, 20, {0.0f, 0.0f, E_CIRCLE}), 10); // 0 / 0
    // CircleDecel mirrors Circle.
    EXPECT_NEAR(in.Compute(0, 1, {1.0f, 0.0f, E_CIRCLEDECEL}), 1.0f - std::sqrt(1.0f - (last - 1) * (last - 1)), 1e-6);
}

TEST(MenuDisplayStack, OffsetsNestAndAnEleventhPushIsRefused) {
    MNU_CDisplayStack &stack = MNU_CDisplayStack::Get();
    // An entry left over from elsewhere would shift the sums below and use up a level, so the test
    // stops here if the stack is not empty.
    ASSERT_EQ(stack.GetCount(), 0);
    MNU_CState step;
    step.SetPosition({1, 2});
    for (int i = 0; i < MNU_CDisplayStack::MAX_STACK; ++i) {
        MNU_CState moved;
        // Apply adds the top entry to the step, so each pushed state already holds the sum of the
        // levels below it: (1, 2), then (2, 4), and (10, 20) at the tenth.
        stack.Apply(moved, step); // each level one step further
        MNU_CState at;
        at.SetPosition({int16_t(moved.GetPosition().x), int16_t(moved.GetPosition().y)});
        ASSERT_TRUE(stack.Push(at));
        step.SetPosition({1, 2});
    }
    MNU_CRectState rect, out;
    // The default rect starts at left 0 and top 20, so the top entry (10, 20) moves it to left 10
    // and top 40. Adding up every entry instead of the top one would overshoot.
    stack.Apply(out, rect);
    EXPECT_EQ(out.GetRect().left, 10);
    EXPECT_EQ(out.GetRect().top, 40);

    // The eleventh level draws nothing.
    MNU_CArea area;
    Trace trace;
    AddButton(area, "inner", {}, &trace);
    area.SetTime(0, false);
    // With the stack full the push inside fails, and then both the drawing and the matching drop
    // must be skipped. A drop without its push would remove a level that belongs to someone else,
    // which the count check would show.
    MNU_DrawAt({5, 5}, [&] { area.Render(); });
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(stack.GetCount(), MNU_CDisplayStack::MAX_STACK);
    // These levels were pushed by hand, so they are dropped by hand; the same draw call then has
    // room, runs the callback once and leaves the stack balanced at 0.
    for (int i = 0; i < MNU_CDisplayStack::MAX_STACK; ++i) stack.Drop();
    MNU_DrawAt({5, 5}, [&] { area.Render(); });
    EXPECT_EQ(trace, Trace{"inner.Render"});
    EXPECT_EQ(stack.GetCount(), 0);
}

// A material without a real texture: loading just reports success, and the size is a public field,
// so tests can choose the divisor for the texture coordinates.
class TestMaterial : public MNU_CMaterial {
public:
    bool LoadTexture(MNU_CPackage *, const char *, const char *) override { return true; }
    void InheritTexture(MNU_CMaterial *, MNU_CMaterial *) override {}
    void GetTextureSize(MNU_Point &size) const override { size = textureSize; }
    MNU_Point textureSize = {256, 128};
};

TEST(MenuMaterial, RegionInTextureCoordinatesAndNames) {
    TestMaterial material;
    EXPECT_EQ(material.GetBlendOp(), 2);
    // The order is left, right, top, bottom in pixels of the 256 by 128 texture: U starts at 64 /
    // 256 and spans (192 - 64) / 256, V starts at 32 / 128 and spans (96 - 32) / 128.
    material.SetRegion(64, 192, 32, 96);
    EXPECT_FLOAT_EQ(material.GetUStart(), 0.25f);
    EXPECT_FLOAT_EQ(material.GetVStart(), 0.25f);
    EXPECT_FLOAT_EQ(material.GetUSize(), 0.5f);
    EXPECT_FLOAT_EQ(material.GetVSize(), 0.5f);
    // The size changes without a new SetRegion, so the coordinates must be worked out on each
    // call, and a width of 0 must give 0 instead of a division by zero.
    material.textureSize = {0, 0};
    EXPECT_EQ(material.GetUSize(), 0.0f);
    EXPECT_TRUE(material.SetName("Frame"));
    // A refused name leaves the earlier one in place.
    EXPECT_FALSE(material.SetName(""));
    EXPECT_EQ(material.GetName(), "Frame");
}

// Counts the fonts it makes and takes the load result from a flag. Both are pointers into the
// test, which can flip the flag after handing the factory over but must keep both variables alive
// as long as the factory is used.
class FontFactory : public FNT_CFontFactory {
public:
    explicit FontFactory(int *created, bool *loads) : m_created(created), m_loads(loads) {}
    FNT_CFont *CreateFont(int type) override {
        // Refused types return before the count goes up, so the counter shows real creations.
        if (type != E_FONT_PIXMAP) return nullptr;
        ++*m_created;
        return new RecordingFont(10, 10, 10, *m_loads);
    }

private:
    int *m_created;
    bool *m_loads;
};

TEST(MenuFontServer, SharesFontsByNameAndRetriesFailedLoads) {
    int created = 0;
    bool loads = true;
    FNT_CFontServer::Create(new FontFactory(&created, &loads));
    FNT_CFontServer &server = *FNT_CFontServer::GetSingleton();
    server.SetFontPath("Menu\\Fonts\\");

    FNT_CFont *first = server.GetFont("Title", E_FONT_PIXMAP);
    FNT_CFont *second = server.GetFont("Title", E_FONT_PIXMAP);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(server.GetRefCount(first), 2);
    EXPECT_STREQ(first->GetName(), "Title");
    server.ReleaseFont(first);
    EXPECT_EQ(server.GetRefCount(first), 1);
    server.ReleaseFont(first);
    // The last release removes the font from the server, and -1 says it is unknown there. From
    // here on the pointer serves just as a lookup key and must not be dereferenced.
    EXPECT_EQ(server.GetRefCount(first), -1);
    EXPECT_EQ(server.FindFont("Title"), nullptr);

    loads = false;
    EXPECT_EQ(server.GetFont("Body", E_FONT_PIXMAP), nullptr);
    loads = true;
    FNT_CFont *body = server.GetFont("Body", E_FONT_PIXMAP);
    EXPECT_NE(body, nullptr);
    // One font for Title, one for the failed Body and one for its retry. Had the failure been
    // remembered under its name, the count would have stayed at 2.
    EXPECT_EQ(created, 3);
    EXPECT_EQ(server.GetFont("Vector", E_FONT_VECTOR), nullptr);
    // A name of 65 characters is turned down before the factory is asked, so the count stays at 3.
    EXPECT_EQ(server.GetFont(std::string(65, 'n').c_str(), E_FONT_PIXMAP), nullptr);
    EXPECT_EQ(created, 3);
    server.ReleaseFont(body);
    FNT_CFontServer::Destroy();
    EXPECT_FALSE(FNT_CFontServer::Exists());
}

class WidgetFactory : public MNU_CWidgetFactory {
public:
    MNU_CMaterial *CreateMaterial() override { return new TestMaterial; }
};

class VisitorFactory : public MNU_CVisitorFactory {
public:
    MNU_CVisitor *CreateVisitor(MNU_CPackage *, const char *, const MNU_PackageList &) override {
        return new MNU_CVisitor;
    }
};

// Records which Visit operation an object's Accept calls.
class NameVisitor : public MNU_CVisitor {
public:
    // No override calls its base, and a later visit overwrites an earlier one. An Accept that fell
    // back to a general visit would show up as, say, State where RectState is expected.
    void VisitText(MNU_CText &) override { seen = "Text"; }
    void VisitImage(MNU_CImage &) override { seen = "Image"; }
    void VisitPlaceholder(MNU_CPlaceholder &) override { seen = "Placeholder"; }
    void VisitArea(MNU_CArea &) override { seen = "Area"; }
    void VisitPage(MNU_CPage &) override { seen = "Page"; }
    void VisitCursor(MNU_CCursor &) override { seen = "Cursor"; }
    void VisitElement(MNU_CElement &) override { seen = "Element"; }
    void VisitFocusable(MNU_CFocusable &) override { seen = "Focusable"; }
    void VisitKeyframe(MNU_CKeyframe &) override { seen = "Keyframe"; }
    void VisitState(MNU_CState &) override { seen = "State"; }
    void VisitRectState(MNU_CRectState &) override { seen = "RectState"; }
    void VisitImageState(MNU_CImageState &) override { seen = "ImageState"; }
    void VisitTextState(MNU_CTextState &) override { seen = "TextState"; }
    void VisitGotoFrameAction(MNU_CGotoFrameAction &) override { seen = "GotoFrame"; }
    void VisitStopAction(MNU_CStopAction &) override { seen = "Stop"; }
    void VisitContinueAction(MNU_CContinueAction &) override { seen = "Continue"; }
    void VisitMaterial(MNU_CMaterial &) override { seen = "Material"; }
    std::string seen;
};

// Takes ownership and deletes the object, so each pointer may be passed once. Null yields "null",
// which lets refused types sit in the same table as the others.
std::string Visited(MNU_CObject *object) {
    NameVisitor visitor;
    if (object) object->Accept(visitor);
    delete object;
    return object ? visitor.seen : "null";
}

TEST(MenuFactory, MakesTheObjectOfEachKeyword) {
    MNU_CFactory::Create(new WidgetFactory, new VisitorFactory);
    MNU_CFactory &factory = *MNU_CFactory::GetSingleton();
    // The whole table of objects is created before the first check runs; each one is freed later
    // by Visited.
    struct Case {
        MNU_CObject *object;
        const char *visited;
    } cases[] = {
        {factory.CreateArea(E_AREA_PAGE), "Page"},
        {factory.CreateArea(E_AREA_AREA), "Area"},
        {factory.CreateArea(E_AREA_CURSOR), "Cursor"},
        {factory.CreateArea(5), "null"},
        {factory.CreateArea(-1), "null"},
        {factory.CreateWidget(E_IMAGE), "Image"},
        {factory.CreateWidget(E_TEXT), "Text"},
        {factory.CreateWidget(E_PLACEHOLDER), "Placeholder"},
        {factory.CreateWidget(E_MOVIE), "null"},
        {factory.CreateWidget(NB_ELEMENT_TYPES), "null"},
        {factory.CreateElement(E_TEXT), "Element"},
        {factory.CreateElement(E_MOVIE), "null"},
        {factory.CreateState(E_IMAGE), "ImageState"},
        {factory.CreateState(E_TEXT), "TextState"},
        {factory.CreateState(E_PLACEHOLDER), "RectState"},
        {factory.CreateState(E_AREAINST), "State"},
        {factory.CreateState(E_MOVIE), "null"},
        {factory.CreateKeyframe(E_TEXT), "Keyframe"},
        {factory.CreateKeyframe(E_MOVIE), "null"},
        {factory.CreateAction(E_GOTOFRAME), "GotoFrame"},
        {factory.CreateAction(E_STOP), "Stop"},
        {factory.CreateAction(E_CONTINUE), "Continue"},
        {factory.CreateAction(3), "null"},
        {factory.CreateMaterial(), "Material"},
    };
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, so the remaining objects
    // are still checked and deleted. The index names the failing row.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Visited(cases[i].object), cases[i].visited) << i;

    // A keyframe comes with a state that fits its element type; the table above sees just the
    // keyframe, so the state's type is checked here.
    MNU_CKeyframe *keyframe = factory.CreateKeyframe(E_IMAGE);
    EXPECT_NE(dynamic_cast<MNU_CImageState *>(keyframe->GetState()), nullptr);
    delete keyframe;
    MNU_CElement *text = factory.CreateElement(E_TEXT);
    EXPECT_EQ(text->GetWidget()->GetType(), E_TEXT);
    delete text;
    MNU_PackageList packages;
    delete factory.CreateVisitor(nullptr, "Menu", packages);
    MNU_CFactory::Destroy();
}

} // namespace
