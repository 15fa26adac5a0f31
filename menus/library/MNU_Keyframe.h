// A keyframe pins its element's widget state at one frame of the area's
// timeline and carries the actions fired when the timeline reaches it; its
// interpolation shapes the way from the previous keyframe to this one.
#pragma once

#include "menus/library/MNU_Action.h"
#include "menus/library/MNU_State.h"

#include <memory>
#include <vector>

// The time of a frame on a timeline of msPerFrame milliseconds per frame.
// Every frame time is computed here, so a jump to a keyframe's frame lands
// exactly on that keyframe.
inline float MNU_FrameTime(int frame, int msPerFrame) { return float(double(frame) * msPerFrame / 1000.0); }

class MNU_CKeyframe : public MNU_CObject {
public:
    explicit MNU_CKeyframe(MNU_CState *state) : m_pState(state) {}
    void Accept(MNU_CVisitor &visitor) override;

    void AddAction(MNU_CAction *action) { m_Actions.emplace_back(action); }
    const std::vector<std::unique_ptr<MNU_CAction>> &GetActions() const { return m_Actions; }
    void ExecuteActions();
    int GetFrameIdx() const { return m_iFrameIdx; }
    void SetFrameIdx(int frame) { m_iFrameIdx = frame; }
    MNU_CState *GetState() const { return m_pState.get(); }
    int GetInterpolation() const { return m_iInterpolation; }
    void SetInterpolation(int curve) { m_iInterpolation = curve; }
    float GetTime(int msPerFrame) const { return MNU_FrameTime(m_iFrameIdx, msPerFrame); }

private:
    std::vector<std::unique_ptr<MNU_CAction>> m_Actions;
    int m_iFrameIdx = 0;
    std::unique_ptr<MNU_CState> m_pState;
    int m_iInterpolation = E_NONE;
};
