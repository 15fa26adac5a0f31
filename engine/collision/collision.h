// Settings of the collision subsystem that the engine start fills. The
// dynamics pass reads the three rates when it turns an object along its
// motion (smoothing 1, 2, 3).
#pragma once

extern float COL_gf_ResponseRate1;     // response field 1
extern float COL_gf_ResponseRate2;     // response field 2
extern float COL_gf_ResponseRateOther; // any other response field
extern float COL_gf_GlobalFloat;       // the setting scripts change
