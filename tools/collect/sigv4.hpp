#pragma once
// AWS Signature Version 4 for S3-compatible stores: the Authorization header of a
// request the service sends itself, and the query string of a presigned URL that a
// tester's upload uses without any credentials of its own.
#include <string>
#include <utility>
#include <vector>

namespace ks::collect::sigv4 {

struct Credentials {
  std::string access_key_id;
  std::string secret_access_key;
};

struct Request {
  std::string method;
  std::string host;  // as the Host header carries it, with the port when not the default
  std::string path;  // not yet encoded, starting with "/"
  std::vector<std::pair<std::string, std::string>> query;    // not yet encoded
  std::vector<std::pair<std::string, std::string>> headers;  // signed besides host
  std::string payload_hash = "UNSIGNED-PAYLOAD";
};

struct Scope {
  long long time = 0;  // seconds since the epoch
  std::string region;
  std::string service = "s3";
};

// RFC 3986 encoding as SigV4 wants it: unreserved characters stay, every other byte is
// %XX in upper case; "/" stays when `keep_slash` (object key paths).
std::string uri_encode(const std::string& text, bool keep_slash);
std::string amz_date(long long time);  // "20130524T000000Z"

// kSigning = HMAC(HMAC(HMAC(HMAC("AWS4" + secret, date), region), service), "aws4_request")
std::string signing_key(const std::string& secret, const std::string& date,
                        const std::string& region, const std::string& service);

std::string canonical_request(const Request& request);
std::string string_to_sign(const Request& request, const Scope& scope);

// The Authorization header value; the request must carry x-amz-date (amz_date of the
// scope's time) and, for S3, x-amz-content-sha256 among its signed headers.
std::string authorization(const Request& request, const Credentials& credentials,
                          const Scope& scope);

// The presigned URL's query string ("X-Amz-Algorithm=…&X-Amz-Signature=…"): the request's
// own query plus the signing parameters, valid for `expires_seconds`.
std::string presign_query(const Request& request, const Credentials& credentials,
                          const Scope& scope, int expires_seconds);

}  // namespace ks::collect::sigv4
