/*
 * Computes AWS Signature Version 4 for S3-style requests. Both entry points lay the request out
 * canonically (encoded path, sorted query, lowercased sorted headers with host, payload hash),
 * hash that into the string to sign with the date and credential scope, and HMAC it with a key
 * derived from the secret and the scope. authorization returns that signature as a header value;
 * presign_query first adds the X-Amz-* parameters to the query, so the signature covers them too.
 * Everything is a pure function of its inputs and the scope's time.
 */
#include "sigv4.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "crypto.hpp"

namespace ks::collect::sigv4 {
namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Drops leading and trailing spaces and tabs and folds each inner run into one space, so "  a \t b
// " becomes "a b".
std::string trim_spaces(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  std::string out;
  bool space = false;  // runs of spaces inside a value become one
  for (char c : text.substr(first, last - first + 1)) {
    if (c == ' ' || c == '\t') {
      space = true;
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// host goes in alongside the request's headers; names are lowercased before the sort, so the order
// is by lowercase name, then by value.
std::vector<std::pair<std::string, std::string>> canonical_headers(const Request& request) {
  std::vector<std::pair<std::string, std::string>> headers{{"host", request.host}};
  for (const auto& [name, value] : request.headers)
    headers.emplace_back(lower(name), trim_spaces(value));
  std::sort(headers.begin(), headers.end());
  return headers;
}

std::string signed_headers(const Request& request) {
  std::string out;
  for (const auto& [name, value] : canonical_headers(request))
    out += (out.empty() ? "" : ";") + name;
  return out;
}

// Names and values are encoded before sorting, so the order is that of the encoded bytes, as SigV4
// requires.
std::string canonical_query(std::vector<std::pair<std::string, std::string>> query) {
  for (auto& [name, value] : query)
    name = uri_encode(name, false), value = uri_encode(value, false);
  std::sort(query.begin(), query.end());
  std::string out;
  for (const auto& [name, value] : query) out += (out.empty() ? "" : "&") + name + "=" + value;
  return out;
}

// The first 8 characters of amz_date are the UTC date, YYYYMMDD.
std::string credential_scope(const Scope& scope) {
  return amz_date(scope.time).substr(0, 8) + "/" + scope.region + "/" + scope.service +
         "/aws4_request";
}

std::string signature(const Request& request, const Credentials& credentials, const Scope& scope) {
  const std::string key =
      signing_key(credentials.secret_access_key, amz_date(scope.time).substr(0, 8), scope.region,
                  scope.service);
  return to_hex(hmac_sha256(key, string_to_sign(request, scope)));
}

}  // namespace

// Works byte by byte, so each byte of a multi-byte character becomes its own %XX: "a b/c" gives
// "a%20b/c" with keep_slash and "a%20b%2Fc" without.
std::string uri_encode(const std::string& text, bool keep_slash) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
        (keep_slash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// UTC through gmtime_r, so the local time zone plays no part; time 0 gives "19700101T000000Z".
std::string amz_date(long long time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
  return buf;
}

std::string signing_key(const std::string& secret, const std::string& date,
                        const std::string& region, const std::string& service) {
  const std::string k_date = hmac_sha256("AWS4" + secret, date);
  const std::string k_region = hmac_sha256(k_date, region);
  const std::string k_service = hmac_sha256(k_region, service);
  return hmac_sha256(k_service, "aws4_request");
}

std::string canonical_request(const Request& request) {
  std::string headers;
  // Each header line ends in "\n" and one more "\n" follows the block, which leaves the blank line
  // the canonical form puts before the signed-header list.
  for (const auto& [name, value] : canonical_headers(request)) headers += name + ":" + value + "\n";
  return request.method + "\n" + uri_encode(request.path, true) + "\n" +
         canonical_query(request.query) + "\n" + headers + "\n" + signed_headers(request) + "\n" +
         request.payload_hash;
}

std::string string_to_sign(const Request& request, const Scope& scope) {
  return "AWS4-HMAC-SHA256\n" + amz_date(scope.time) + "\n" + credential_scope(scope) + "\n" +
         sha256_hex(canonical_request(request));
}

std::string authorization(const Request& request, const Credentials& credentials,
                          const Scope& scope) {
  return "AWS4-HMAC-SHA256 Credential=" + credentials.access_key_id + "/" +
         credential_scope(scope) + ", SignedHeaders=" + signed_headers(request) +
         ", Signature=" + signature(request, credentials, scope);
}

std::string presign_query(const Request& request, const Credentials& credentials,
                          const Scope& scope, int expires_seconds) {
  // The signing parameters join the query before signing, so the signature covers them;
  // X-Amz-Signature itself is appended after, outside what was signed.
  Request signed_request = request;
  auto& q = signed_request.query;
  q.emplace_back("X-Amz-Algorithm", "AWS4-HMAC-SHA256");
  q.emplace_back("X-Amz-Credential", credentials.access_key_id + "/" + credential_scope(scope));
  q.emplace_back("X-Amz-Date", amz_date(scope.time));
  q.emplace_back("X-Amz-Expires", std::to_string(expires_seconds));
  q.emplace_back("X-Amz-SignedHeaders", signed_headers(request));
  // The returned query is the same canonical string that was signed, so the URL's parameters reach
  // the store in the order the signature expects.
  return canonical_query(q) + "&X-Amz-Signature=" + signature(signed_request, credentials, scope);
}

}  // namespace ks::collect::sigv4
