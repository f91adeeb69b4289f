#pragma once

// The system's simple beep (MessageBeep with all bits set).
void MessageBeep();
// How many beeps the program has sounded (tests).
int BeepCount();
