// What a focus source reported, for the tests of the sources whose
// callbacks come on the test's own thread (the KWin script's and the GNOME
// Shell extension's, through the session bus): the reports in order, a wait
// for the next ones, and their text for a failure's message.
#pragma once

#include <QTest>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/focus_source.h"

namespace velmora::testing {

struct FocusReports {
  // A shell answers within a second here; a loaded machine takes longer.
  static constexpr int kWaitMs = 15000;

  std::vector<FocusedApplication> seen;

  FocusSource::Callback callback() {
    return [this](const FocusedApplication& app) { seen.push_back(app); };
  }
  // Turns the event loop until count reports have come.
  bool WaitFor(std::size_t count) {
    return QTest::qWaitFor([&] { return seen.size() >= count; }, kWaitMs);
  }
};

inline std::string Describe(const std::vector<FocusedApplication>& apps) {
  std::string text;
  for (const FocusedApplication& app : apps)
    text += "[" + app.appId + " | " + app.instanceName + " | " + app.title + " | " + std::to_string(app.pid) +
            "] ";
  return text;
}

}  // namespace velmora::testing
