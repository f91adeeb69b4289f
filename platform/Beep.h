#pragma once

// The system's simple beep (MessageBeep with all bits set).
void MessageBeep();
// How many beeps the program has sounded (tests).
int BeepCount();
// How many times the beeps have rung the system's bell (tests): a burst of beeps
// rings it once.
int BellCount();
