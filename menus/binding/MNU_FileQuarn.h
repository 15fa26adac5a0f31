// Whole-file reads of the binding (menu textures and pixmap fonts): from the
// data pack, whose entry names are the game path lower-cased with slashes,
// or from the game folder through the game-path layer. Paths are built as
// strings and refused above MNU_kMaxPath characters; a disk path with a ".."
// component is refused (it could leave the game folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t MNU_kMaxPath = 255;

enum MNU_DiskRead { E_READ_DONE, E_READ_MISSING, E_READ_EMPTY };

std::string MNU_PackEntryName(const std::string &path);
// False when no pack is open or it has no such entry.
bool MNU_ReadFromPack(const std::string &path, std::vector<uint8_t> &bytes);
MNU_DiskRead MNU_ReadFromDisk(const std::string &path, std::vector<uint8_t> &bytes);
