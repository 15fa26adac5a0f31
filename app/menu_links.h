// Fills the menu binding's engine links (menus/binding/MNU_EngineLinks.h)
// with the shell's data pack, local settings, error code, pause flag and
// profile scan and the PC renderer's named textures, quad and back buffer.
#pragma once

void APP_InstallMenuLinks();
