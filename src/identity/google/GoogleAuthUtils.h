#pragma once

#include <map>
#include <string>

// Helpers of the sign-in client.
struct GoogleAuthUtils {
    // Every "key=value" of the URL (key of word characters, value up to the next '&' or '#'), the
    // value percent-decoded. A key given twice keeps its first value.
    static std::map<std::string, std::string> ParseQueryString(const std::string& url);
    // The S256 code challenge of RFC 7636: SHA-256 of the verifier, base64url without padding.
    static std::string CreateCodeChallenge(const std::string& codeVerifier);
    // A free TCP port on the loopback address, or 0 when none could be had.
    static int GetRandomUnusedPort();
    // A new PKCE code verifier: 64 unreserved characters from the secure random source.
    static std::string CreateCodeVerifier();
};
