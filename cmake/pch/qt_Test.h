#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
