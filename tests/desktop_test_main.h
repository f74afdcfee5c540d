// The start of main() in a test program that runs on a real desktop shell:
// skipped (exit 77, with the reason) where the shell is not installed;
// otherwise the developer's own session forgotten, so that the programs the
// tests start see the test's shell alone, and the application object made
// for run, which starts the shell and runs the tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <iostream>
#include <string>

#include "tests/desktop_session.h"

namespace velmora::testing {

template <typename Run>
int RunDesktopTests(int argc, char** argv, const std::string& missing, Run run) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!missing.empty()) {
    std::cerr << "skipped: not installed: " << missing << "\n";
    return 77;
  }
  ForgetOuterSession();
  QCoreApplication app(argc, argv);
  return run();
}

}  // namespace velmora::testing
