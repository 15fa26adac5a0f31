// Settings of the collision subsystem that the engine start fills. The
// subsystem itself is not built yet; these are its globals, set at start.
#pragma once

extern float COL_gf_ResponseRate1;     // response field 1
extern float COL_gf_ResponseRate2;     // response field 2
extern float COL_gf_ResponseRateOther; // any other response field
extern float COL_gf_GlobalFloat;       // the setting scripts change
