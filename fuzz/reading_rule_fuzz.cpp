// The common reading rule over a whole file: reading from the end must give the same
// records as reading from the start, in reverse, and every record is an object.
#include <algorithm>
#include <vector>

#include "fuzz_support.hpp"
#include "support/json_lines.hpp"

namespace {

struct Read {
  std::vector<std::string> records;
  std::size_t unparsable = 0;
};

Read read(const std::filesystem::path& file, ks::LineOrder order) {
  Read out;
  ks::read_json_lines(file, order,
                      {[&](ks::Json& record, std::size_t) {
                         ks::fuzz::check(record.is_object(), "every record is an object");
                         out.records.push_back(ks::dumps(record) + "\n" +
                                               ks::record_user(record).value_or("(none)"));
                         return true;
                       },
                       [&](std::size_t) { ++out.unparsable; }});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = ks::fuzz::write_file("records.jsonl", ks::fuzz::as_text(data, size));
  const Read forward = read(file, ks::LineOrder::file_order);
  Read backward = read(file, ks::LineOrder::newest_first);
  std::reverse(backward.records.begin(), backward.records.end());
  ks::fuzz::check(forward.records == backward.records, "both reading orders give the same records");
  ks::fuzz::check(forward.unparsable == backward.unparsable,
                  "both reading orders skip the same unparsable lines");
  ks::fuzz::check(ks::load_json_lines(file).size() == forward.records.size(),
                  "loading gives every record the visitor sees");
  return 0;
}
