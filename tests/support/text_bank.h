// Texts for the tests of models that show strings. TextBankArchive: one text bank of the given strings (ids 1, 2, ...) under
// the bank's key, written by the text-bank writer into an archive of the
// test's own and loaded in English as the game loads its banks. Close (or the
// destructor) closes the texts, the loader and the archive again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct OBJ_tdst_GameObject;

// The object's visual gets a text graphic of that many letters (its 64 strings empty).
void GiveTextObject(OBJ_tdst_GameObject *object, int32_t letters);

class TextBankArchive {
public:
    TextBankArchive() = default;
    TextBankArchive(const TextBankArchive &) = delete;
    TextBankArchive &operator=(const TextBankArchive &) = delete;
    ~TextBankArchive() { Close(); }

    void Load(uint32_t bank, const std::vector<std::string> &texts);
    // Nothing when no bank is loaded.
    void Close();

private:
    std::filesystem::path m_path; // empty while nothing is open
};
