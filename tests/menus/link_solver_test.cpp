/*
 * Builds packages in memory, lets the link solver turn the names on links into pointers, and
 * checks what MNU_CutDrawingLinks takes out afterwards. The order matters: areas and links go in
 * first, Solve fills the pointers and returns the number of failures, and only then can cycles and
 * deep chains be cut and the areas drawn. Until Solve has run, a link made here carries just the
 * names of its target.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_LinkSolverVisitor.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Text.h"

#include <gtest/gtest.h>

namespace {

MNU_CArea *AddArea(MNU_CPackage &package, const char *name) {
    auto *area = new MNU_CArea;
    area->SetName(name);
    package.AddArea(area);
    return area;
}

MNU_CAreaInstance *AddLink(MNU_CArea &area, const char *package, const char *target) {
    auto *instance = new MNU_CAreaInstance;
    instance->m_Link.GetLinkTags()->m_PackageName = package;
    instance->m_Link.GetLinkTags()->m_AreaName = target;
    auto *element = new MNU_CElement(instance);
    element->AddKeyframe(new MNU_CKeyframe(new MNU_CState));
    area.AddElement(element);
    return instance;
}

int Solve(MNU_CPackage &package, const MNU_PackageList &earlier) {
    MNU_CLinkSolverVisitor solver(&earlier);
    package.Accept(solver);
    return solver.GetFailures();
}

TEST(MenuLinks, NamesResolveByPackageExactlyAndByAreaIgnoringCase) {
    MNU_CPackage common, older, current;
    common.SetName("Common");
    older.SetName("Menu");
    current.SetName("Menu");
    MNU_CArea *commonBack = AddArea(common, "Back");
    AddArea(older, "Title");
    MNU_CArea *ownTitle = AddArea(current, "Title");
    MNU_CArea *page = AddArea(current, "Page");
    // Two packages are called Menu and both have a Title; the package being solved wins over the
    // earlier one.
    MNU_CAreaInstance *own = AddLink(*page, "Menu", "Title");
    MNU_CAreaInstance *other = AddLink(*page, "Common", "bAcK");
    MNU_CAreaInstance *wrongCase = AddLink(*page, "common", "Back");
    MNU_CAreaInstance *missing = AddLink(*page, "Common", "Nowhere");
    // The two failures differ: "common" matches no package, while "Nowhere" fails inside a package
    // that was found.
    EXPECT_EQ(Solve(current, {&common, &older}), 2);
    EXPECT_EQ(own->m_Link.m_pArea, ownTitle);
    EXPECT_EQ(own->m_Link.m_pPackage, &current);
    EXPECT_EQ(other->m_Link.m_pArea, commonBack);
    EXPECT_EQ(wrongCase->m_Link.m_pArea, nullptr);
    EXPECT_EQ(wrongCase->m_Link.m_pPackage, nullptr);
    EXPECT_EQ(missing->m_Link.m_pArea, nullptr);
    EXPECT_EQ(missing->m_Link.m_pPackage, &common); // a failed link keeps the package it found
    // The names are dropped after solving, for failed links too, so a second run would have no
    // names left to look up.
    EXPECT_EQ(own->m_Link.GetLinkTags(), nullptr);
    EXPECT_EQ(missing->m_Link.GetLinkTags(), nullptr);
}

TEST(MenuLinks, ActionLinksResolveAndAnEmptyLinkIsNoFailure) {
    InterpolatorScope interpolator;
    MNU_CPackage package;
    package.SetName("P");
    MNU_CArea *target = AddArea(package, "Target");
    MNU_CArea *area = AddArea(package, "Area");
    auto *element = new MNU_CElement(new MNU_CPlaceholder);
    auto *keyframe = new MNU_CKeyframe(new MNU_CRectState);
    auto *go = new MNU_CGotoFrameAction;
    go->m_Link.GetLinkTags()->m_PackageName = "P";
    go->m_Link.GetLinkTags()->m_AreaName = "target";
    go->m_iFrameIdx = 7;
    auto *stop = new MNU_CStopAction; // written without AREALINK
    keyframe->AddAction(go);
    keyframe->AddAction(stop);
    element->AddKeyframe(keyframe);
    area->AddElement(element);
    EXPECT_EQ(Solve(package, {}), 0);
    EXPECT_EQ(go->m_Link.m_pArea, target);
    EXPECT_EQ(stop->m_Link.m_pArea, nullptr);
    // Playing is switched on first to show two things: the jump to frame 7, at 0.1 s a frame, does
    // not halt the area, and the stop action without a target leaves it alone.
    target->SetPlaying(true);
    keyframe->ExecuteActions();
    EXPECT_FLOAT_EQ(target->GetTime(), 0.7f);
    EXPECT_TRUE(target->IsPlaying());
}

TEST(MenuLinks, DrawingCyclesAreCutSoAFrameEnds) {
    InterpolatorScope interpolator;
    MNU_CPackage package;
    package.SetName("P");
    MNU_CArea *a = AddArea(package, "A");
    MNU_CArea *b = AddArea(package, "B");
    MNU_CArea *c = AddArea(package, "C");
    MNU_CArea *d = AddArea(package, "D");
    MNU_CAreaInstance *aToB = AddLink(*a, "P", "B");
    MNU_CAreaInstance *bToA = AddLink(*b, "P", "A");
    MNU_CAreaInstance *cToC = AddLink(*c, "P", "C");
    MNU_CAreaInstance *dToB = AddLink(*d, "P", "B"); // shares B without a cycle
    MNU_CAreaInstance *dToA = AddLink(*d, "P", "A");
    EXPECT_EQ(Solve(package, {}), 0);
    // A to B stays and B to A, which closes the loop, is cut; C to C is the second. D reaches A
    // and B from outside the loop and keeps both links.
    EXPECT_EQ(MNU_CutDrawingLinks(package), 2);
    EXPECT_EQ(aToB->m_Link.m_pArea, b);
    EXPECT_EQ(bToA->m_Link.m_pArea, nullptr);
    EXPECT_EQ(cToC->m_Link.m_pArea, nullptr);
    EXPECT_EQ(dToB->m_Link.m_pArea, b);
    EXPECT_EQ(dToA->m_Link.m_pArea, a);
    for (auto *instance : {aToB, bToA, cToC, dToA}) instance->m_bSynchronized = true;
    // Updating, drawing and measuring are all tried, as a loop left in the links could keep any of
    // them from ending. The empty display stack afterwards shows that whatever was pushed has been
    // taken off again.
    for (const auto &area : package.GetAreas()) {
        area->SetPlaying(true);
        area->Update(0.1f);
        area->Render();
        MNU_Rect rect;
        area->GetBoundingRect(rect);
    }
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
}

TEST(MenuLinks, ChainsDeeperThanTheDisplayStackAreCutAtTheTop) {
    InterpolatorScope interpolator;
    // A chain of n areas has n - 1 links. kMaxDrawingNesting links still fit; with one more, the
    // first link is cut, which leaves the rest of the chain at exactly the permitted depth.
    for (int length : {kMaxDrawingNesting + 1, kMaxDrawingNesting + 2}) {
        MNU_CPackage package;
        package.SetName("P");
        std::vector<MNU_CArea *> areas;
        for (int i = 0; i < length; ++i) areas.push_back(AddArea(package, std::to_string(i).c_str()));
        std::vector<MNU_CAreaInstance *> links;
        for (int i = 0; i + 1 < length; ++i)
            links.push_back(AddLink(*areas[size_t(i)], "P", std::to_string(i + 1).c_str()));
        EXPECT_EQ(Solve(package, {}), 0);
        const bool tooDeep = length > kMaxDrawingNesting + 1;
        EXPECT_EQ(MNU_CutDrawingLinks(package), tooDeep ? 1 : 0) << length;
        EXPECT_EQ(links[0]->m_Link.m_pArea == nullptr, tooDeep) << length;
        EXPECT_NE(links[1]->m_Link.m_pArea, nullptr) << length;
    }
}

TEST(MenuLinks, PackageNameIsKeptToItsFieldAndAreasAreFoundIgnoringCase) {
    MNU_CPackage package;
    package.SetName("A package name longer than thirty-one characters");
    // The name is cut to its first 31 characters.
    EXPECT_STREQ(package.GetName(), "A package name longer than thir");
    AddArea(package, "Page");
    EXPECT_NE(package.LookupArea("PAGE"), nullptr);
    // The case may differ, but the whole name has to match; its beginning is not enough.
    EXPECT_EQ(package.LookupArea("Pag"), nullptr);
}

} // namespace
