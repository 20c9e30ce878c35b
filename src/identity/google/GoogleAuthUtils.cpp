/*
 * Supplies the sign-in's stateless helpers: reading parameters from the answer link, making the
 * PKCE verifier and its challenge, and finding a free loopback port.
 */
#include "identity/google/GoogleAuthUtils.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "identity/google/Base64UrlEncoder.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a '%' not followed by two hex digits stays as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound lets an escape end the text: in "%2F", i + 2 is 2 and the size is 3, giving 2
        // * 16 + 15 = 47, a slash.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// Searches the whole URL for name=value pairs, after '#' as well as '?'. Splitting happens before
// decoding, so an escaped '&' stays inside its value. Pairs with an empty value are left out, and
// the first of duplicate names wins.
std::map<std::string, std::string> GoogleAuthUtils::ParseQueryString(const std::string& url) {
    static const std::regex pair(R"((\w+)=([^&#]+))");
    std::map<std::string, std::string> values;
    for (auto it = std::sregex_iterator(url.begin(), url.end(), pair); it != std::sregex_iterator(); ++it) {
        values.emplace((*it)[1].str(), Unescape((*it)[2].str()));
    }
    return values;
}

std::string GoogleAuthUtils::CreateCodeChallenge(const std::string& codeVerifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // S256 hashes the verifier's characters as they stand. The 32-byte digest becomes 43 base64url
    // characters.
    if (EVP_Digest(codeVerifier.data(), codeVerifier.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    return Base64UrlEncoder::Encode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// The zeroed address asks the system to pick a port, which getsockname then reads back. The socket
// is closed before returning, so the port is not reserved for the caller; 0 means failure.
int GoogleAuthUtils::GetRandomUnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

std::string GoogleAuthUtils::CreateCodeVerifier() {
    static const char unreserved[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr unsigned kAlphabet = sizeof(unreserved) - 1;  // 66
    // 256 % 66 is 58, so the limit is 198 and bytes from 198 up are dropped. Otherwise the first
    // 58 characters would each match four byte values and the rest three. Dropped bytes are why
    // the outer loop may need another batch.
    constexpr unsigned kLimit = 256 - 256 % kAlphabet;      // rejection keeps every character equally likely
    std::string verifier;
    while (verifier.size() < 64) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof(bytes)) != 1)
            throw std::runtime_error("The secure random source failed.");
        for (unsigned char b : bytes) {
            if (b < kLimit && verifier.size() < 64) verifier += unreserved[b % kAlphabet];
        }
    }
    return verifier;
}
