#include "run_tool.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.hpp"

namespace ks::testing {

ToolResult run_keystave_data(const std::string& args, const std::string& stdin_path) {
  TempDir dir;
  const auto out = dir / "out", err = dir / "err";
  std::string command = KEYSTAVE_TOOLS_DIR;
  command.append("/keystave-data ").append(args);
  command.append(" < '").append(stdin_path).append("'");
  command.append(" > '").append(out.string()).append("' 2> '").append(err.string()).append("'");
  ToolResult result;
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = dir.read("out");
  result.err = dir.read("err");
  return result;
}

}  // namespace ks::testing
