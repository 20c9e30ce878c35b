#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::speech {

struct Credentials {
    std::string accessKeyId;
    std::string secretAccessKey;  // secret: never logged
};

// What a request signature covers. Header names are lower case; the path and the query are already in
// their canonical (URI-encoded, sorted) form.
struct SignedRequest {
    std::string method;
    std::string path = "/";
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string payload;
};

// The signature scheme of the speech service ("AWS4-HMAC-SHA256"), over OpenSSL.
namespace SignatureV4 {

// "20261226T105500Z" for the current UTC time.
std::string AmzDate();
std::string Sha256Hex(const std::string& data);
std::string CanonicalRequest(const SignedRequest& request);
// The Authorization header value for the request made at `amzDate` (which must also be its
// "x-amz-date" header).
std::string Authorization(const SignedRequest& request, const Credentials& credentials, const std::string& region,
                          const std::string& service, const std::string& amzDate);

}  // namespace SignatureV4

}  // namespace platform::speech
