// The update manifest and the signed token that vouches for its download address and digest.
// Nothing here touches shared state: it runs on the updater's background thread.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace mup::update
{
/** The update service's Ed25519 public key. */
using PublicKey = std::array<std::uint8_t, 32>;

/** One parsed reply of the update service. */
struct UpdateInfo
{
    bool ok = false;       // the reply was an object with a non-empty "latest"
    bool reached = false;  // the service answered with a 2xx status
    bool verified = false; // a signed token for this product repeats latest, url and sha512
    juce::String latest;
    juce::String minSupported; // kept, not used further
    juce::String notes;        // kept, not used further
    juce::String url;          // empty unless vouched for by the token and newer than this version
    juce::String sha512;       // lower- or upper-case hexadecimal; empty like url
    bool updateAvailable = false;
    bool required = false; // kept, not used further
};

/** Reads a reply body. The download address and digest are kept only when the reply's "signed"
    token verifies with `publicKey`, names `productId` (which the reply's "product" must repeat),
    repeats "latest", "url" and "sha512", names `os` as the system the download is for, and `latest`
    is newer than `runningVersion`: a replayed manifest of another product, of another system or of
    an older release never leads to a download. */
UpdateInfo parseUpdate (const juce::var& json, const PublicKey& publicKey, const juce::String& productId,
                        const juce::String& runningVersion, const juce::String& os);

/** The payload object of a token "payload.signature" (both unpadded base64url; the Ed25519
    signature covers the payload's base64url text as it stands), or void when the token is
    malformed, the signature does not verify, or the payload is not an object with "v" 1. */
juce::var verifiedJson (const juce::String& token, const PublicKey& publicKey);

/** Strict unpadded base64url: any character outside A-Z a-z 0-9 - _ fails; trailing bits that do
    not fill a byte are dropped. `out` is cleared first. */
bool decodeBase64Url (const juce::String& text, std::vector<std::uint8_t>& out);

/** True when dotted version `candidate` is newer than `current` ("1.10" > "1.9"; a missing part
    counts as 0; a leading "v" is ignored; numbers of any length compare exactly). A candidate
    without any number is never newer. */
bool isNewerVersion (const juce::String& candidate, const juce::String& current);
} // namespace mup::update
