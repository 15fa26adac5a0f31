// Instance widgets: an element that shows a linked area at its own position.
// The plain area instance draws the area as it is (and, when synchronized,
// drives its timeline with the holder's time). Button instances show a
// shared button or check-box template in their own state: each keeps the
// template time of its state, its labels and materials, and sets them on the
// template whenever it draws or measures it.
#pragma once

#include "menus/library/MNU_AreaLink.h"
#include "menus/library/MNU_Widget.h"

#include <map>
#include <string>

class MNU_CAreaInstance : public MNU_CWidget {
public:
    MNU_CAreaInstance() : MNU_CWidget(new MNU_CState) {}
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 0; }
    void GetRect(MNU_Rect &rect) const override;
    void Update(float time) override;
    std::vector<MNU_CAreaLink *> GetLinks() override { return {&m_Link}; }

    bool m_bSynchronized = false;
    MNU_CAreaLink m_Link;

protected:
    // Moves a rectangle in template coordinates to the instance's position.
    void MoveRect(MNU_Rect &rect) const;
};

class MNU_CButtonInstance : public MNU_CAreaInstance {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 1; }
    void GetRect(MNU_Rect &rect) const override;
    bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseEnter(MNU_CElement *element) override;
    bool OnMouseLeave(MNU_CElement *element) override;
    void OnStateChanged(MNU_CElement *element) override;

    float m_fSavedTime = 0;
    std::map<std::string, std::u16string> m_ElementLabels;
    std::map<std::string, MNU_CMaterial *> m_ElementMaterials;
    std::u16string m_Label;
    MNU_CMaterial *m_pMaterial = nullptr;
    bool m_bReactsToInput = true;

private:
    // Runs call for every template element with its overrides set.
    template <class Call>
    void ForEachTemplateElement(Call call) const;
};

class MNU_CCheckBoxInstance : public MNU_CButtonInstance {
public:
    void Accept(MNU_CVisitor &visitor) override;
    int GetType() const override { return 2; }
};

class MNU_CRadioButtonInstance : public MNU_CCheckBoxInstance {
public:
    void Accept(MNU_CVisitor &visitor) override;
    int GetType() const override { return 3; }
};
