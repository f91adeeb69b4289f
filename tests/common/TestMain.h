#pragma once

#include <QtCore/QObject>

#include <functional>

// Registers a Qt Test class with the room's test program:
//   class TestRules : public QObject { Q_OBJECT ... };
//   ORV_TEST(TestRules)
// The shared main runs every registered class and fails when any of them fails.
// Arguments after the program name are passed on to Qt Test; "-only Name" runs
// one class. With ORV_SHARD=i/n in the environment it runs the i-th of n shares of
// the test functions (see tests/CMakeLists.txt); ORV_LEAVE_OUT="Class Class::function"
// leaves out classes and test functions.
namespace orvtest {
int registerTest(const char* name, std::function<QObject*()> make);
}

#define ORV_TEST(Class) \
  static const int orvTestRegistered_##Class = ::orvtest::registerTest(#Class, [] { return new Class; });
