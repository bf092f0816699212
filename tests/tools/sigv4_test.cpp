// Signature Version 4 against the example values AWS publishes for it: the signing key
// derivation, a header-signed S3 GET, and a presigned S3 URL.
#include "sigv4.hpp"

#include <gtest/gtest.h>

#include "crypto.hpp"

namespace ks::collect {
namespace {

const sigv4::Credentials kExample{"AKIAIOSFODNN7EXAMPLE",
                                  "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"};
const long long k20130524 = 1369353600;  // 2013-05-24T00:00:00Z

TEST(SigV4, SigningKeyMatchesThePublishedDerivation) {
  EXPECT_EQ(to_hex(sigv4::signing_key("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "20120215",
                                      "us-east-1", "iam")),
            "f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d");
}

TEST(SigV4, HeaderSignedGetMatchesTheS3Example) {
  const std::string empty_hash = sha256_hex("");
  const sigv4::Request get{"GET",
                           "examplebucket.s3.amazonaws.com",
                           "/test.txt",
                           {},
                           {{"Range", "bytes=0-9"},
                            {"x-amz-content-sha256", empty_hash},
                            {"x-amz-date", "20130524T000000Z"}},
                           empty_hash};
  EXPECT_EQ(sigv4::canonical_request(get),
            "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
            "x-amz-content-sha256:" +
                empty_hash +
                "\nx-amz-date:20130524T000000Z\n\n"
                "host;range;x-amz-content-sha256;x-amz-date\n" +
                empty_hash);
  EXPECT_EQ(sigv4::authorization(get, kExample, {k20130524, "us-east-1"}),
            "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
            "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
            "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(SigV4, PresignedUrlMatchesTheS3Example) {
  const sigv4::Request get{"GET", "examplebucket.s3.amazonaws.com", "/test.txt", {}, {}};
  EXPECT_EQ(sigv4::presign_query(get, kExample, {k20130524, "us-east-1"}, 86400),
            "X-Amz-Algorithm=AWS4-HMAC-SHA256"
            "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
            "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
            "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
}

TEST(SigV4, EncodesKeysAndQueriesAsTheStoreReadsThem) {
  const struct {
    std::string text;
    bool keep_slash;
    std::string encoded;
  } cases[] = {
      {"a/b c", true, "a/b%20c"},      {"a/b c", false, "a%2Fb%20c"},
      {"A-z_0.9~", false, "A-z_0.9~"}, {"+=&?", false, "%2B%3D%26%3F"},
      {"\xc3\xa9", false, "%C3%A9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sigv4::uri_encode(c.text, c.keep_slash), c.encoded) << c.text;
}

}  // namespace
}  // namespace ks::collect
