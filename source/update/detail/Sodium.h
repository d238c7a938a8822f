// libsodium's one-time set-up and the hexadecimal form of digests.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace mup::update::detail
{
/** Initialises libsodium once (thread-safe); false when it cannot be used. */
bool sodiumReady();

/** RFC 8032 Ed25519: true when `signature` (64 bytes) signs `message` under `publicKey` (32 bytes). */
bool verifyEd25519 (const std::uint8_t* signature, const std::uint8_t* message, std::size_t length,
                    const std::uint8_t* publicKey);

/** Bytes as lower-case hexadecimal without separators. */
juce::String toHex (const std::uint8_t* bytes, std::size_t count);
} // namespace mup::update::detail
