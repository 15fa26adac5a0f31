// The edit box: a short text typed while its element has the focus, drawn
// through its field area (whose TEXT child shows the text through the label
// override) with the caret area at the insertion point. Gaining the focus
// saves the text, enter or losing the focus commits it (OnActivate), escape
// restores it (OnCancel).
#pragma once

#include "menus/library/MNU_AreaLink.h"
#include "menus/library/MNU_Widget.h"

#include <string>

class MNU_CText;

class MNU_CEditBox : public MNU_CWidget {
public:
    MNU_CEditBox() : MNU_CWidget(new MNU_CState) {}
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 7; }
    void GetRect(MNU_Rect &rect) const override;
    void Update(float time) override;
    bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseEnter(MNU_CElement *element) override;
    bool OnMouseLeave(MNU_CElement *element) override;
    void OnStateChanged(MNU_CElement *element) override;
    std::vector<MNU_CAreaLink *> GetLinks() override { return {&m_FieldLink, &m_CaretLink}; }

    // Cut to the limit when there is one; the caret goes to the end.
    void SetText(const std::u16string &text);
    const std::u16string &GetText() const { return m_Text; }
    void BeginEdit();
    bool IsEditing() const { return m_isEditing; }
    int GetCaret() const { return m_Caret; }
    void PlaceCaret(MNU_Point point);

    MNU_CAreaLink m_FieldLink;
    MNU_CAreaLink m_CaretLink;
    int16_t m_Limit = 0; // characters; 0 = unlimited

private:
    MNU_CText *FieldText() const;
    void EndEdit();

    float m_fFieldTime = 0;
    float m_fLastUpdate = 0;
    std::u16string m_Text;
    int16_t m_Caret = 0;
    uint8_t m_isEditing = 0;
    std::u16string m_SavedText;
};
