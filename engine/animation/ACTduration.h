// How long an action item plays: the durations of its first list's first
// track (1/60 s counts) over the item's frequency (60 plays as authored), so
// seconds. Shared by the time recorder and the action built-ins.
#pragma once

#include "engine/animation/ACTstruct.h"

// 0 without a list, events or a positive frequency.
float ACT_ItemDuration(const ACT_tdst_ActionItem *item);
