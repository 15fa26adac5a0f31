/*
 * Builds a small text bank in an archive of the test's own and gives game objects a text graphic
 * to show strings with. Load writes a chain of files, in which the list names the bank and the
 * bank names its id and string files, then opens the archive, starts the loader and loads the
 * list. Close takes these steps back in reverse order, and the stored path tells it whether there
 * is anything to close.
 */
#include "support/text_bank.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORsuperworld.h"
#include "graphics/graphic_object.h"
#include "graphics/text/text_object.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/text_writer.h"

namespace {

constexpr uint32_t kTextList = 0x2A000001, kTextIds = 0x2A000011, kTextStrings = 0x2A000012;

} // namespace

void GiveTextObject(OBJ_tdst_GameObject *object, int32_t letters) {
    // The new flags are or-ed in so that those already set stay; the last line needs the object's
    // visual.
    OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject,
                            object->ul_IdentityFlags);
    TextObj_tdst_Data *text = TextObj_Create();
    text->l_LetterCapacity = letters;
    // The count must not be negative, since the cast would turn -1 into 4294967295 letters.
    text->dst_Letter = static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(uint32_t(letters) * sizeof(TextObj_tdst_Letter)));
    GRO_AddRef(text);
    OBJ_pst_GetVisual(object)->pst_GraphicObject = text;
}

void TextBankArchive::Load(uint32_t bank, const std::vector<std::string> &texts) {
    Close();
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < texts.size(); ++i) ids.push_back(uint32_t(i + 1));
    datakit::ArchiveWriter writer;
    writer.AddFile(kTextList, datakit::WriteTextList({{bank, ".txg"}}));
    writer.AddFile(bank, datakit::WriteTextBank({{kTextIds, kTextStrings}}));
    writer.AddFile(kTextIds, datakit::WriteTextIds(ids));
    writer.AddFile(kTextStrings, datakit::WriteTextStrings(texts));
    // A parameterized test's name holds a '/', which a file name cannot.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // With /tmp as the folder, /tmp/a/b leaves /a/b, which becomes _a_b. A leading slash left in
    // place would make the name absolute, and joining it would drop the folder.
    std::string name = bigtest::TestArchivePath().string().substr(folder.string().size());
    std::replace(name.begin(), name.end(), '/', '_');
    m_path = folder / name;
    ASSERT_TRUE(writer.Write(m_path.string()));
    BIG_Open(m_path.c_str());
    LOA_Init();
    WOR_gb_GameMode = false;
    TEXT_InitLanguage("English");
    TEXT_LoadBanks(kTextList);
}

void TextBankArchive::Close() {
    if (m_path.empty()) return;
    TEXT_Close();
    WOR_gb_GameMode = true;
    LOA_Close();
    bigtest::CloseTestArchive(m_path);
    // The empty path makes a later Close, such as the destructor's, do nothing.
    m_path.clear();
}
