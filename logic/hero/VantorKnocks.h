// The throw-back and the knock-down a heavy hit starts (class 18): the hurt
// procedures set the entry and put one of them on the hero's track 2.
#pragma once

// Entries 1801 (thrown) and 1802 (landed on his feet).
int Vantor_bhv_KnockBack();
// Entries 1803 (falling down), 1804 (lying), 1805 (lying again) and 1806 (blocking while lying).
int Vantor_bhv_KnockedDown();
