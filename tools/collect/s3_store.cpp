/*
 * Talks to one bucket of an S3-compatible store with libcurl, signing each request with SigV4. The
 * constructor checks the endpoint and bucket once and keeps scheme_host_ and host_, which every
 * later URL and signature is built from. Upload URLs are presigned offline from a caller-given
 * time; everything else goes through send, which signs with the current clock, performs one
 * bodiless request and hands back status, body and Content-Length for the caller to judge. A
 * failed transfer, or a status the caller does not accept, becomes StoreUnavailable.
 */
#include "s3_store.hpp"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>

#include "crypto.hpp"
#include "support/text.hpp"

namespace ks::collect {
namespace {

// Every request send makes carries no body, so this hash is both the x-amz-content-sha256 header
// and the payload hash in the canonical request.
const std::string kEmptyPayloadHash = sha256_hex("");

// Seconds since the epoch as a fraction; send truncates it to whole seconds, the resolution of
// x-amz-date.
double system_now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// libcurl write callback: a return that differs from size * n makes curl abort the transfer, which
// send reports as StoreUnavailable.
size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto& body = *static_cast<std::string*>(user);
  // Listings and errors are small; anything past 4 MiB is not needed.
  if (body.size() + size * n > (4u << 20)) return 0;
  body.append(data, size * n);
  return size * n;
}

// Header callback, called once per header line; the name is matched without regard to case, and
// the value after the 15-character "content-length:" is kept with spaces and the CRLF stripped. If
// several responses pass through one transfer, the last Content-Length seen wins.
size_t on_header(char* data, size_t size, size_t n, void* user) {
  const std::string line(data, size * n);
  const std::string lower_line = to_lower(line);
  if (lower_line.rfind("content-length:", 0) == 0)
    *static_cast<std::string*>(user) = strip(line.substr(15));
  return size * n;
}

// "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
std::string xml_unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::string(from).size(), to);
  }
  return text;
}

}  // namespace

// Every line holding '=' is read, whatever section it sits in, so when a key appears more than
// once the last value wins; lines without '=' are skipped.
sigv4::Credentials load_s3_credentials(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the S3 credentials file " + file);
  sigv4::Credentials c;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = strip(line.substr(0, eq));
    const std::string value = strip(line.substr(eq + 1));
    if (name == "aws_access_key_id") c.access_key_id = value;
    if (name == "aws_secret_access_key") c.secret_access_key = value;
  }
  if (c.access_key_id.empty() || c.secret_access_key.empty())
    throw std::runtime_error("the S3 credentials file " + file +
                             " lacks aws_access_key_id or aws_secret_access_key");
  return c;
}

S3Store::S3Store(S3Location where) : where_(std::move(where)) {
  static const std::regex origin("^(https?)://([^/?#@\\s]+)/?$");
  std::smatch m;
  if (!std::regex_match(where_.endpoint, m, origin))
    throw std::runtime_error("--s3-endpoint must be an origin such as https://s3.example.org");
  if (where_.bucket.empty() || where_.bucket.find('/') != std::string::npos)
    throw std::runtime_error("the store must be s3://BUCKET");
  scheme_host_ = m[1].str() + "://" + m[2].str();
  host_ = m[2].str();
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

// Built without any network call. Content-Length is a signed header, so the uploader must send
// exactly `size` bytes; the payload itself stays unsigned, and the scope's time is `now`, from
// which the lifetime runs.
std::optional<std::string> S3Store::presigned_put(const std::string& key, std::uint64_t size,
                                                  double now, int lifetime_seconds) {
  sigv4::Request request{"PUT",
                         host_,
                         "/" + where_.bucket + "/" + key,
                         {},
                         {{"content-length", std::to_string(size)}}};
  const sigv4::Scope scope{static_cast<long long>(now), where_.region};
  return scheme_host_ + sigv4::uri_encode(request.path, true) + "?" +
         sigv4::presign_query(request, where_.credentials, scope, lifetime_seconds);
}

S3Store::Answer S3Store::send(
    const std::string& method, const std::string& path,
    const std::vector<std::pair<std::string, std::string>>& query,
    const std::vector<std::pair<std::string, std::string>>& extra_headers) {
  // One timestamp serves both the x-amz-date header and the signing scope; they must agree or the
  // store rejects the signature.
  const long long t = static_cast<long long>(system_now());
  sigv4::Request request{
      method,
      host_,
      path,
      query,
      {{"x-amz-content-sha256", kEmptyPayloadHash}, {"x-amz-date", sigv4::amz_date(t)}},
      kEmptyPayloadHash};
  // Extra headers are signed here and also sent below, so the signed set and the sent set stay the
  // same.
  for (const auto& h : extra_headers) request.headers.push_back(h);
  const std::string auth = sigv4::authorization(request, where_.credentials, {t, where_.region});
  // curl sends a Host header taken from this URL, which matches the "host" entry that the
  // signature covers.
  std::string url = scheme_host_ + sigv4::uri_encode(path, true);
  std::string query_text;
  for (const auto& [name, value] : query)
    query_text += (query_text.empty() ? "?" : "&") + sigv4::uri_encode(name, false) + "=" +
                  sigv4::uri_encode(value, false);
  url += query_text;

  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw StoreUnavailable("cannot start a request to the object store");
  curl_slist* headers = nullptr;
  for (const std::string& h : {"Authorization: " + auth, "x-amz-date: " + sigv4::amz_date(t),
                               "x-amz-content-sha256: " + kEmptyPayloadHash})
    headers = curl_slist_append(headers, h.c_str());
  for (const auto& [name, value] : extra_headers)
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // A header with nothing after the colon stops curl from sending the form Content-Type that
  // POSTFIELDS would otherwise add.
  headers = curl_slist_append(headers, "Content-Type:");
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> owned(headers, curl_slist_free_all);
  Answer answer;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  // Timeouts are then enforced without signals, so several threads can send at once.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  if (!where_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, where_.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (method != "HEAD" && method != "GET")
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  // A PUT that copies on the store carries an empty body.
  if (method == "PUT") {
    // With POSTFIELDS set, curl sends a body of length zero instead of waiting to read an upload.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer.content_length);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK)
    throw StoreUnavailable(std::string("object store: ") + curl_easy_strerror(rc));
  // Only reached when the transfer itself succeeded; any HTTP status, 404 and 500 included, is
  // left for the caller to judge.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

std::optional<std::uint64_t> S3Store::stored_size(const std::string& key) {
  const Answer a = send("HEAD", "/" + where_.bucket + "/" + key, {});
  if (a.status == 404) return std::nullopt;
  // The digits check runs before stoull, which would otherwise throw its own error on an empty or
  // non-numeric value.
  if (a.status != 200 || a.content_length.empty() ||
      a.content_length.find_first_not_of("0123456789") != std::string::npos)
    throw StoreUnavailable("object store: HEAD answered " + std::to_string(a.status));
  return std::stoull(a.content_length);
}

void S3Store::promote(const std::string& upload_key, const std::string& object_key) {
  // A server-side copy: the source goes in x-amz-copy-source with slashes kept and other bytes
  // percent-encoded, so upload key "incoming/n-a b" is sent as "/BUCKET/incoming/n-a%20b".
  const Answer a = send(
      "PUT", "/" + where_.bucket + "/" + object_key, {},
      {{"x-amz-copy-source", sigv4::uri_encode("/" + where_.bucket + "/" + upload_key, true)}});
  if (a.status != 200)
    throw StoreUnavailable("object store: copying an upload answered " + std::to_string(a.status));
}

void S3Store::remove(const std::string& key) {
  const Answer a = send("DELETE", "/" + where_.bucket + "/" + key, {});
  // 404 counts as done, so removing a key twice, or one that never existed, is not an error.
  if (a.status != 204 && a.status != 200 && a.status != 404)
    throw StoreUnavailable("object store: DELETE answered " + std::to_string(a.status));
}

std::string S3Store::read(const std::string& key) {
  const Answer a = send("GET", "/" + where_.bucket + "/" + key, {});
  if (a.status != 200)
    throw StoreUnavailable("object store: GET answered " + std::to_string(a.status));
  return a.body;
}

// Pages through a ListObjectsV2 listing. Each page adds its keys; the loop stops when the page is
// not marked truncated or carries no continuation token, which then goes back unescaped in the
// next request.
std::vector<std::string> S3Store::keys(const std::string& prefix) {
  std::vector<std::string> out;
  std::string token;
  static const std::regex key_re("<Key>([^<]*)</Key>");
  static const std::regex next_re("<NextContinuationToken>([^<]*)</NextContinuationToken>");
  for (;;) {
    std::vector<std::pair<std::string, std::string>> query{{"list-type", "2"}};
    if (!prefix.empty()) query.emplace_back("prefix", prefix);
    if (!token.empty()) query.emplace_back("continuation-token", token);
    const Answer a = send("GET", "/" + where_.bucket, query);
    if (a.status != 200)
      throw StoreUnavailable("object store: listing answered " + std::to_string(a.status));
    for (auto it = std::sregex_iterator(a.body.begin(), a.body.end(), key_re);
         it != std::sregex_iterator(); ++it)
      out.push_back(xml_unescape((*it)[1].str()));
    std::smatch m;
    if (a.body.find("<IsTruncated>true</IsTruncated>") == std::string::npos ||
        !std::regex_search(a.body, m, next_re))
      break;
    token = xml_unescape(m[1].str());
  }
  return out;
}

}  // namespace ks::collect
