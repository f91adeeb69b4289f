#pragma once

// The program's five windows, created once and in this order: the main window
// (Form1), the options dialog (Form2), the about box (AboutBox), the remote
// computer dialog (Form5) and the wait dialog (Form6). The main window owns the
// dialogs.
void CreateWindows();

// Destroys the main window and with it the dialogs; every one of the five is null
// afterwards.
void DestroyWindows();
