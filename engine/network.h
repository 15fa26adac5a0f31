// Path networks as the engine start and close see them: a seam until the
// networks are built.
#pragma once

void NET_InitModule();
void NET_CloseModule();
