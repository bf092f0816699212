#include "records/session_scan_table.hpp"

namespace ks {
void SessionTable::add(SessionFacts facts) {
  if (!facts.user) return;  // a record of no profile
  auto [it, inserted] = index_.try_emplace(*facts.user, static_cast<std::uint32_t>(users.size()));
  if (inserted) users.push_back(std::move(*facts.user));
  rows.push_back({it->second, facts.figures});
}

std::optional<std::uint32_t> SessionTable::find_user(const std::string& name) const {
  const auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::size_t SessionCounts::count_of(const std::string& name) const {
  const auto it = by_user.find(name);
  return it == by_user.end() ? 0 : it->second;
}

}  // namespace ks
