#pragma once
// Adds up one profile's session figures, in file order, into the performance summary.
#include <cstdint>
#include <string>
#include <vector>

#include "records/session_scan_facts.hpp"
#include "support/json.hpp"

namespace ks {

double session_wpm(const SessionFigures& figures);

class PerformanceTally {
 public:
  void add(const SessionFigures& figures);
  Json summary(const std::string& profile_name) const;

 private:
  Json total_seconds() const;

  std::size_t sessions_ = 0;
  bool seconds_are_float_ = false;
  std::int64_t integer_seconds_ = 0;
  double float_seconds_ = 0.0;
  std::vector<double> wpms_;  // positive values only
  std::size_t error_events_ = 0;
  std::size_t clean_ = 0;
  std::size_t high_ = 0;
  std::size_t medium_ = 0;
  std::size_t low_ = 0;
};

}  // namespace ks
