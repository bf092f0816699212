#pragma once
// Runs build/tools/keystave-data with arguments and an input file; returns exit status and output.
#include <string>

namespace ks::testing {

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

ToolResult run_keystave_data(const std::string& args, const std::string& stdin_path = "/dev/null");

}  // namespace ks::testing
