// The lists of saved games of the load and save pages: rows sorted newest
// first, labelled with the save point's name, their data the save's index
// in the shell's save list, and the columns "Caption" (the name), "Time"
// (the play time through the page's "SaveTime" format, which comes from
// data: at most two integer conversions, anything else printed as it
// stands, 32 characters) and "Pct" (the save point's completion). And the
// picture of the selected save's point, drawn over the page's picture
// element. A save-point number outside the table gets a blank name and
// percentage and no picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MNU_CElement;
class MNU_CList;
class MNU_CMaterialQuarn;

struct MENU_SaveColumns {
    int caption = -1, time = -1, pct = -1;
};
MENU_SaveColumns MENU_FindSaveColumns(MNU_CList &list);

// The table row of a save-point number (numbers 1 and 2 share row 1); -1
// outside the table.
int MENU_SavePointRow(uint32_t savePoint);
// Its name, blank outside the table.
std::u16string MENU_SavePointName(uint32_t savePoint);

// Empties the list and adds a row per save; selects row 0. With newSave, row
// 0 stands for a new save (data -1): the section's "EmptySlot" text, the
// current play time and the current save point's completion.
void MENU_FillSaveList(MNU_CList &list, const MENU_SaveColumns &columns, const char *section, bool newSave);

struct MENU_SavePicture {
    std::unique_ptr<MNU_CMaterialQuarn> m_pMaterial;
    int m_iRow = -1;

    MENU_SavePicture();
    ~MENU_SavePicture();
    // Draws the picture of the save in the list's selected row over the
    // element (the current save point for the new-save row).
    void Draw(const MNU_CList *list, MNU_CElement *element);
    void Release();
};
