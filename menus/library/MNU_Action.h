// Keyframe actions: fired in order when a timeline reaches their keyframe,
// each acting on the area its link names (nothing when the link found none).
// GotoFrame jumps that area to a frame, which may fire further actions inside
// the current positioning; such nesting is bounded (kMaxNesting), and deeper
// jumps are skipped with a logged line, so actions that keep jumping their own
// area or two areas back and forth end.
#pragma once

#include "menus/library/MNU_AreaLink.h"
#include "menus/library/MNU_Object.h"

enum MNU_ActionType { E_GOTOFRAME, E_STOP, E_CONTINUE };

class MNU_CAction : public MNU_CObject {
public:
    virtual void Execute() = 0;
    virtual int GetType() const = 0;

    MNU_CAreaLink m_Link;
};

class MNU_CGotoFrameAction : public MNU_CAction {
public:
    static constexpr int kMaxNesting = 16;

    void Accept(MNU_CVisitor &visitor) override;
    void Execute() override;
    int GetType() const override { return E_GOTOFRAME; }

    int m_iFrameIdx = 0;
};

class MNU_CStopAction : public MNU_CAction {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Execute() override;
    int GetType() const override { return E_STOP; }
};

class MNU_CContinueAction : public MNU_CAction {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Execute() override;
    int GetType() const override { return E_CONTINUE; }
};
