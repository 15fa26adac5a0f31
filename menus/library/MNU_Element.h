// An element of an area: one owned widget and its keyframes, ascending by
// frame. Setting the element's time picks the last keyframe not later than
// the time, eases the widget's state towards the next keyframe and fires the
// reached keyframe's actions when the index changed. Element handlers watch
// the drawing.
#pragma once

#include "menus/library/MNU_Keyframe.h"
#include "menus/library/MNU_Widget.h"

#include <memory>
#include <vector>

class MNU_CElement;

class MNU_CElementHandler {
public:
    virtual ~MNU_CElementHandler() = default;
    virtual bool OnBeforeDraw(MNU_CElement *element) = 0;
    virtual bool OnAfterDraw(MNU_CElement *element) = 0;

    bool m_bEnabled = true;
};

class MNU_CElement : public MNU_CObject {
public:
    static constexpr int MAX_NAME = 32;

    explicit MNU_CElement(MNU_CWidget *widget) : m_pWidget(widget) {}
    void Accept(MNU_CVisitor &visitor) override;

    void SetName(const char *name); // kept to 31 characters
    const char *GetName() const { return m_szName; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    MNU_CWidget *GetWidget() const { return m_pWidget.get(); }
    int GetCurrentFrame() const { return m_iCurrentFrame; }

    // Takes the keyframe; one whose frame index the element already has is
    // refused (deleted, with a logged line) and the result is false.
    bool AddKeyframe(MNU_CKeyframe *keyframe);
    const std::vector<std::unique_ptr<MNU_CKeyframe>> &GetKeyframes() const { return m_Keyframes; }
    // The last keyframe not later than t; -1 when none.
    int FindKeyframe(float t, int msPerFrame) const;
    void SetTime(float t, int msPerFrame, bool fire);
    void Render();
    void AddHandler(MNU_CElementHandler *handler);

private:
    char m_szName[MAX_NAME] = {};
    bool m_bVisible = true;
    int m_iCurrentFrame = 0;
    std::unique_ptr<MNU_CWidget> m_pWidget;
    std::vector<std::unique_ptr<MNU_CKeyframe>> m_Keyframes;
    std::vector<MNU_CElementHandler *> m_Handlers;
};

// Copies at most size - 1 characters and the terminator.
void MNU_CopyName(char *out, size_t size, const char *name);
