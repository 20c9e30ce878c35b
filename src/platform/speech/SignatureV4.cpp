/*
 * Signs HTTP requests with HMAC-SHA256. Authorization hashes the text built by CanonicalRequest,
 * puts the hash under the date and scope, and signs the result with a key derived from the secret.
 * Both the canonical text and the SignedHeaders list take their headers from SortedHeaders, so the
 * two agree in order and spelling. The functions keep no state between calls; the caller must send
 * the same method, path, query, headers and payload that it had signed.
 */
#include "platform/speech/SignatureV4.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace platform::speech::SignatureV4 {

namespace {

std::string Hex(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return hex;
}

// Returns the 32 raw digest bytes, not hex, since Authorization feeds each result in as the next
// key. The explicit length keeps zero bytes inside the digest from cutting it short.
std::string Hmac(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), digest, &length)) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Trimmed(const std::string& value) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    auto begin = std::find_if(value.begin(), value.end(), notSpace);
    // For an all-blank value the forward search stops at the end and the reverse one at the
    // beginning, so begin < end fails and the result is empty.
    auto end = std::find_if(value.rbegin(), value.rend(), notSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

std::vector<std::pair<std::string, std::string>> SortedHeaders(const SignedRequest& request) {
    auto headers = request.headers;
    for (auto& [name, value] : headers) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        value = Trimmed(value);
    }
    // Sorted after lower-casing, as the order must be that of the final names; the stable sort
    // keeps repeated names in their given order.
    std::stable_sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return headers;
}

std::string SignedHeaderNames(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string names;
    for (const auto& header : headers) {
        if (!names.empty()) names.push_back(';');
        names.append(header.first);
    }
    return names;
}

}  // namespace

std::string AmzDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // 16 characters plus the terminating zero.
    char text[17];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return Hex(digest, sizeof(digest));
}

std::string CanonicalRequest(const SignedRequest& request) {
    const auto headers = SortedHeaders(request);
    std::string canonical;
    canonical.append(request.method).append("\n");
    canonical.append(request.path.empty() ? std::string("/") : request.path).append("\n");
    canonical.append(request.query).append("\n");
    // Each header line ends in its own newline, so the one added after the loop makes an empty
    // line before the list of names.
    for (const auto& [name, value] : headers) canonical.append(name).append(":").append(value).append("\n");
    canonical.append("\n");
    canonical.append(SignedHeaderNames(headers)).append("\n");
    canonical.append(Sha256Hex(request.payload));
    return canonical;
}

std::string Authorization(const SignedRequest& request, const Credentials& credentials, const std::string& region,
                          const std::string& service, const std::string& amzDate) {
    // "20261226T105500Z" gives the date 20261226; with region eu-west-1 and service polly the
    // scope is 20261226/eu-west-1/polly/aws4_request.
    const std::string date = amzDate.substr(0, 8);
    const std::string scope = date + "/" + region + "/" + service + "/aws4_request";
    std::string toSign = "AWS4-HMAC-SHA256\n";
    toSign.append(amzDate).append("\n").append(scope).append("\n").append(Sha256Hex(CanonicalRequest(request)));

    std::string secret = "AWS4";
    secret.append(credentials.secretAccessKey);
    // Read from the inside out: date, region, service and the fixed ending are each hashed under
    // the previous digest, in the same order as in the scope. The key therefore fits one day,
    // region and service.
    const std::string signingKey = Hmac(Hmac(Hmac(Hmac(secret, date), region), service), "aws4_request");
    const std::string signature = Hmac(signingKey, toSign);

    std::string header = "AWS4-HMAC-SHA256 Credential=";
    header.append(credentials.accessKeyId).append("/").append(scope);
    header.append(", SignedHeaders=").append(SignedHeaderNames(SortedHeaders(request)));
    header.append(", Signature=").append(Hex(reinterpret_cast<const unsigned char*>(signature.data()), signature.size()));
    return header;
}

}  // namespace platform::speech::SignatureV4
