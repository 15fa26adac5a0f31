#include "engine/network.h"

void NET_InitModule() {}
void NET_CloseModule() {}
