/*
 * Talks to the submission service over HTTPS with libcurl: a JSON POST asks for an upload URL, the
 * package file is streamed as a PUT to a given URL, and a second POST confirms with an object
 * path; the caller passes along the URL and path between calls. Every exchange goes through
 * perform, which allows only https, verifies certificates, caps the response size, lets the caller
 * cancel or watch upload progress through the Transfer given to the callbacks, and follows
 * redirects itself under one overall deadline. map_json_response then turns each Response into an
 * ExchangeResult holding either the service's JSON or an "error" text.
 */
#include "records/submission_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/constants.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Connecting and each wait for data.
constexpr long kRequestWait = 20;
// Seconds, used like kRequestWait but for the PUT of the package file.
constexpr long kUploadWait = 60;

// Runs curl_global_init once per process, before the first handle, even when two threads start
// their first exchange together.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_https(const std::string& url) {
  return starts_with(to_lower(slice(url, 0, 8)), "https://");
}

struct Transfer {
  std::string body;
  bool body_too_large = false;
  const TransferControl* control = nullptr;
  std::FILE* upload = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Counts across all chunks of one attempt; perform clears the body before each attempt.
  // Returning fewer bytes than given makes curl end the transfer with a write error.
  if (t.body.size() + n > SUBMISSION_RESPONSE_LIMIT) {
    t.body_too_large = true;
    return 0;  // fails the transfer
  }
  t.body.append(data, n);
  return n;
}

std::size_t on_read(char* into, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = std::fread(into, size, count, t.upload);
  // A short read at end of file returns 0, which curl takes as the end of the body; only a stream
  // error aborts.
  if (n == 0 && std::ferror(t.upload)) return CURL_READFUNC_ABORT;
  return n;
}

int on_seek(void* user, curl_off_t offset, int origin) {
  auto& t = *static_cast<Transfer*>(user);
  // Called by curl when it must send the body again from an offset.
  return ::fseeko(t.upload, offset, origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t up_total, curl_off_t up_now) {
  const auto& t = *static_cast<Transfer*>(user);
  if (!t.control) return 0;
  // A nonzero return aborts the transfer, which perform reports as "Cancelled.". Progress is
  // passed on only for an upload whose total is known.
  if (t.control->cancelled && t.control->cancelled()) return 1;
  if (t.upload && t.control->upload_progress && up_total > 0)
    t.control->upload_progress(static_cast<std::uint64_t>(up_now),
                               static_cast<std::uint64_t>(up_total));
  return 0;
}

struct Response {
  bool answered = false;
  long status = 0;
  std::string body;
  std::string error;  // why there was no usable response
};

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Scheme, host and port of a URL (the port filled in from the scheme when not given),
// lower-cased; empty when the URL does not parse.
std::string origin_of(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "";
  std::string parts[3];
  const CURLUPart which[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
  for (int i = 0; i < 3; ++i) {
    char* part = nullptr;
    if (curl_url_get(handle.get(), which[i], &part, CURLU_DEFAULT_PORT) != CURLUE_OK) return "";
    parts[i] = to_lower(part);
    curl_free(part);
  }
  return parts[0] + "://" + parts[1] + ":" + parts[2];
}

std::string host_of(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  char* host = nullptr;
  // Used only for the refusal message, hence placeholder text instead of an empty result.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
    return "an unreadable address";
  std::string text = host;
  curl_free(host);
  return text;
}

bool is_redirect(long status) {
  // The HTTP statuses whose Location asks for the request to be made again elsewhere.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// How long one exchange may wait for data, and how long it may take as a whole.
struct Bounds {
  long wait_seconds;
  double total_seconds;
};

// One exchange with the common safety settings. `upload` is streamed as a PUT body. A
// redirect is followed by hand, with the same method and body, and only while it stays
// at the origin of `url`: curl alone would carry the body to any host a service names.
Response perform(const SubmissionService& service, const std::string& url,
                 const std::string* post_body, std::FILE* upload, std::uint64_t upload_size,
                 Bounds bounds, const TransferControl& control) {
  init_curl_once();
  Response r;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    r.error = "Could not start an HTTPS request.";
    return r;
  }
  CURL* c = curl.get();
  Transfer t;
  t.control = &control;
  t.upload = upload;
  char error_text[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, SlistDeleter> headers(
      curl_slist_append(nullptr, "Content-Type: application/json"));
  // No "Expect: 100-continue" round trip before a body.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));

  // Only https, even for a redirect, and curl never follows one by itself; the loop below does it.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!service.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, service.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Bounds connecting; the low-speed pair below bounds each wait for data.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, bounds.wait_seconds);
  // A wait for data longer than the time-out ends the exchange; a slow but moving
  // upload of a large package does not, until the whole-exchange deadline.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, bounds.wait_seconds);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (post_body) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl does not copy POSTFIELDS, so `post_body` must outlive every perform in the loop,
    // including repeats after a redirect, which it does as the caller's string.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
  } else if (upload) {
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, on_read);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, on_seek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &t);
    // The known size lets curl send a Content-Length instead of a chunked body.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload_size));
  }

  // An unparsable `url` gives an empty origin, and then every redirect is refused.
  const std::string home = origin_of(url);
  // One deadline for all attempts together; each gets only what is left. With 30 seconds in all
  // and a first attempt of 12, the redirected one gets 18000 ms.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(bounds.total_seconds));
  std::string target = url;
  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.error = "Timeout was reached: the exchange took longer than " +
                std::to_string(std::lround(bounds.total_seconds)) + " seconds.";
      return r;
    }
    curl_easy_setopt(c, CURLOPT_URL, target.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    // Cleared so a redirect response's body neither counts towards the limit nor ends up in the
    // final answer.
    t.body.clear();
    // Rewinds the package so a redirected PUT sends the whole file again.
    if (upload && ::fseeko(upload, 0, SEEK_SET) != 0) {
      r.error = "Could not read the package again for a redirect.";
      return r;
    }
    error_text[0] = '\0';
    const CURLcode code = curl_easy_perform(c);
    // Checked before the result code, which would otherwise report only curl's write error.
    if (t.body_too_large) {
      r.error = "The service's response is larger than " +
                std::to_string(SUBMISSION_RESPONSE_LIMIT) + " bytes.";
      return r;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
      r.error = "Cancelled.";
      return r;
    }
    if (code != CURLE_OK) {
      r.error = curl_easy_strerror(code);
      // The error buffer is added only when curl filled it in this attempt; it was emptied before
      // the perform above.
      if (error_text[0] != '\0') r.error += std::string(": ") + error_text;
      return r;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    // curl gives the redirect URL even with following turned off; null when there is no Location,
    // and then a 3xx falls through as an answer.
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    if (is_redirect(status) && location) {
      const std::string next = location;
      // `redirects` counts those already followed, so once it reaches SUBMISSION_MAX_REDIRECTS the
      // next one is refused.
      if (redirects == SUBMISSION_MAX_REDIRECTS) {
        r.error = "Too many redirects.";
      } else if (!is_https(next)) {
        r.error = "Refusing to follow a redirect to a URL that is not https.";
      } else if (home.empty() || origin_of(next) != home) {
        r.error = "Refusing to follow a redirect to another host: " + host_of(next);
      } else {
        target = next;
        continue;
      }
      return r;
    }
    // Any status that is not a followed redirect counts as an answer, including 4xx and 5xx;
    // map_json_response judges it.
    r.answered = true;
    r.status = status;
    r.body = std::move(t.body);
    return r;
  }
}

std::optional<Json> parse(const std::string& body, std::string& error) {
  return loads(body, error);
}

Json error_map(const std::string& text) { return Json{{"error", text}}; }

// Steps 1 and 3, and the failures of step 2.
ExchangeResult map_json_response(const Response& r) {
  // A 2xx answer succeeds only with parsable JSON, otherwise it fails with the parse error. Any
  // other status fails with the service's JSON when it parses, else with the raw body under
  // "error".
  if (!r.answered) return {false, error_map(r.error)};
  std::string error;
  auto parsed = parse(r.body, error);
  const bool ok = r.status >= 200 && r.status < 300;
  if (ok) return parsed ? ExchangeResult{true, *parsed} : ExchangeResult{false, error_map(error)};
  return {false, parsed ? *parsed : error_map(r.body)};
}

Json facts_body(const std::string& access_code, const SubmissionPackage& package) {
  Json body = Json::object();
  body["access_code"] = access_code;
  body["submission_id"] = package.submission_id;
  body["schema_version"] = package.schema_version;
  body["app_version"] = package.app_version;
  body["file_size_bytes"] = static_cast<std::uint64_t>(file_size_or_zero(package.path));
  return body;
}

ExchangeResult post_json(const SubmissionService& service, const std::string& path,
                         const Json& body, const TransferControl& control) {
  // Bounded by kRequestWait for each wait and by the service's json_exchange_seconds for the whole
  // exchange.
  const std::string text = dumps(body);
  return map_json_response(perform(service, service.origin + path, &text, nullptr, 0,
                                   {kRequestWait, service.limits.json_exchange_seconds}, control));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// An empty CA file leaves curl's default certificate store in use.
SubmissionService default_submission_service() { return {SUBMISSION_SERVICE_BASE_URL, ""}; }

ExchangeResult request_submission_upload_url(const SubmissionService& service,
                                             const SubmissionPackage& package,
                                             const std::string& access_code,
                                             const TransferControl& control) {
  return post_json(service, "/functions/v1/create-submission-upload",
                   facts_body(access_code, package), control);
}

ExchangeResult upload_submission_file_to_signed_url(const SubmissionService& service,
                                                    const std::filesystem::path& file,
                                                    const std::string& upload_url,
                                                    const TransferControl& control) {
  if (upload_url.empty()) return {false, error_map("Missing upload URL.")};
  // The URL comes from the service's answer: nothing is sent anywhere but HTTPS.
  if (!is_https(upload_url))
    return {false, error_map("Refusing to upload to a URL that is not https.")};
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (!in) return {false, error_map(describe_errno(errno, file))};
  const std::uint64_t size = file_size_or_zero(file);
  const SubmissionLimits& limits = service.limits;
  // The deadline grows with the package. With an allowance of 60 seconds and a minimum of 100000
  // bytes per second, a 3000000-byte file gets 60 + 30 = 90 seconds.
  const double allowed = limits.upload_allowance_seconds +
                         static_cast<double>(size) / limits.upload_min_bytes_per_second;
  const Response r =
      perform(service, upload_url, nullptr, in.get(), size, {kUploadWait, allowed}, control);
  // Failures are turned into results the same way as for the JSON exchanges.
  if (!r.answered || r.status < 200 || r.status >= 300) return map_json_response(r);
  // An empty 2xx body is still a success, reported with its status.
  if (r.body.empty()) return {true, Json{{"status", r.status}}};
  std::string error;
  auto parsed = parse(r.body, error);
  // A success body that is not JSON is kept as text under "response", not treated as an error.
  return {true, parsed ? *parsed : Json{{"response", r.body}}};
}

ExchangeResult confirm_online_submission(const SubmissionService& service,
                                         const std::string& access_code,
                                         const SubmissionPackage& package, const Json& object_path,
                                         const TransferControl& control) {
  Json body = facts_body(access_code, package);
  // The confirmation carries the same facts as the request, plus the object path.
  body["object_path"] = object_path;
  return post_json(service, "/functions/v1/confirm-submission", body, control);
}

}  // namespace ks
