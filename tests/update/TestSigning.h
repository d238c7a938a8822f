// The tests' own update-service key pair, made from a fixed seed, and signed manifests.
#pragma once

#include "update/SignedManifest.h"

#include <juce_core/juce_core.h>

#include <string>

namespace mup::update::test
{
/** The public half of the tests' key pair (the seed is fixed, so the key is too). */
const PublicKey& testPublicKey();

/** Unpadded base64url of the bytes. */
juce::String base64Url (const void* bytes, size_t count);
inline juce::String base64Url (const std::string& text) { return base64Url (text.data(), text.size()); }

/** The base64url Ed25519 signature of the bytes under the tests' key. */
juce::String signatureOver (const std::string& bytes);

/** Signs the base64url text of a payload: "payload.signature". */
juce::String signToken (const std::string& payloadJson);

/** The token a service would sign for this manifest of a download for system `os` (none when
    empty). */
juce::String tokenFor (const juce::String& product, const juce::String& latest, const juce::String& url,
                       const juce::String& sha512, const juce::String& os = "linux");

/** A manifest object with a valid token: product, latest, url, sha512, update_available, and the
    system the download is for. */
juce::var signedManifest (const juce::String& product, const juce::String& latest, const juce::String& url,
                          const juce::String& sha512, bool updateAvailable = true, const juce::String& os = "linux");

/** The lower-case SHA-512 hexadecimal of the bytes, by the library's one-shot call. */
juce::String sha512Hex (const std::string& bytes);
} // namespace mup::update::test
