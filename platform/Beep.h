#pragma once

// The system's simple beep (MessageBeep with all bits set), played as the desktop's
// event sound: the sound theme's bell through the user's sound server (PulseAudio
// or PipeWire), under X and Wayland alike, as the desktop's setting for event
// sounds allows. Where no sound server plays it, the X bell rings; under Wayland
// without a sound server a beep is silent.
void MessageBeep();
// How many beeps the program has sounded (tests).
int BeepCount();
// How many times the beeps have rung the bell (tests): a burst of beeps rings it
// once.
int BellCount();
// How many of those rings the sound server has taken to play (tests); counted
// once the server has answered, shortly after the beep.
int SoundServerBells();
// How many rings the X bell took instead (tests).
int DisplayBells();
// Forgets the connection to the sound server (tests): the next ring connects anew,
// to the server that the environment names then.
void ResetSoundServer();
