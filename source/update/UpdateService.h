// Where the update service lives and the key it signs with. A public key is no secret; the private
// half stays with the service. Until the service is in operation the address cannot resolve
// (".invalid" is reserved for that) and no private key for this public key exists, so no download
// can ever be trusted.
#pragma once

#include "update/SignedManifest.h"

namespace mup::update
{
inline constexpr const char* serviceBaseUrl = "https://updates.mup-chords.invalid";

inline constexpr PublicKey servicePublicKey = {
    0xcb,
    0xdb,
    0x60,
    0x23,
    0x16,
    0x26,
    0xea,
    0x8c,
    0x0a,
    0x0e,
    0xd6,
    0x66,
    0xdc,
    0x53,
    0x83,
    0x5c,
    0x68,
    0x43,
    0xe4,
    0xa0,
    0x59,
    0xcf,
    0x11,
    0x89,
    0x03,
    0x83,
    0xed,
    0xee,
    0x60,
    0xa0,
    0x5b,
    0x23,
};
} // namespace mup::update
