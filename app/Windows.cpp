/*
 * Fills the global window pointers, main window first as the dialogs' parent, and clears them at
 * the end.
 */
#include "app/Windows.h"

#include "app/Unit1.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "setup/Unit2.h"

void CreateWindows() {
  Form1 = new TForm1;
  Form2 = new TForm2(Form1);
  AboutBox = new TAboutBox(Form1);
  Form5 = new TForm5(Form1);
  Form6 = new TForm6(Form1);
}

void DestroyWindows() {
  delete Form1;
  Form1 = nullptr;
  // The dialogs went with Form1, so a delete here would be a second one.
  Form2 = nullptr;
  AboutBox = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
}
