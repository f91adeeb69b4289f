// Takes the single-copy lock as the game's start does and prints "acquired" or
// "refused".
//  - Without arguments it keeps whatever it holds until its standard input closes;
//    holding the lock, it takes the saved games that later copies hand over, and
//    prints "file PATH TOKEN" for each.
//  - With "hand PATH [TOKEN]" it then hands PATH over to the copy that runs, as a
//    later copy started with a file does, prints "handed" or "not handed" and ends.

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <cstdio>
#include <unistd.h>

#include "platform/SingleCopy.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString event = QStringLiteral("MYPROGRAM_CHECKEXIST");
  const bool first = SingleCopy::Acquire(event);
  std::printf("%s\n", first ? "acquired" : "refused");
  std::fflush(stdout);

  const QStringList args = app.arguments();
  if (args.value(1) == QLatin1String("hand")) {
    const bool handed = SingleCopy::HandOver(event, args.value(2), args.value(3).toLatin1());
    std::printf("%s\n", handed ? "handed" : "not handed");
    std::fflush(stdout);
    return handed ? 0 : 4;
  }

  SingleCopy::FileReceiver* receiver = nullptr;
  if (first) {
    receiver = new SingleCopy::FileReceiver(event, &app);
    std::printf("%s\n", receiver->Listening() ? "listening" : "not listening");
    std::fflush(stdout);
    QObject::connect(receiver, &SingleCopy::FileReceiver::Received, [](const QString& path, const QByteArray& token) {
      std::printf("file %s %s\n", path.toLocal8Bit().constData(), token.isEmpty() ? "-" : token.constData());
      std::fflush(stdout);
    });
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
  });
  app.exec();
  return first ? 0 : 3;
}
