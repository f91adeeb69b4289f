#include "TestMain.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace orvtest {
namespace {
std::vector<std::pair<const char*, std::function<QObject*()>>>& registry() {
  static std::vector<std::pair<const char*, std::function<QObject*()>>> r;
  return r;
}
}  // namespace

int registerTest(const char* name, std::function<QObject*()> make) {
  registry().emplace_back(name, std::move(make));
  return int(registry().size());
}
}  // namespace orvtest

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* only = nullptr;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-only") == 0 && i + 1 < argc) {
      only = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int failed = 0;
  int ran = 0;
  for (auto& [name, make] : orvtest::registry()) {
    if (only && std::strcmp(only, name) != 0) continue;
    std::unique_ptr<QObject> test(make());
    failed += QTest::qExec(test.get(), int(args.size()), args.data()) != 0 ? 1 : 0;
    ++ran;
  }
  if (ran == 0) {
    qWarning("no test class ran");
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
