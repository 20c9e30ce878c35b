/*
 * Takes a compact signed token apart and checks its RSA signature with OpenSSL. Split decodes the
 * three parts and keeps the exact signed text, which VerifyRs256 then checks against a key given
 * as base64url numbers. Splitting alone proves nothing about who issued the token, so claims read
 * from its payload are unproven until the signature has been checked. Malformed tokens and keys
 * are reported through return values and an optional error text.
 */
#include "platform/online/IdToken.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <cmath>
#include <memory>

namespace platform::IdToken {

namespace {

// A character's position is its six-bit value, and SextetOf is the inverse, so the two must change
// together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    // This covers '+' and '/' of ordinary base64 as well as whitespace, and '=' anywhere but at
    // the end of the text.
    return -1;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The free function is part of the type, so these pointers store no deleter, and every early
// return below releases what was created so far.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// Reads the bytes as an unsigned big-endian number, which is how a JSON Web Key stores its modulus
// and exponent. The result is null if OpenSSL cannot allocate it.
BnPtr ToBignum(const std::string& bytes) {
    return BnPtr(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), nullptr));
}

// Builds the key through OpenSSL's parameter interface: numbers to builder, builder to parameter
// list, list to key. The builder refers to the numbers without copying them, so n and e must
// outlive the OSSL_PARAM_BLD_to_param call.
PkeyPtr RsaPublicKey(const std::string& modulus, const std::string& exponent) {
    BnPtr n = ToBignum(modulus);
    BnPtr e = ToBignum(exponent);
    ParamBldPtr builder(OSSL_PARAM_BLD_new());
    if (!n || !e || !builder) return nullptr;
    if (OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return nullptr;
    }
    ParamPtr params(OSSL_PARAM_BLD_to_param(builder.get()));
    PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return nullptr;
    // From here the caller's smart pointer owns the key.
    return PkeyPtr(key);
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t matter: where char is signed, a byte from 0x80 up would otherwise
        // spread its sign bits over its neighbours.
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and two bytes give three: "M" (77) becomes 19 and 16,
    // which is "TQ", and "Ma" becomes "TWE".
    if (rest == 1) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One character over carries six bits, too few for a byte. The length is tested after the
    // padding has been removed.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int sextet = SextetOf(c);
        if (sextet < 0) return std::nullopt;
        // Old bits drift out at the top, and just the lowest `bits` of them are still pending. For
        // "TQ" the buffer is 19 * 64 + 16 = 1232 with 12 bits; shifting right by 4 gives 77, "M",
        // and the last 4 bits are dropped.
        buffer = (buffer << 6) | static_cast<uint32_t>(sextet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

std::optional<Parts> Split(std::string_view token, std::string* error) {
    const size_t first = token.find('.');
    // If there is no first dot, the search is skipped and `second` is npos too, so one test covers
    // both. A third dot is refused as well.
    const size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        SetError(error, "The token does not have three parts.");
        return std::nullopt;
    }
    auto header = Base64UrlDecode(token.substr(0, first));
    auto payload = Base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = Base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature) {
        SetError(error, "The token is not base64url.");
        return std::nullopt;
    }
    Parts parts;
    parts.headerText = std::move(*header);
    parts.payloadText = std::move(*payload);
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and so
    // fails the check below.
    parts.header = nlohmann::json::parse(parts.headerText, nullptr, false);
    parts.payload = nlohmann::json::parse(parts.payloadText, nullptr, false);
    if (!parts.header.is_object() || !parts.payload.is_object()) {
        SetError(error, "The token's header or payload is not a JSON object.");
        return std::nullopt;
    }
    // The signature covers these exact characters; text rebuilt from the parsed JSON could differ
    // in spacing or member order and would no longer match.
    parts.signedData = std::string(token.substr(0, second));
    parts.signature = std::move(*signature);
    return parts;
}

// The digest is fixed to SHA-256 here and the token's header is not consulted, so the token cannot
// choose how it is checked.
bool VerifyRs256(std::string_view signedData, std::string_view signature, std::string_view n,
                 std::string_view e, std::string* error) {
    auto modulus = Base64UrlDecode(n);
    auto exponent = Base64UrlDecode(e);
    if (!modulus || !exponent || modulus->empty() || exponent->empty()) {
        SetError(error, "The public key is not valid.");
        return false;
    }
    PkeyPtr key = RsaPublicKey(*modulus, *exponent);
    if (!key) {
        SetError(error, "The public key is not valid.");
        return false;
    }
    MdCtxPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        SetError(error, "The signature check could not start.");
        return false;
    }
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(signedData.data()), signedData.size());
    ERR_clear_error();  // a refused signature leaves its reasons on the thread's queue
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so a plain truth test would take an error for success.
    if (result != 1) {
        SetError(error, "Invalid JWT signature.");
        return false;
    }
    return true;
}

std::string TextField(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<int64_t> SecondsClaim(const nlohmann::json& payload, const char* name) {
    auto it = payload.find(name);
    // A number written as text, such as "1700000000" in quotes, is not accepted.
    if (it == payload.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    // Fractions round down, also below zero: 1700000000.9 gives 1700000000 and -1.5 gives -2.
    const double value = std::floor(it->get<double>());
    // Outside 64 bits the conversion would be undefined: such a claim is not a time.
    constexpr double kLimit = 9.2e18;
    if (!std::isfinite(value) || value >= kLimit || value <= -kLimit) return std::nullopt;
    return static_cast<int64_t>(value);
}

}  // namespace platform::IdToken
