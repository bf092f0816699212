#pragma once
// The collection service's record of every submission, in SQLite or PostgreSQL. Each
// state change is one statement that checks the state it leaves, so instances sharing
// the database never hand out, accept or confirm one upload URL twice:
//   issued (a live upload URL) → uploading (its URL claimed by one PUT) → uploaded → confirmed.
// With an object store the upload bypasses the service and "issued" goes straight to
// "confirmed" once the stored object is seen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sql_connection.hpp"

namespace ks::collect {

struct Submission {
  std::string id;
  std::string code_identity;  // which access code sent it; never the code
  std::string app_version;
  std::int64_t schema_version = 0;
  std::uint64_t declared_size = 0;
  std::string object_key;  // the package's key once confirmed
  std::string upload_key;  // where the live upload URL writes
  std::string state;
  double issued_at = 0, url_expires = 0;
  std::optional<double> claimed_at, uploaded_at, confirmed_at;
};

enum class ClaimOutcome { claimed, expired, used, invalid };

class SubmissionDb {
 public:
  // Opens "postgresql://…" (or "postgres://…") as PostgreSQL, anything else as an SQLite
  // file, and creates or migrates the schema.
  static std::unique_ptr<SubmissionDb> open(const std::string& where);
  explicit SubmissionDb(std::unique_ptr<SqlConnection> sql);

  // The connection, for the access codes kept in the same database.
  SqlConnection& connection() { return *sql_; }

  // A random key made once per database, shared by every instance that uses it.
  const std::string& service_key() const { return service_key_; }

  // Records a new submission, or hands a fresh URL (token) to one that was issued but
  // never stored, when the same access code asks again; for one stored but not yet
  // confirmed only when the size is unchanged. The old URL dies. False when the id
  // belongs to another code or is confirmed, or while an upload to it is under way.
  bool issue(const Submission& s, const std::string& token_hash, double now,
             double stale_claim_before);

  // Takes the URL with this token for one PUT.
  ClaimOutcome claim(const std::string& id, const std::string& token_hash, double now);
  // Ends a claimed upload: stored, or back to "issued" without a URL.
  void finish_upload(const std::string& id, const std::string& token_hash, bool stored, double now);
  // issued/uploaded → confirmed, for the upload written to `upload_key`; false when the
  // row is in neither state or has been issued again since.
  bool confirm(const std::string& id, const std::string& upload_key, double now);

  std::optional<Submission> find(const std::string& id);
  std::vector<Submission> all();

  // Uploads claimed before `before` whose process died: back to "issued" without a URL.
  int release_stale_claims(double before);

 private:
  void migrate();
  std::unique_ptr<SqlConnection> sql_;
  std::string service_key_;
};

}  // namespace ks::collect
