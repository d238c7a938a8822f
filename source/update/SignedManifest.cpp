// Manifest parsing and the Ed25519 check of its token.
#include "update/SignedManifest.h"

#include "persistence/FrameworkJson.h"
#include "update/detail/Sodium.h"

#include <string>
#include <string_view>

namespace mup::update
{
namespace
{
// Maps one base64url character to its 6-bit value, or -1 for anything else, so '=' padding and the
// '+' and '/' of standard base64 are refused.
int base64UrlValue (juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return (int) (c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int) (c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return (int) (c - '0') + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

// "v" must be the number 1, or the text "1".
bool isFormatOne (const juce::var& v)
{
    if (v.isString())
        return v.toString().trim() == "1";
    if (v.isInt() || v.isInt64() || v.isDouble())
        return (double) v == 1.0;
    return false;
}

juce::String textOf (const juce::var& object, const char* key)
{
    const auto& value = object[key];
    // A missing key reads as empty text, so in parseUpdate's comparisons an absent field matches
    // an empty one.
    return value.isVoid() ? juce::String() : value.toString();
}

// The numbers of a dotted version as their digits without leading zeros ("" for zero), so that
// numbers of any length compare exactly: the longer is the larger, and equal lengths compare digit
// by digit.
std::vector<std::string> versionParts (juce::String text)
{
    text = text.trim();
    // "v1.2" and "V1.2" both read as "1.2".
    if (text.startsWithIgnoreCase ("v"))
        text = text.substring (1);
    std::vector<std::string> parts;
    for (const auto& piece : juce::StringArray::fromTokens (text, ".", ""))
    {
        const auto digits = piece.initialSectionContainingOnly ("0123456789");
        // A first piece without leading digits makes the whole version unreadable and returns
        // empty. A later such piece counts as zero: "x.1" gives {}, but "1.x" gives {"1", ""}.
        if (digits.isEmpty() && parts.empty())
            return {};
        auto part = digits.toStdString();
        // For all zeros find_first_not_of gives npos, and erase (0, npos) empties the string, so
        // "007" becomes "7" and "000" becomes "".
        part.erase (0, part.find_first_not_of ('0'));
        parts.push_back (std::move (part));
    }
    return parts;
}

int compareVersionPart (const std::string& a, const std::string& b)
{
    // Parts carry no leading zeros, so the longer digit string is the larger number: "10" against
    // "9" gives 1.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare (b);
}
} // namespace

bool decodeBase64Url (const juce::String& text, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int value = base64UrlValue (*p);
        if (value < 0)
        {
            out.clear();
            return false;
        }
        // Each character adds 6 bits. Once 8 or more are unconsumed, the top 8 of them make a
        // byte, and older bits shift out harmlessly. For "QQ", 16 and then 16 give 12 bits, then
        // byte 0x41, with 4 bits left over and dropped.
        pending = (pending << 6) | (std::uint32_t) value;
        pendingBits += 6;
        if (pendingBits >= 8)
        {
            pendingBits -= 8;
            out.push_back ((std::uint8_t) ((pending >> pendingBits) & 0xffu));
        }
    }
    return true;
}

juce::var verifiedJson (const juce::String& token, const PublicKey& publicKey)
{
    const auto trimmed = token.trim();
    const int dot = trimmed.indexOfChar ('.');
    // Exactly one dot is required, with at least one character before it. An empty signature after
    // the dot decodes to nothing and fails the size check.
    if (dot < 1 || trimmed.indexOfChar (dot + 1, '.') >= 0)
        return {};

    const auto payloadText = trimmed.substring (0, dot);
    const auto signatureText = trimmed.substring (dot + 1);

    std::vector<std::uint8_t> signature, payload;
    // An Ed25519 signature is 64 bytes, so any other decoded length is refused before verifying.
    if (! decodeBase64Url (signatureText, signature) || signature.size() != 64)
        return {};
    if (! decodeBase64Url (payloadText, payload))
        return {};

    // The payload text is pure ASCII once it decoded, so its UTF-8 bytes are the token's bytes.
    const auto* signedBytes = reinterpret_cast<const std::uint8_t*> (payloadText.toRawUTF8());
    // The signature is checked over payloadText, the base64url text itself, not over the decoded
    // JSON bytes.
    if (! detail::verifyEd25519 (signature.data(), signedBytes, payloadText.getNumBytesAsUTF8(), publicKey.data()))
        return {};

    auto json = mup::parseJsonGuarded (std::string_view (reinterpret_cast<const char*> (payload.data()), payload.size()));
    // Text that does not parse to an object, or an object whose "v" is not 1, gives void.
    if (json.getDynamicObject() == nullptr || ! isFormatOne (json["v"]))
        return {};
    return json;
}

UpdateInfo parseUpdate (const juce::var& json, const PublicKey& publicKey, const juce::String& productId,
                        const juce::String& runningVersion, const juce::String& os)
{
    UpdateInfo info;
    if (json.getDynamicObject() == nullptr)
        return info;
    info.latest = textOf (json, "latest");
    // Without "latest", ok stays false and every other field keeps its default.
    if (info.latest.isEmpty())
        return info;

    info.ok = true;
    info.minSupported = textOf (json, "min_supported");
    info.notes = textOf (json, "notes");
    if (json["url"].isString())
        info.url = json["url"].toString();
    if (json["sha512"].isString())
        info.sha512 = json["sha512"].toString();
    // A missing or void value converts to false.
    info.updateAvailable = (bool) json["update_available"];
    info.required = (bool) json["required"];

    const auto& token = json["signed"];
    const auto payload = token.isString() ? verifiedJson (token.toString(), publicKey) : juce::var();
    const auto product = textOf (json, "product");
    // Every comparison is exact except sha512, which ignores case. An empty productId never
    // verifies.
    info.verified = payload.getDynamicObject() != nullptr && textOf (payload, "kind") == "update" && productId.isNotEmpty()
                    && product == productId && textOf (payload, "product") == product
                    && textOf (payload, "latest") == info.latest && textOf (payload, "url") == info.url
                    && textOf (payload, "sha512").equalsIgnoreCase (info.sha512);

    // A genuine manifest for another system still says which version is out, but its installer
    // is not for this one.
    const bool forThisSystem = os.isNotEmpty() && payload["os"].isString() && payload["os"].toString() == os;
    // Only url and sha512 are cleared, so latest, notes and updateAvailable still report which
    // version is out.
    if (! info.verified || ! forThisSystem || ! isNewerVersion (info.latest, runningVersion))
    {
        info.url = {};
        info.sha512 = {};
    }
    return info;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto a = versionParts (candidate);
    // A candidate with no number is never newer. An unreadable current gives no parts and compares
    // as all zeros, so "1" beats it but "0" does not.
    if (a.empty())
        return false;
    const auto b = versionParts (current);
    const std::string zero;
    for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        // A missing part compares as "", which is zero: "1.2" equals "1.2.0", and "1.10" beats
        // "1.9" because "10" is longer.
        const auto order = compareVersionPart (i < a.size() ? a[i] : zero, i < b.size() ? b[i] : zero);
        if (order != 0)
            return order > 0;
    }
    // Equal versions are not newer.
    return false;
}
} // namespace mup::update
