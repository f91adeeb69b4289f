/*
 * Reads the game record's flag afresh at each call, caching nothing.
 */
#include "lang/Language.h"

#include "game/GameRecord.h"

bool Language::Russian() { return GameRecord.RussianUI != 0; }

QString Language::Pick(const char* russian, const char* english) {
  return QString::fromUtf8(Russian() ? russian : english);
}
