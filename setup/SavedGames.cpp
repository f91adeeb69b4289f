#include "app/Unit1.h"

void TForm1::ReadGameFile(const QString&) {}
void TForm1::WriteGameFile(const QString&) {}
bool TForm1::CheckFS() { return true; }
void TForm1::N3Click() {}
void TForm1::N4Click() {}
void TForm1::N5Click() {}
void TForm1::FormCloseQuery(bool& CanClose) { CanClose = true; }
bool TForm1::LoadStartupGame() { return false; }
QString TForm1::DefaultGamePath() const { return {}; }
