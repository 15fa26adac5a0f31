// Fills the PC renderer's links to the application (graphics/pc/pc_links.h):
// the game settings, the error file, the game folder, the input manager and
// the movie quad.
#pragma once

void APP_InstallRenderLinks();
