// Signing for the tests: the private key exists only in this process, derived from a fixed seed.
#include "TestSigning.h"

#include <sodium.h>

#include <cstdlib>

namespace mup::update::test
{
namespace
{
// Holds both halves of the tests' key pair. testOptions hands the public half to the updater, so
// tokens signed with `secret` verify there.
struct KeyPair
{
    PublicKey publicKey {};
    unsigned char secret[crypto_sign_SECRETKEYBYTES] {};

    KeyPair()
    {
        // libsodium must be initialised before the key is derived. Aborting keeps every test from
        // running on a key pair that was never made.
        if (sodium_init() < 0)
            std::abort();
        unsigned char seed[crypto_sign_SEEDBYTES];
        // Each seed byte depends only on its index, so every run and every process derives the
        // same key pair.
        for (size_t i = 0; i < sizeof (seed); ++i)
            seed[i] = (unsigned char) (0x5a ^ (i * 7));
        crypto_sign_seed_keypair (publicKey.data(), secret, seed);
    }
};

const KeyPair& keys()
{
    // As a function-local static, the pair is built on the first call only, and that
    // initialisation is thread-safe.
    static const KeyPair pair;
    return pair;
}
} // namespace

const PublicKey& testPublicKey() { return keys().publicKey; }

// Emits six bits per character, most significant first, with no padding. Example: the single byte
// 0xFF sets pending 255 and bits 8. The loop emits alphabet[63] '_' and leaves 2 bits. The tail
// emits alphabet[(255 << 4) & 63] = alphabet[48] 'w', giving "_w".
juce::String base64Url (const void* bytes, size_t count)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const auto* p = static_cast<const unsigned char*> (bytes);
    std::string out;
    unsigned int pending = 0;
    int bits = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Bits shifted off the top are never read. At most 13 bits are pending here, and the mask
        // keeps only the six being emitted.
        pending = (pending << 8) | p[i];
        bits += 8;
        while (bits >= 6)
        {
            bits -= 6;
            out += alphabet[(pending >> bits) & 63];
        }
    }
    // Two or four leftover bits are padded on the right with zeros to make the last character.
    if (bits > 0)
        out += alphabet[(pending << (6 - bits)) & 63];
    return juce::String (out);
}

juce::String signatureOver (const std::string& bytes)
{
    unsigned char signature[crypto_sign_BYTES];
    // A detached signature: only the 64 signature bytes are produced, and the message is not
    // copied into them.
    crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size(),
                          keys().secret);
    return base64Url (signature, sizeof (signature));
}

juce::String signToken (const std::string& payloadJson)
{
    const auto payload = base64Url (payloadJson);
    // The signature covers the base64url text of the payload, not the JSON itself. A verifier must
    // therefore check it before decoding the payload.
    return payload + "." + signatureOver (payload.toStdString());
}

juce::String tokenFor (const juce::String& product, const juce::String& latest, const juce::String& url,
                       const juce::String& sha512, const juce::String& os)
{
    // The DynamicObject is reference-counted, and the var made from it below takes ownership.
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("v", 1);
    payload->setProperty ("kind", "update");
    payload->setProperty ("product", product);
    payload->setProperty ("latest", latest);
    payload->setProperty ("url", url);
    payload->setProperty ("sha512", sha512);
    // An empty os leaves the field out of the token entirely, rather than signing an empty value.
    if (os.isNotEmpty())
        payload->setProperty ("os", os);
    // The `true` argument writes the JSON on one line, so the signed bytes carry no line breaks.
    return signToken (juce::JSON::toString (juce::var (payload), true).toStdString());
}

juce::var signedManifest (const juce::String& product, const juce::String& latest, const juce::String& url,
                          const juce::String& sha512, bool updateAvailable, const juce::String& os)
{
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("product", product);
    reply->setProperty ("latest", latest);
    reply->setProperty ("min_supported", "0.9.0");
    reply->setProperty ("notes", "Fixes");
    reply->setProperty ("url", url);
    reply->setProperty ("sha512", sha512);
    reply->setProperty ("update_available", updateAvailable);
    reply->setProperty ("required", false);
    // The token signs the same product, latest, url and sha512 as the plain fields. A test that
    // changes only a plain field therefore leaves the two disagreeing.
    reply->setProperty ("signed", tokenFor (product, latest, url, sha512, os));
    return juce::var (reply);
}

juce::String sha512Hex (const std::string& bytes)
{
    // sha512Hex can be called before keys() has ever run, so it initialises the library itself.
    if (sodium_init() < 0)
        std::abort();
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512 (digest, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (auto b : digest)
    {
        // High nibble first, so byte 0x3c becomes "3c".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return juce::String (out);
}
} // namespace mup::update::test
