#include "TestMain.h"

#include <QtTest/QtTest>
#include <QtCore/QProcess>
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

namespace {

// The test cases of a class: every row of each data-driven test function
// ("function:row") and every other test function, as Qt Test lists them
// (-datatags), asked of a copy of this program run for that class alone.
std::vector<QByteArray> testCases(const char* program, const char* className) {
  QProcess lister;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("ORV_SHARD"));
  env.remove(QStringLiteral("ORV_LEAVE_OUT"));
  lister.setProcessEnvironment(env);
  lister.setProcessChannelMode(QProcess::SeparateChannels);
  lister.start(QString::fromLocal8Bit(program),
               {QStringLiteral("-only"), QString::fromLatin1(className), QStringLiteral("-datatags")});
  std::vector<QByteArray> out;
  if (!lister.waitForFinished(120000)) return out;
  for (const QByteArray& line : lister.readAllStandardOutput().split('\n')) {
    // "Class function" or "Class function row"; a row may hold blanks.
    const int first = line.indexOf(' ');
    if (first < 0 || line.left(first) != className) continue;
    const int second = line.indexOf(' ', first + 1);
    out.push_back(second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1) + ':' + line.mid(second + 1));
  }
  return out;
}

// ORV_SHARD=i/n (1 <= i <= n) runs the i-th of n shares of the program's test
// cases, dealt out in turn over every class, so that a long room runs as n tests
// side by side.
bool shardFromEnvironment(int& index, int& count) {
  const QByteArray v = qgetenv("ORV_SHARD");
  const int slash = v.indexOf('/');
  if (slash < 0) return false;
  bool ok1 = false, ok2 = false;
  index = v.left(slash).toInt(&ok1);
  count = v.mid(slash + 1).toInt(&ok2);
  return ok1 && ok2 && count >= 1 && index >= 1 && index <= count;
}

// ORV_LEAVE_OUT="Class Class::function ..." (blanks or commas between) leaves out
// whole classes and test functions (every row of a data-driven one): a second
// build of the room runs only what that build can change.
std::vector<QByteArray> leftOut() {
  std::vector<QByteArray> out;
  for (const QByteArray& item : qgetenv("ORV_LEAVE_OUT").replace(',', ' ').split(' '))
    if (!item.isEmpty()) out.push_back(item);
  return out;
}

bool isLeftOut(const std::vector<QByteArray>& leave, const char* className, const QByteArray& testCase) {
  const int colon = testCase.indexOf(':');
  const QByteArray function = colon < 0 ? testCase : testCase.left(colon);
  for (const QByteArray& item : leave)
    if (item == className || item == QByteArray(className) + "::" + function) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int shard = 0, shards = 0;
  const bool sharded = shardFromEnvironment(shard, shards);
  int dealt = 0;
  const std::vector<QByteArray> leave = leftOut();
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
    if (isLeftOut(leave, name, {})) continue;
    std::unique_ptr<QObject> test(make());
    std::vector<QByteArray> mine;
    if (sharded || !leave.empty()) {
      for (const QByteArray& f : testCases(argv[0], name)) {
        if (isLeftOut(leave, name, f)) continue;
        if (!sharded || dealt++ % shards == shard - 1) mine.push_back(f);
      }
      if (mine.empty()) continue;
    }
    std::vector<char*> run = args;
    for (QByteArray& f : mine) run.push_back(f.data());
    failed += QTest::qExec(test.get(), int(run.size()), run.data()) != 0 ? 1 : 0;
    ++ran;
  }
  if (ran == 0 && !sharded && leave.empty()) {
    qWarning("no test class ran");
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
