/*
 * Turns link names into area pointers and cuts the drawing links that loop or nest too deep. The
 * visitor remembers the package it is in, goes through an element's widget and keyframe actions,
 * and resolves the links it meets, counting failures. MNU_CutDrawingLinks works on the resolved
 * pointers, so it has to run after the visitor; it treats a null area as no link at all.
 */
#include "menus/library/MNU_LinkSolverVisitor.h"

#include "base/log.h"
#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Util.h"

#include <cstring>
#include <unordered_map>

bool MNU_CLinkTags::Resolve(MNU_CPackage *&pPackage, MNU_CArea *&pArea, MNU_CPackage *pCurrent,
                            const MNU_PackageList &packages) const {
    if (pCurrent && m_PackageName == pCurrent->GetName()) pPackage = pCurrent;
    else pPackage = MNU_CUtil::FindPackage(packages, m_PackageName.c_str());
    pArea = pPackage ? pPackage->LookupArea(m_AreaName.c_str()) : nullptr;
    // The package name plays no part in this exception: an empty area name succeeds even when no
    // package was found.
    return pArea || m_AreaName.empty();
}

void MNU_CLinkSolverVisitor::VisitPackage(MNU_CPackage &package) {
    // Resolve compares a link's package name with this package first, so it must be set before the
    // walk starts.
    m_pCurrentPackage = &package;
    MNU_CWidgetVisitor::VisitPackage(package);
}

void MNU_CLinkSolverVisitor::VisitElement(MNU_CElement &element) {
    element.GetWidget()->Accept(*this);
    for (size_t i = 0; i < element.GetKeyframes().size(); ++i) element.GetKeyframes()[i]->Accept(*this);
}

void MNU_CLinkSolverVisitor::VisitKeyframe(MNU_CKeyframe &keyframe) {
    for (size_t i = 0; i < keyframe.GetActions().size(); ++i) keyframe.GetActions()[i]->Accept(*this);
}

void MNU_CLinkSolverVisitor::Resolve(MNU_CAreaLink *pAreaLink) {
    MNU_ASSERT(pAreaLink && pAreaLink->GetLinkTags());
    static const MNU_PackageList kNone;
    if (!pAreaLink->GetLinkTags()->Resolve(pAreaLink->m_pPackage, pAreaLink->m_pArea, m_pCurrentPackage,
                                           m_pPackages ? *m_pPackages : kNone))
        ++m_iFailures;
    // A link can be resolved once: after this the assertion on its tags would fail.
    pAreaLink->ReleaseLinkTags();
}

void MNU_CLinkSolverVisitor::ResolveWidget(MNU_CWidget &widget) {
    for (MNU_CAreaLink *link : widget.GetLinks()) Resolve(link);
}

void MNU_CLinkSolverVisitor::VisitAreaInstance(MNU_CAreaInstance &instance) { ResolveWidget(instance); }
void MNU_CLinkSolverVisitor::VisitList(MNU_CList &list) { ResolveWidget(list); }
void MNU_CLinkSolverVisitor::VisitSlider(MNU_CSlider &slider) { ResolveWidget(slider); }

void MNU_CLinkSolverVisitor::VisitEditBox(MNU_CEditBox &editBox) {
    ResolveWidget(editBox);
    // The caret's area is known only once its link is resolved, so hiding it comes second.
    if (MNU_CArea *caret = editBox.m_CaretLink.m_pArea) caret->SetVisible(false, false);
}

void MNU_CLinkSolverVisitor::VisitGotoFrameAction(MNU_CGotoFrameAction &action) { Resolve(&action.m_Link); }
void MNU_CLinkSolverVisitor::VisitStopAction(MNU_CStopAction &action) { Resolve(&action.m_Link); }
void MNU_CLinkSolverVisitor::VisitContinueAction(MNU_CContinueAction &action) { Resolve(&action.m_Link); }

namespace {

// kOnPath marks an area whose links are still being followed; meeting it again means a loop. kDone
// means its height is final.
enum Mark { kNew, kOnPath, kDone };

struct AreaMark {
    Mark mark = kNew;
    int height = 0; // the longest chain of drawing links below the area
};

// Here links is a copy of one element's links and link the next one to follow; starting with none
// makes the first pass load element 0.
struct Step {
    MNU_CArea *area;
    size_t element = 0;
    std::vector<MNU_CAreaLink *> links;
    size_t link = 0;
};

// The link must still have its area, whose name is logged before the pointer goes.
void Cut(MNU_CAreaLink *link, const MNU_CArea *from, const char *why, int &cut) {
    LOG_Printf("[Error] MNU_CLinkSolverVisitor::Resolve() - a link in area \"%s\" draws area \"%s\", %s: the link "
               "is cut\n",
               from->GetName(), link->m_pArea->GetName(), why);
    link->m_pArea = nullptr;
    ++cut;
}

} // namespace

// Depth first over drawing links with a stack of its own: a long chain of
// areas cannot exhaust the thread's stack here. An area's height is known
// once every area below it is done, so links are cut bottom up.
int MNU_CutDrawingLinks(MNU_CPackage &package) {
    int cut = 0;
    std::unordered_map<const MNU_CArea *, AreaMark> marks;
    for (const auto &root : package.GetAreas()) {
        if (marks[root.get()].mark != kNew) continue;
        marks[root.get()].mark = kOnPath;
        std::vector<Step> path{Step{root.get(), 0, {}, 0}};
        while (!path.empty()) {
            // This reference dies at push_back, so adding a step is the last thing a pass does.
            Step &step = path.back();
            if (step.link == step.links.size()) {
                const auto &elements = step.area->GetElements();
                if (step.element < elements.size()) {
                    step.links = elements[step.element++]->GetWidget()->GetLinks();
                    step.link = 0;
                    continue;
                }
                int height = 0;
                for (const auto &element : elements) {
                    for (MNU_CAreaLink *link : element->GetWidget()->GetLinks()) {
                        if (!link->m_pArea) continue;
                        const int below = marks[link->m_pArea].height + 1;
                        // In a chain one link longer than the limit, the topmost link is cut; the
                        // area that held it then has height 0 if it has no other.
                        if (below > kMaxDrawingNesting) Cut(link, step.area, "nesting drawing too deep", cut);
                        else if (below > height) height = below;
                    }
                }
                marks[step.area] = {kDone, height};
                path.pop_back();
                continue;
            }
            MNU_CAreaLink *link = step.links[step.link++];
            if (!link->m_pArea) continue;
            // Areas marked kDone are neither walked again nor cut, so two areas may draw the same
            // third one.
            AreaMark &next = marks[link->m_pArea];
            if (next.mark == kOnPath) {
                Cut(link, step.area, "which draws it", cut);
            } else if (next.mark == kNew) {
                next.mark = kOnPath;
                path.push_back(Step{link->m_pArea, 0, {}, 0});
            }
        }
    }
    return cut;
}
