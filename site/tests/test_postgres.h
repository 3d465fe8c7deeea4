// A PostgreSQL server for one test binary, started once on a free loopback port in
// a temporary folder (site/tools/test-postgres.sh) and removed when the binary
// ends. Without PostgreSQL the binary fails at its start: nothing is skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace olvane::site {

class TestPostgres : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // The one server of the binary.
  static TestPostgres& instance();
  const std::string& conninfo() const { return conninfo_; }
  void stop();
  void start();
  // An empty schema for the next test: every table and row of the last one gone.
  void wipe();

 private:
  std::string folder_;
  std::string conninfo_;
};

}  // namespace olvane::site
