#include "net/Unit5.h"

TForm5* Form5 = nullptr;
QString HandOverCaption;

TForm5::TForm5(QWidget* parent) : QDialog(parent) {}
