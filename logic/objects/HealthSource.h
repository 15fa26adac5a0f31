// The heal-source model's procedures other models call (not built yet: the stub table records the calls and answers an
// empty source).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Takes up to the amount from the reserve (never below 0); the amount taken.
void HealthSource_fn_fDraw(OBJ_tdst_GameObject *source, float *out, float amount);
// The remaining reserve.
void HealthSource_fn_fGetReserve(OBJ_tdst_GameObject *source, float *out);
// The unlimited flag (byte 48).
void HealthSource_fn_iIsUnlimited(OBJ_tdst_GameObject *source, int32_t *out);
// The source's state as a float (1 drinking ahead, 2 walking to it).
void IO_HealSource_fn_fGetState(OBJ_tdst_GameObject *source, float *out);
// Its flag word.
void IO_HealSource_fn_iGetFlag(OBJ_tdst_GameObject *source, int32_t *out);
// Sets its flag word.
void IO_HealSource_fn_SetFlag(OBJ_tdst_GameObject *source, int32_t value);

// The same procedures under the names the other families give them.
inline void IO_HealSource_fn_fTake(OBJ_tdst_GameObject *source, float *out, float amount) {
    HealthSource_fn_fDraw(source, out, amount);
}
inline void IO_HealSource_fn_fGetReserve(OBJ_tdst_GameObject *source, float *out) {
    HealthSource_fn_fGetReserve(source, out);
}
