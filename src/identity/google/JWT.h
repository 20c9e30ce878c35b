#pragma once

#include <functional>
#include <optional>
#include <string>

// One compact JSON Web Token: three base64url parts joined by ".".
class JWT {
public:
    using ValidationCallback = std::function<void(bool valid, std::optional<std::string> error)>;

    explicit JWT(std::string encoded) : Encoded(std::move(encoded)) {}

    std::string Encoded;

    // The first and second parts decoded (JSON text); throw std::invalid_argument when not base64url.
    std::string Header() const;
    std::string Payload() const;
    // The first two parts joined by "." as they stand, and the third part, still encoded.
    std::string SignedData() const;
    std::string Signature() const;

    // Checks the header (typ JWT, alg RS256), the issuer, the audience (the sign-in client id), the
    // expiry and the RS256 signature against the provider's key set, which it requests. Answers
    // through the callback, at once or after that request, and never throws.
    void ValidateSignature(ValidationCallback callback) const;

private:
    std::string Part(size_t index) const;
};
