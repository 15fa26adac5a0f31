// Shared fixtures of the menu library tests: a trace of calls, a widget with
// a settable type, rectangle and capture that records its input, a pixmap
// font whose glyphs are set by the test and which records what it draws, and
// the interpolator singleton for the test's lifetime.
#pragma once

#include "menus/library/FNT_Font.h"
#include "menus/library/MNU_Interpolator.h"
#include "menus/library/MNU_Page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Trace = std::vector<std::string>;

class InterpolatorScope {
public:
    InterpolatorScope() { MNU_CInterpolator::Create(); }
    ~InterpolatorScope() { MNU_CInterpolator::Destroy(); }
};

// A rectangle widget that writes "<name>.<call>" into a trace.
class RecordingWidget : public MNU_CWidget {
public:
    RecordingWidget(Trace *trace, int type) : MNU_CWidget(new MNU_CRectState), m_trace(trace), m_type(type) {}
    void Render() override { Note("Render"); }
    int GetType() const override { return m_type; }
    void GetRect(MNU_Rect &rect) const override { rect = static_cast<MNU_CRectState *>(m_pState)->GetRect(); }
    bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) override {
        Note("KeyDown");
        return MNU_CWidget::OnKeyDown(element, key);
    }
    bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) override {
        Note("MouseDown");
        MNU_CWidget::OnMouseDown(element, mouse);
        return handlesPress;
    }
    bool OnMouseUp(MNU_CElement *, const MNU_MouseEvent &) override { return Note("MouseUp"); }
    bool OnDoubleClick(MNU_CElement *, const MNU_MouseEvent &) override { return Note("DoubleClick"); }
    bool OnMouseMove(MNU_CElement *, const MNU_MouseEvent &) override { return Note("Move"); }
    bool OnMouseEnter(MNU_CElement *) override { return Note("Enter"); }
    bool OnMouseLeave(MNU_CElement *) override { return Note("Leave"); }
    bool IsCapturing() const override { return capturing; }
    void SetRect(MNU_Rect rect) { static_cast<MNU_CRectState *>(m_pState)->SetRect(rect); }

    std::string name;
    bool capturing = false;
    bool handlesPress = false;

private:
    bool Note(const char *call) {
        if (m_trace) m_trace->push_back(name + "." + call);
        return false;
    }
    Trace *m_trace;
    int m_type;
};

// A focusable button-like element named name covering rect, with one
// keyframe at frame 0 holding that rectangle.
inline MNU_CFocusable *AddButton(MNU_CArea &area, const char *name, MNU_Rect rect = {}, Trace *trace = nullptr) {
    auto *widget = new RecordingWidget(trace, 1 /* BUTTONINST */);
    widget->name = name;
    widget->SetRect(rect);
    auto *element = new MNU_CFocusable(widget);
    element->SetName(name);
    auto *state = new MNU_CRectState;
    state->SetRect(rect);
    element->AddKeyframe(new MNU_CKeyframe(state));
    area.AddElement(element);
    return element;
}

inline RecordingWidget *WidgetOf(MNU_CElement *element) { return static_cast<RecordingWidget *>(element->GetWidget()); }

struct DrawCall {
    std::u16string text;
    int x, y;
    float scale;
    uint32_t colour;
};

// Every glyph of codes 32 to 255 advances by width; a blank by blankWidth.
class RecordingFont : public FNT_CPixmapFont {
public:
    explicit RecordingFont(uint8_t size = 10, uint8_t width = 10, uint8_t blankWidth = 10, bool loads = true)
        : m_loads(loads) {
        SetSize(size);
        for (int i = 0; i < kGlyphCount; ++i) {
            GetGlyphRecord(i).code = uint16_t(kFirstCode + i);
            GetGlyphRecord(i).advance = width;
        }
        GetGlyphRecord(0).advance = blankWidth;
    }
    bool Load(const char *, const char *name) override { return SetName(name) && m_loads; }
    void DrawText(const char16_t *text, int x, int y, float scale, uint32_t colour, bool, bool, bool,
                  int count) override {
        std::u16string drawn;
        for (int i = 0; i < count; ++i)
            if (GetGlyph(text[i])) drawn.push_back(text[i]);
        draws.push_back({drawn, x, y, scale, colour});
    }

    std::vector<DrawCall> draws;

private:
    bool m_loads;
};
