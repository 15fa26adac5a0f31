// Delayed messages as the script pass sees them. Messages are not built yet:
// a seam that delivers nothing.
#pragma once

// Delivers the delayed messages that are due.
void AI_ProcessDelayedMessages();
