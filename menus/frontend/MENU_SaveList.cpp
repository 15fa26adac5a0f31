/*
 * Turns the shell's saves into list rows and draws a picture for the selected one. Filling reads
 * the saves, sorts them and stores each save's index as its row's value; drawing uses that value
 * to look the save up again. Both use the same row lookup, so a save point outside the table loses
 * its name, percentage and picture together. Rows hold indexes, not copies, so the list needs
 * refilling whenever the shell's saves change.
 */
#include "menus/frontend/MENU_SaveList.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_MaterialQuarn.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_SharedListeners.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/ingame/OVL_Links.h"
#include "menus/library/MNU_Element.h"
#include "menus/library/MNU_List.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

constexpr size_t kMaxTime = 32;
constexpr const char *kPictureFolder = "Menu\\Texture\\SavePoints\\";

// Each byte becomes one UTF-16 unit with no decoding, which suits plain ASCII text.
std::u16string Widen(const std::string &text) { return {text.begin(), text.end()}; }

std::u16string Widen(const char *text) { return Widen(std::string(text ? text : "")); }

struct Save {
    int index;
    uint32_t point, playTime;
    MNU_tdst_SaveTime time;
};

// Tuples compare from the first member on, so the year outweighs the month and so on down to the
// milliseconds.
auto Newness(const Save &save) {
    const MNU_tdst_SaveTime &t = save.time;
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
}

} // namespace

MENU_SaveColumns MENU_FindSaveColumns(MNU_CList &list) {
    return {list.AddColumn("Caption"), list.AddColumn("Time"), list.AddColumn("Pct")};
}

// Numbers 0, 1, 2 and 3 give rows 0, 1, 1 and 2. A negative percentage marks a row outside the
// table.
int MENU_SavePointRow(uint32_t savePoint) {
    const int row = savePoint > 1 ? int(savePoint) - 1 : int(savePoint);
    return MENU_SavePointPercent(row) < 0 ? -1 : row;
}

namespace {

void AddRow(MNU_CList &list, const MENU_SaveColumns &columns, const char *format, const std::u16string &label,
            int value, uint32_t point, uint32_t playTime) {
    const int row = MENU_SavePointRow(point);
    const int item = int(list.m_Items.size());
    list.m_Items.push_back({label, value, {}});
    list.SetItemColumnText(item, columns.caption, label);
    // Whole hours and remaining minutes, seconds dropped: 3725 seconds give 1 and 2.
    const int hours[2] = {int(playTime / 3600), int(playTime / 60 % 60)};
    list.SetItemColumnText(item, columns.time, Widen(MENU_FormatInts(format, hours, 2, kMaxTime)));
    char percent[16] = "";
    if (row >= 0) std::snprintf(percent, sizeof percent, "%u%%", unsigned(MENU_SavePointPercent(row)));
    list.SetItemColumnText(item, columns.pct, Widen(percent));
}

} // namespace

// The text is looked up by the number itself, not the row, so 1 and 2 can differ in name though
// they share a row.
std::u16string MENU_SavePointName(uint32_t savePoint) {
    return MENU_SavePointRow(savePoint) < 0 ? u"" : Widen(OVL_TextString(MENU_C_SavePointNames, int32_t(savePoint)));
}

void MENU_FillSaveList(MNU_CList &list, const MENU_SaveColumns &columns, const char *section, bool newSave) {
    std::vector<Save> saves;
    for (int index = 0; index < MENU_SaveCount(); ++index) {
        Save save{index, 0, 0, {}};
        // An unreadable save is skipped, while the others keep their shell index, so gaps do not
        // shift it.
        if (MENU_SaveInfo(index, save.point, save.playTime, save.time)) saves.push_back(save);
    }
    // Saves with equal times stay in the shell's order.
    std::stable_sort(saves.begin(), saves.end(), [](const Save &a, const Save &b) { return Newness(a) > Newness(b); });
    list.Clear();
    const char *format = MNU_GetText(section, "SaveTime");
    if (newSave)
        AddRow(list, columns, format, MNU_GetWideText(section, "EmptySlot"), -1, MENU_CurrentSavePoint(),
               MENU_PlayTime());
    for (const Save &save : saves)
        AddRow(list, columns, format, MENU_SavePointName(save.point), save.index, save.point, save.playTime);
    list.Layout();
    list.m_iCurrentItem = list.m_Items.empty() ? MNU_CList::kNone : 0;
}

// Defined here because destroying the unique_ptr needs the complete material type, which the
// header only declares.
MENU_SavePicture::MENU_SavePicture() = default;
MENU_SavePicture::~MENU_SavePicture() = default;

void MENU_SavePicture::Release() {
    m_pMaterial.reset();
    // Forgetting the row makes the next Draw load the texture again.
    m_iRow = -1;
}

void MENU_SavePicture::Draw(const MNU_CList *list, MNU_CElement *element) {
    if (!list || list->m_iCurrentItem < 0 || size_t(list->m_iCurrentItem) >= list->m_Items.size()) return;
    const int save = list->m_Items[size_t(list->m_iCurrentItem)].value;
    uint32_t point = MENU_CurrentSavePoint(), playTime = 0;
    MNU_tdst_SaveTime time;
    // MENU_SaveInfo zeroes the point first, so a failed read draws point 0, not the current one.
    if (save >= 0) MENU_SaveInfo(save, point, playTime, time);
    const int row = MENU_SavePointRow(point);
    if (row != m_iRow) {
        m_pMaterial.reset();
        // Remembered even if loading fails, so a missing file is not tried again on each draw.
        m_iRow = row;
        if (row >= 0) {
            char file[32];
            std::snprintf(file, sizeof file, "sp_%02u.dds", unsigned(row));
            m_pMaterial = std::make_unique<MNU_CMaterialQuarn>();
            m_pMaterial->LoadTexture(nullptr, kPictureFolder, file);
        }
    }
    if (!m_pMaterial || !m_pMaterial->GetTexture()) return;
    MNU_Rect rect;
    element->GetWidget()->GetRect(rect);
    const float uv[4] = {0.0f, 0.125f, 1.0f, 0.875f};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    MNU_DrawQuad(float(rect.left) * MNU_ScaleX(), float(rect.top) * MNU_ScaleY(), float(rect.right) * MNU_ScaleX(),
                 float(rect.bottom) * MNU_ScaleY(), uv, white, 0.0f, 0, m_pMaterial->GetTexture());
}
