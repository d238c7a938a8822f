// The signed manifest: base64url, the token check, the manifest reader, and the primitives the
// check stands on (RFC 8032 Ed25519, SHA-512).
#include "TestSigning.h"

#include "update/SignedManifest.h"
#include "update/Updater.h"
#include "update/detail/Sodium.h"

#include <gtest/gtest.h>

namespace mup::update::test
{

namespace
{
// Reads two hex digits per byte from left to right. The loop runs only while a whole pair remains,
// so a trailing odd digit is dropped and an empty string gives an empty vector. The first vector's
// empty message depends on that. std::stoi throws on a pair that is not hex.
std::vector<std::uint8_t> fromHex (const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back ((std::uint8_t) std::stoi (hex.substr (i, 2), nullptr, 16));
    return out;
}

// The lower-case hex SHA-512 of the text "installer", signed into every manifest built below.
// Cases upper-case it or swap it in the reply to show that the token, not the reply, decides.
const juce::String kDigest = sha512Hex ("installer");
// The signed download address. The tests only check whether parseUpdate keeps it, never what it
// contains.
const juce::String kUrl = "https://downloads.test/MUP%20Chords%201.1.0.zip";

// Puts 'A' at index, or 'B' when the character there already is 'A'. The result differs from the
// input at exactly that position and stays inside the base64url alphabet. Example: "TWFu" at index
// 1 becomes "TAFu".
juce::String flipCharacter (const juce::String& text, int index)
{
    auto c = text[index];
    const juce::juce_wchar replacement = c == 'A' ? 'B' : 'A';
    return text.substring (0, index) + juce::String::charToString (replacement) + text.substring (index + 1);
}
} // namespace

TEST (DecodeBase64Url, DecodesTheUrlAlphabetStrictlyAndUnpadded)
{
    // Each case gives the text, whether decoding succeeds, and the bytes expected in out. Failures
    // expect out to be left empty.
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<std::uint8_t> bytes;
    };
    // Unpadded input keeps only whole bytes. "TWE" is 18 bits, giving 2 bytes; "TQ" is 12 bits,
    // giving 1; the fifth character of "TWFuT" adds 6 bits, short of a byte. '-' is 62 and '_' is
    // 63, so "-_-_" is 111110 111111 111110 111111, which gives 0xfb 0xff 0xbf. Padding, '+' and
    // '/', blanks, a newline and a non-ASCII letter are each refused.
    const Case cases[] = {
        { "", true, {} },
        { "TWFu", true, { 'M', 'a', 'n' } },
        { "TWE", true, { 'M', 'a' } },
        { "TQ", true, { 'M' } },
        { "TWFuT", true, { 'M', 'a', 'n' } }, // a lone last character carries no whole byte
        { "-_-_", true, { 0xfb, 0xff, 0xbf } },
        { "TQ==", false, {} },
        { "+/+/", false, {} },
        { "TW u", false, {} },
        { "TWFu\n", false, {} },
        { "TW\xc3\xa9u", false, {} },
    };
    for (const auto& c : cases)
    {
        // out starts as 1, 2, 3 so every case shows that decodeBase64Url replaces its contents,
        // and empties it on failure, instead of appending to or keeping stale bytes.
        std::vector<std::uint8_t> out { 1, 2, 3 };
        EXPECT_EQ (decodeBase64Url (juce::String::fromUTF8 (c.text), out), c.ok) << c.text;
        EXPECT_EQ (out, c.bytes) << c.text;
    }
}

TEST (Ed25519, AcceptsTheRfc8032VectorsAndNothingElse)
{
    struct Vector
    {
        // Hex text of a 32-byte key, the message and a 64-byte signature.
        const char *publicKey, *message, *signature;
    };
    // Each triple must verify as given. The first has an empty message, so verifyEd25519 is called
    // with a size of 0.
    const Vector vectors[] = {
        { "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
          "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
        { "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
          "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
        { "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
          "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    };
    for (const auto& v : vectors)
    {
        const auto key = fromHex (v.publicKey);
        const auto message = fromHex (v.message);
        auto signature = fromHex (v.signature);
        EXPECT_TRUE (detail::verifyEd25519 (signature.data(), message.data(), message.size(), key.data())) << v.publicKey;

        // Byte 10 lies in the first 32 bytes of the signature, its R half. Flipping one bit there
        // must fail, and the second XOR restores it so the next check changes only the message.
        signature[10] ^= 0x01;
        EXPECT_FALSE (detail::verifyEd25519 (signature.data(), message.data(), message.size(), key.data()));
        signature[10] ^= 0x01;
        // One zero byte appended to the message must fail with the intact signature, so the length
        // passed in is part of what is checked.
        const std::vector<std::uint8_t> longer = [&] {
            auto m = message;
            m.push_back (0);
            return m;
        }();
        EXPECT_FALSE (detail::verifyEd25519 (signature.data(), longer.data(), longer.size(), key.data()));
    }
}

TEST (Sha512Of, HashesFilesInBlocks)
{
    // createTempFile only picks an unused name; createDirectory turns it into this test's own
    // folder, deleted at the end.
    const auto folder = juce::File::createTempFile ("sha");
    ASSERT_TRUE (folder.createDirectory());
    const auto abc = folder.getChildFile ("abc");
    ASSERT_TRUE (abc.replaceWithText ("abc"));
    // The well-known SHA-512 of "abc", expected as lower-case hex.
    EXPECT_EQ (Updater::sha512Of (abc), "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                        "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");

    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (empty.create());
    // An empty file must hash like an empty string, not fail with "".
    EXPECT_EQ (Updater::sha512Of (empty), sha512Hex (""));

    // Several 64 KiB blocks and a partial one.
    std::string big (200'003, '\0');
    // 200,003 bytes is three whole 65,536-byte blocks (196,608) plus 3,395 more. The pattern
    // shifts from block to block, so a skipped, repeated or short last block changes the digest.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char) (i * 31 + i / 7);
    const auto file = folder.getChildFile ("big");
    ASSERT_TRUE (file.replaceWithData (big.data(), big.size()));
    EXPECT_EQ (Updater::sha512Of (file), sha512Hex (big));

    // A file that cannot be read gives an empty string in place of a digest.
    EXPECT_EQ (Updater::sha512Of (folder.getChildFile ("missing")), "");
    folder.deleteRecursively();
}

TEST (VerifiedJson, AcceptsOnlyAnIntactTokenOfFormatOne)
{
    // signToken signs the base64url payload with the test key and joins both as
    // "payload.signature".
    const auto good = signToken (R"({"v":1,"kind":"update","product":"chords"})");
    const auto payload = verifiedJson (good, testPublicKey());
    ASSERT_TRUE (payload.isObject());
    EXPECT_EQ (payload["product"].toString(), "chords");
    // Leading blanks and a trailing newline are trimmed before the token is checked.
    EXPECT_TRUE (verifiedJson ("  " + good + "\n", testPublicKey()).isObject()) << "surrounding blanks are trimmed";

    // The token splits at its single dot, with the payload text before it and the signature text
    // after it.
    const int dot = good.indexOfChar ('.');
    const auto payloadText = good.substring (0, dot);
    const auto signatureText = good.substring (dot + 1);

    PublicKey otherKey = testPublicKey();
    // One flipped bit in the key's first byte gives another key, which must not accept the good
    // token.
    otherKey[0] ^= 1;

    struct Case
    {
        const char* why;
        juce::String token;
    };
    // An intact 64-byte signature is 86 unpadded characters; its first 84 decode to exactly 63
    // bytes. Index 3 lies in the payload and dot + 5 in the signature.
    const Case rejected[] = {
        { "flipped payload character", flipCharacter (good, 3) },
        { "flipped signature character", flipCharacter (good, dot + 5) },
        { "two dots", good + ".x" },
        { "dot inside", payloadText + ".." + signatureText },
        { "starts with a dot", "." + signatureText },
        { "no dot", payloadText + signatureText },
        { "padded signature", good + "==" },
        { "signature of 63 bytes", payloadText + "." + signatureText.substring (0, 84) },
        { "signature of 65 bytes", payloadText + "." + signatureText + "AA" },
        { "empty", "" },
    };
    // A refused token gives a void var, not an empty object, so callers can tell it apart from a
    // payload.
    for (const auto& c : rejected)
        EXPECT_TRUE (verifiedJson (c.token, testPublicKey()).isVoid()) << c.why;
    EXPECT_TRUE (verifiedJson (good, otherKey).isVoid()) << "another key";
}

TEST (VerifiedJson, TheSignatureCoversTheBase64TextNotTheDecodedJson)
{
    const std::string json = R"({"v":1,"kind":"update"})";
    const auto payloadText = base64Url (json);
    // The signature is checked over the base64url payload characters exactly as received. A
    // signature over the decoded JSON bytes fails.
    EXPECT_TRUE (verifiedJson (payloadText + "." + signatureOver (payloadText.toStdString()), testPublicKey()).isObject());
    EXPECT_TRUE (verifiedJson (payloadText + "." + signatureOver (json), testPublicKey()).isVoid());
}

TEST (VerifiedJson, ThePayloadMustBeAnObjectOfFormatOne)
{
    struct Case
    {
        const char* payload;
        bool accepted;
    };
    // "v" is accepted as the number 1, the text "1" or 1.0, and refused as 2, 1.5, "1x" or absent.
    // Only an object counts. Trailing blanks and a leading UTF-8 byte order mark are allowed.
    // Trailing content, a mark alone, and a payload that is not valid UTF-8 (the lone 0xe9 byte)
    // are refused.
    const Case cases[] = {
        { R"({"v":1})", true },
        { R"({"v":"1"})", true },
        { R"({"v":1.0})", true },
        { R"({"v":2})", false },
        { R"({"v":1.5})", false },
        { R"({"v":"1x"})", false },
        { R"({"kind":"update"})", false },
        { R"([1])", false },
        { R"("v")", false },
        { R"({"v":1)", false },
        { R"({"v":1} )", true },
        { R"({"v":1}, "kind":"update"})", false },
        { R"({"v":1}{"v":2})", false },
        { "\xef\xbb\xbf{\"v\":1}", true },
        { "\xef\xbb\xbf", false },
        { "{\"v\":1, \"notes\":\"caf\xe9\"}", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (verifiedJson (signToken (c.payload), testPublicKey()).isObject(), c.accepted) << c.payload;
}

TEST (ParseUpdate, KeepsTheDownloadOnlyWhenTheTokenVouchesForThisProductAndANewerVersion)
{
    struct Case
    {
        const char* why;
        // change edits a fresh reply. verified is the expected info.verified, and keepsDownload
        // says whether url and sha512 survive.
        std::function<void (juce::DynamicObject&)> change;
        bool verified, keepsDownload;
    };
    // Replaces only the reply's "signed" token with one for the given fields, with os defaulting
    // to "linux". The reply's own fields stay as they were, so a case can make the token and the
    // reply disagree.
    auto retoken = [] (juce::DynamicObject& m, juce::String product, juce::String latest, juce::String url, juce::String sha,
                       juce::String os = "linux") { m.setProperty ("signed", tokenFor (product, latest, url, sha, os)); };
    // Reply fields changed without a new token leave the reply unverified. A token for the running
    // release or an older one, or for another, empty, differently-cased or unsigned system,
    // verifies but drops the download.
    const Case cases[] = {
        { "intact", [] (juce::DynamicObject&) {}, true, true },
        { "upper-case digest in the token", [&] (juce::DynamicObject& m) { retoken (m, "chords", "1.1.0", kUrl, kDigest.toUpperCase()); }, true, true },
        { "no token", [] (juce::DynamicObject& m) { m.removeProperty ("signed"); }, false, false },
        { "token is no text", [] (juce::DynamicObject& m) { m.setProperty ("signed", 5); }, false, false },
        { "reply changed its address", [] (juce::DynamicObject& m) { m.setProperty ("url", "https://elsewhere.test/x.zip"); }, false, false },
        { "reply changed its digest", [] (juce::DynamicObject& m) { m.setProperty ("sha512", sha512Hex ("other")); }, false, false },
        { "reply changed its version", [] (juce::DynamicObject& m) { m.setProperty ("latest", "1.2.0"); }, false, false },
        { "digest missing from the reply", [] (juce::DynamicObject& m) { m.removeProperty ("sha512"); }, false, false },
        { "token of another kind", [] (juce::DynamicObject& m) {
             m.setProperty ("signed", signToken (R"({"v":1,"kind":"other","product":"chords","latest":"1.1.0"})"));
         },
          false, false },
        { "foreign product, replayed", [&] (juce::DynamicObject& m) {
             m.setProperty ("product", "pellow");
             retoken (m, "pellow", "1.1.0", kUrl, kDigest);
         },
          false, false },
        { "reply and token disagree on the product", [&] (juce::DynamicObject& m) { retoken (m, "pellow", "1.1.0", kUrl, kDigest); }, false, false },
        { "old release, replayed", [&] (juce::DynamicObject& m) {
             m.setProperty ("latest", "0.9.0");
             retoken (m, "chords", "0.9.0", kUrl, kDigest);
         },
          true, false },
        { "the running release", [&] (juce::DynamicObject& m) {
             m.setProperty ("latest", "1.0.0");
             retoken (m, "chords", "1.0.0", kUrl, kDigest);
         },
          true, false },
        // Genuine, but the installer is another system's: no download, whatever the reply says.
        { "signed for another system", [&] (juce::DynamicObject& m) { retoken (m, "chords", "1.1.0", kUrl, kDigest, "mac"); }, true, false },
        { "signed for no system", [&] (juce::DynamicObject& m) { retoken (m, "chords", "1.1.0", kUrl, kDigest, ""); }, true, false },
        { "system named in other letters", [&] (juce::DynamicObject& m) { retoken (m, "chords", "1.1.0", kUrl, kDigest, "Linux"); }, true, false },
        { "system only in the unsigned reply", [&] (juce::DynamicObject& m) {
             m.setProperty ("os", "linux");
             retoken (m, "chords", "1.1.0", kUrl, kDigest, "");
         },
          true, false },
    };

    for (const auto& c : cases)
    {
        // signedManifest builds a reply for version 1.1.0 whose token matches every field; each
        // case starts from a new one.
        auto manifest = signedManifest ("chords", "1.1.0", kUrl, kDigest);
        c.change (*manifest.getDynamicObject());
        // The caller runs product "chords" at version 1.0.0 on "linux".
        const auto info = parseUpdate (manifest, testPublicKey(), "chords", "1.0.0", "linux");
        EXPECT_TRUE (info.ok) << c.why;
        EXPECT_EQ (info.verified, c.verified) << c.why;
        EXPECT_EQ (info.url.isNotEmpty(), c.keepsDownload) << c.why;
        EXPECT_EQ (info.sha512.isNotEmpty(), c.keepsDownload) << c.why;
        // In every case updateAvailable and notes are expected as the reply gives them; only url
        // and sha512 depend on the token.
        EXPECT_TRUE (info.updateAvailable) << c.why << ": the rest of the manifest stays";
        EXPECT_EQ (info.notes, "Fixes") << c.why;
        // parseUpdate leaves reached false; only the code that sent the request sets it.
        EXPECT_FALSE (info.reached) << "only the transport knows";
    }
}

TEST (ParseUpdate, AReplyWithoutALatestVersionIsNoManifest)
{
    // A reply that is void, text or an array is no manifest at all.
    const juce::var notObjects[] = { juce::var(), juce::var ("text"), juce::var (juce::Array<juce::var> { 1, 2 }) };
    for (const auto& json : notObjects)
        EXPECT_FALSE (parseUpdate (json, testPublicKey(), "chords", "1.0.0", "linux").ok);

    // A void or empty "latest" also gives ok false, with no address kept.
    for (const juce::var& latest : { juce::var(), juce::var (""), juce::var (juce::String()) })
    {
        auto manifest = signedManifest ("chords", "1.1.0", kUrl, kDigest);
        manifest.getDynamicObject()->setProperty ("latest", latest);
        const auto info = parseUpdate (manifest, testPublicKey(), "chords", "1.0.0", "linux");
        EXPECT_FALSE (info.ok);
        EXPECT_TRUE (info.url.isEmpty());
    }
}

TEST (ParseUpdate, ASignedReplyWithoutADownloadSaysUpToDate)
{
    // A reply for the running version 1.0.0 with no address or digest; minSupported comes from
    // signedManifest's reply.
    const auto manifest = signedManifest ("chords", "1.0.0", "", "", false);
    const auto info = parseUpdate (manifest, testPublicKey(), "chords", "1.0.0", "linux");
    EXPECT_TRUE (info.ok);
    EXPECT_TRUE (info.verified);
    EXPECT_FALSE (info.updateAvailable);
    EXPECT_EQ (info.latest, "1.0.0");
    EXPECT_EQ (info.minSupported, "0.9.0");
}

TEST (IsNewerVersion, ComparesDottedNumbers)
{
    struct Case
    {
        const char *candidate, *current;
        bool newer;
    };
    // Parts compare as numbers and a missing part counts as zero, so "1.0" equals "1.0.0". A
    // leading 'v' is skipped. Empty or non-numeric text is never newer. Leading zeros are ignored:
    // "1.00000000010" is 1.10, newer than 1.9. "12345678901234567890" is beyond the unsigned
    // 64-bit range, so parts are compared without converting them to integers.
    const Case cases[] = {
        { "1.1.0", "1.0.0", true },
        { "1.0.0", "1.0.0", false },
        { "1.0", "1.0.0", false },
        { "1.0.1", "1.0", true },
        { "1.10", "1.9", true },
        { "0.9.9", "1.0.0", false },
        { "v2.0", "1.9.9", true },
        { "", "1.0.0", false },
        { "beta", "1.0.0", false },
        { "2", "1.99.99", true },
        // Numbers of any length compare exactly.
        { "1.1234567890", "1.123456789", true },
        { "1.123456789", "1.1234567890", false },
        { "1.10000000000", "1.999999999", true },
        { "1.999999999", "1.1000000000", false },
        { "12345678901234567890", "12345678901234567889", true },
        { "12345678901234567890", "12345678901234567890", false },
        { "1.0000000001", "1.1", false },
        { "1.00000000010", "1.9", true },
        { "1.2.0000000000", "1.2", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

} // namespace mup::update::test
