#include "app/Unit1.h"

void TForm1::N12Click() {}
void TForm1::HelpEnglish1Click() {}
void TForm1::N14Click() {}
