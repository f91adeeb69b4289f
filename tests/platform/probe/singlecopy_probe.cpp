// Takes the single-copy lock as the game's start does, prints "acquired" or
// "refused", and keeps whatever it holds until its standard input closes.

#include <cstdio>

#include "platform/SingleCopy.h"

int main() {
  const bool first = SingleCopy::Acquire(QStringLiteral("MYPROGRAM_CHECKEXIST"));
  std::printf("%s\n", first ? "acquired" : "refused");
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  return first ? 0 : 3;
}
