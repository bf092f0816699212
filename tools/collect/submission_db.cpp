/*
 * Keeps submissions, their upload states and the service's own metadata in SQLite or PostgreSQL,
 * chosen from the form of the location string. Opening migrates the schema and loads a service key
 * shared by every instance. Each submission moves issued → uploading (claim) → uploaded or back to
 * issued (finish_upload) → confirmed, and may be re-issued on the way. Each state change is one
 * guarded UPDATE or upsert whose RETURNING rows tell whether it took effect, so concurrent
 * instances cannot both win the same step.
 */
#include "submission_db.hpp"

#include "crypto.hpp"

namespace ks::collect {
namespace {

// Each entry moves the schema one version on; the program applies what a database lacks.
const std::vector<std::string> kMigrations = {
    R"(CREATE TABLE submissions (
         id TEXT PRIMARY KEY,
         code_identity TEXT NOT NULL,
         app_version TEXT NOT NULL,
         schema_version BIGINT NOT NULL,
         declared_size BIGINT NOT NULL,
         object_key TEXT NOT NULL,
         upload_key TEXT NOT NULL,
         state TEXT NOT NULL CHECK (state IN ('issued', 'uploading', 'uploaded', 'confirmed')),
         url_token TEXT,
         used_token TEXT,
         url_expires DOUBLE PRECISION NOT NULL,
         issued_at DOUBLE PRECISION NOT NULL,
         claimed_at DOUBLE PRECISION,
         uploaded_at DOUBLE PRECISION,
         confirmed_at DOUBLE PRECISION))",
    // Access codes kept in the database: a hash with its own salt, never the code.
    R"(CREATE TABLE access_codes (
         id BIGINT PRIMARY KEY,
         salt TEXT NOT NULL,
         hash TEXT NOT NULL,
         label TEXT NOT NULL,
         created_at DOUBLE PRECISION NOT NULL,
         revoked_at DOUBLE PRECISION))",
};

// The order must match the indices in row_to_submission.
const char* const kColumns =
    "id, code_identity, app_version, schema_version, declared_size, object_key, state, "
    "issued_at, url_expires, claimed_at, uploaded_at, confirmed_at, upload_key";

std::optional<double> number_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::stod(*text);
}

// NULLs in required columns read as empty text or zero; only the three optional times keep NULL as
// nullopt.
Submission row_to_submission(const SqlRow& r) {
  Submission s;
  s.id = r[0].value_or("");
  s.code_identity = r[1].value_or("");
  s.app_version = r[2].value_or("");
  s.schema_version = std::stoll(r[3].value_or("0"));
  s.declared_size = std::stoull(r[4].value_or("0"));
  s.object_key = r[5].value_or("");
  s.state = r[6].value_or("");
  s.issued_at = std::stod(r[7].value_or("0"));
  s.url_expires = std::stod(r[8].value_or("0"));
  s.claimed_at = number_or_none(r[9]);
  s.uploaded_at = number_or_none(r[10]);
  s.confirmed_at = number_or_none(r[11]);
  s.upload_key = r[12].value_or("");
  return s;
}

// Tests whether `text` begins with `prefix`, an rfind anchored at position 0.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::unique_ptr<SubmissionDb> SubmissionDb::open(const std::string& where) {
  if (starts_with(where, "postgresql://") || starts_with(where, "postgres://"))
    return std::make_unique<SubmissionDb>(open_postgresql(where));
  return std::make_unique<SubmissionDb>(open_sqlite(where));
}

SubmissionDb::SubmissionDb(std::unique_ptr<SqlConnection> sql) : sql_(std::move(sql)) { migrate(); }

void SubmissionDb::migrate() {
  // Created outside the transaction, with IF NOT EXISTS, so every instance can run it; the rows it
  // holds are then written inside the transaction.
  sql_->run("CREATE TABLE IF NOT EXISTS collect_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
  // Instances starting together: the first to take the write lock migrates, the others
  // find the work done.
  sql_->transaction([&] {
    sql_->run(
        "INSERT INTO collect_meta (name, value) VALUES ('schema_version', '0') "
        "ON CONFLICT (name) DO NOTHING");
    // A write to the version row before it is read, so a concurrent instance running the same
    // transaction waits for this one or fails, and never migrates from the same starting version.
    sql_->run("UPDATE collect_meta SET value = value WHERE name = 'schema_version'");
    const auto rows = sql_->run("SELECT value FROM collect_meta WHERE name = 'schema_version'");
    // The stored value counts the entries already applied: from "1" only kMigrations[1] runs and
    // "2" is written back; a new database starts at 0 and runs both.
    std::size_t version = std::stoul(rows.at(0).at(0).value_or("0"));
    for (; version < kMigrations.size(); ++version) sql_->run(kMigrations[version]);
    sql_->run("UPDATE collect_meta SET value = $1 WHERE name = 'schema_version'",
              {std::to_string(version)});
    // DO NOTHING keeps any existing key, so every instance reads the same key, whichever one wrote
    // it first.
    sql_->run(
        "INSERT INTO collect_meta (name, value) VALUES ('service_key', $1) "
        "ON CONFLICT (name) DO NOTHING",
        {to_hex(random_bytes(32))});
  });
  service_key_ =
      sql_->run("SELECT value FROM collect_meta WHERE name = 'service_key'").at(0).at(0).value();
}

// Upsert: a new id is inserted; an existing one is re-issued only for the same code identity and
// when it is still issued, uploaded with the same declared size, or uploading with a claim older
// than stale_claim_before. Otherwise no row comes back and the result is false. Parameters are
// bound by number, so $11 carries upload_key and $10 the cutoff.
bool SubmissionDb::issue(const Submission& s, const std::string& token_hash, double now,
                         double stale_claim_before) {
  const auto rows = sql_->run(
      "INSERT INTO submissions (id, code_identity, app_version, schema_version, declared_size, "
      "object_key, upload_key, state, url_token, url_expires, issued_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $11, 'issued', $7, $8, $9) "
      "ON CONFLICT (id) DO UPDATE SET state = 'issued', url_token = excluded.url_token, "
      "upload_key = excluded.upload_key, "
      "url_expires = excluded.url_expires, issued_at = excluded.issued_at, "
      "declared_size = excluded.declared_size, app_version = excluded.app_version, "
      "schema_version = excluded.schema_version, claimed_at = NULL "
      "WHERE submissions.code_identity = excluded.code_identity AND ("
      "submissions.state = 'issued' "
      "OR (submissions.state = 'uploaded' AND submissions.declared_size = excluded.declared_size) "
      "OR (submissions.state = 'uploading' AND submissions.claimed_at < $10)) "
      "RETURNING id",
      {s.id, s.code_identity, s.app_version, s.schema_version,
       static_cast<std::int64_t>(s.declared_size), s.object_key, token_hash, s.url_expires, now,
       stale_claim_before, s.upload_key});
  return !rows.empty();
}

ClaimOutcome SubmissionDb::claim(const std::string& id, const std::string& token_hash, double now) {
  // Compare-and-set: only a matching token on an issued, unexpired row succeeds, and the token
  // moves to used_token, so a second claim with it matches nothing.
  const auto claimed = sql_->run(
      "UPDATE submissions SET state = 'uploading', used_token = url_token, url_token = NULL, "
      "claimed_at = $3 WHERE id = $1 AND url_token = $2 AND state = 'issued' AND url_expires > $3 "
      "RETURNING id",
      {id, token_hash, now});
  if (!claimed.empty()) return ClaimOutcome::claimed;
  const auto rows = sql_->run("SELECT url_token, used_token FROM submissions WHERE id = $1", {id});
  if (rows.empty()) return ClaimOutcome::invalid;
  // url_token is cleared whenever a claim or confirmation succeeds, so a token still stored there
  // that failed to claim can only be past url_expires; a NULL column never equals the token.
  if (rows[0][0] == token_hash) return ClaimOutcome::expired;
  if (rows[0][1] == token_hash) return ClaimOutcome::used;
  return ClaimOutcome::invalid;
}

void SubmissionDb::finish_upload(const std::string& id, const std::string& token_hash, bool stored,
                                 double now) {
  // Both branches require the row to be uploading under this token, so a row that was released or
  // re-issued in the meantime is left alone. A failed upload goes back to issued with url_token
  // already cleared, so it needs a new issue before another claim.
  if (stored) {
    sql_->run(
        "UPDATE submissions SET state = 'uploaded', uploaded_at = $3 "
        "WHERE id = $1 AND used_token = $2 AND state = 'uploading'",
        {id, token_hash, now});
  } else {
    sql_->run(
        "UPDATE submissions SET state = 'issued' "
        "WHERE id = $1 AND used_token = $2 AND state = 'uploading'",
        {id, token_hash});
  }
}

bool SubmissionDb::confirm(const std::string& id, const std::string& upload_key, double now) {
  // Allowed from issued or uploaded as long as the upload key matches; clearing url_token stops
  // any unused URL from being claimed afterwards. An already confirmed row matches nothing and
  // yields false.
  return !sql_->run(
                  "UPDATE submissions SET state = 'confirmed', confirmed_at = $2, "
                  "url_token = NULL WHERE id = $1 AND upload_key = $3 "
                  "AND state IN ('issued', 'uploaded') RETURNING id",
                  {id, now, upload_key})
              .empty();
}

std::optional<Submission> SubmissionDb::find(const std::string& id) {
  const auto rows =
      sql_->run(std::string("SELECT ") + kColumns + " FROM submissions WHERE id = $1", {id});
  if (rows.empty()) return std::nullopt;
  return row_to_submission(rows[0]);
}

std::vector<Submission> SubmissionDb::all() {
  std::vector<Submission> out;
  for (const auto& r :
       sql_->run(std::string("SELECT ") + kColumns + " FROM submissions ORDER BY id"))
    out.push_back(row_to_submission(r));
  return out;
}

int SubmissionDb::release_stale_claims(double before) {
  // Returns how many uploading rows with claimed_at before `before` went back to issued; their
  // tokens stay cleared.
  return static_cast<int>(sql_->run("UPDATE submissions SET state = 'issued' "
                                    "WHERE state = 'uploading' AND claimed_at < $1 RETURNING id",
                                    {before})
                              .size());
}

}  // namespace ks::collect
