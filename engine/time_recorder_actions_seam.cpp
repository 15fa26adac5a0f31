// Kept apart from the recorder's other seams so that tests standing in for
// the recorder need not stand in for these.
#include "engine/time_recorder.h"

void CTimeRecorder::RecordActionChange(OBJ_tdst_GameObject *) {}
void CTimeRecorder::RecordActionPlayerChange(OBJ_tdst_GameObject *) {}
