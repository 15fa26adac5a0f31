// The theme manager's per-frame step of every theme player.
#pragma once

void SND_fn_vStepThemePlayersSnd();
