// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for a whole widget test program, on the offscreen
// platform unless another platform is asked for.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace quarnel::testing {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quarnel_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

inline const auto* const g_qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace quarnel::testing
