#pragma once

#include <QtCore/QString>

// The prefix of the whose-move panel in the current language ("Turn ", "Ходит ").
extern QString TurnPrefix;
