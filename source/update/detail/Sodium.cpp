// libsodium set-up shared by the signature check and the digest.
#include "update/detail/Sodium.h"

#include <sodium.h>

namespace mup::update::detail
{
bool sodiumReady()
{
    // Initialised once in a thread-safe way and never retried; sodium_init returns 1 when
    // libsodium was already set up, so ">= 0" counts that as ready too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool verifyEd25519 (const std::uint8_t* signature, const std::uint8_t* message, std::size_t length,
                    const std::uint8_t* publicKey)
{
    // Libsodium is set up before the check; it returns 0 only for a valid signature.
    return sodiumReady()
           && crypto_sign_verify_detached (signature, message, (unsigned long long) length, publicKey) == 0;
}

juce::String toHex (const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    juce::String out;
    out.preallocateBytes (count * 2 + 1);
    // High nibble first, so the byte 0xA7 gives "a7".
    for (std::size_t i = 0; i < count; ++i)
        out << digits[bytes[i] >> 4] << digits[bytes[i] & 15];
    return out;
}
} // namespace mup::update::detail
