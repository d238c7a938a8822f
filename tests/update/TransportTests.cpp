// The real HTTP transport and the download, against loopback servers on 127.0.0.1.
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mup::update::test
{

namespace
{
// Each call builds a fresh transport on the base URL, with a Cancellation that is never cancelled.
HttpResponse get (const std::string& baseUrl, const juce::String& path)
{
    Cancellation cancellation;
    return httpTransport (juce::String (baseUrl)) ("GET", path, juce::var(), cancellation);
}

// Lists files and folders one level deep without following links. A leftover of any kind,
// including a dangling link, shows up by name.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    return names;
}

LoopbackServer::Reply replyWith (int status, std::string body)
{
    LoopbackServer::Reply reply;
    reply.status = status;
    reply.body = std::move (body);
    return reply;
}
} // namespace

TEST (HttpTransport, ReadsStatusAndJsonFromTheService)
{
    // Routes on the request target alone. Any target not listed gets a 404 with a JSON body, so
    // the status must matter, not just whether the body parses.
    LoopbackServer server ([] (const LoopbackServer::Request& r) {
        if (r.target == "/ok")
            return replyWith (200, R"({"latest":"1.1.0"})");
        if (r.target == "/text")
            return replyWith (200, "<html>captive portal</html>");
        if (r.target == "/huge")
            return replyWith (200, "[" + std::string ((size_t) maxReplyBytes, ' ') + "]");
        if (r.target == "/bom")
            return replyWith (200, "\xef\xbb\xbf");
        if (r.target == "/bom-object")
            return replyWith (200, "\xef\xbb\xbf{\"latest\":\"1.1.0\"}");
        if (r.target == "/two-objects")
            return replyWith (200, R"({"latest":"1.1.0"} {"latest":"9.0.0"})");
        if (r.target == "/latin-1")
            return replyWith (200, "{\"latest\":\"1.1.0\",\"notes\":\"caf\xe9\"}");
        return replyWith (404, R"({"error":"missing"})");
    });

    // Only a whole reply in UTF-8 is read, never part of one or one decoded another way.
    const std::pair<const char*, bool> replies[] = {
        { "/bom", false }, { "/bom-object", true }, { "/two-objects", false }, { "/latin-1", false }
    };
    // Each case says whether the reply must parse as an object. A BOM before one object is
    // accepted; two objects, or Latin-1 bytes, are not.
    for (const auto& [path, object] : replies)
        EXPECT_EQ (get (server.baseUrl(), path).json.isObject(), object) << path;

    const auto ok = get (server.baseUrl(), "/ok");
    EXPECT_EQ (ok.status, 200);
    EXPECT_EQ (ok.json["latest"].toString(), "1.1.0");

    const auto missing = get (server.baseUrl(), "/nothing");
    // A non-2xx status is still reported, so callers can tell "missing" from "unreachable".
    EXPECT_EQ (missing.status, 404);

    const auto text = get (server.baseUrl(), "/text");
    EXPECT_EQ (text.status, 200);
    // A body that is not JSON keeps its status and yields a void json, never an error value.
    EXPECT_TRUE (text.json.isVoid());

    const auto huge = get (server.baseUrl(), "/huge");
    EXPECT_EQ (huge.status, 200);
    EXPECT_TRUE (huge.json.isVoid()) << "a body beyond any manifest's size is not parsed";

    const auto requests = server.requests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].method, "GET");
    // Even a GET with no body is sent with the JSON content type.
    EXPECT_NE (requests[0].headers.find ("Content-Type: application/json"), std::string::npos);
}

TEST (HttpTransport, ARefusedConnectionHasStatusZero)
{
    // Nothing listens on the unused port, so no reply arrives; status 0 stands for "no answer at
    // all".
    const auto reply = get ("http://127.0.0.1:" + std::to_string (LoopbackServer::unusedPort()), "/v1/update");
    EXPECT_EQ (reply.status, 0);
    EXPECT_TRUE (reply.json.isVoid());
}

TEST (HttpTransport, PostSendsTheBodyAsJson)
{
    LoopbackServer server ([] (const LoopbackServer::Request&) { return replyWith (200, "{}"); });
    auto* body = new juce::DynamicObject();
    body->setProperty ("a", 1);
    Cancellation cancellation;
    const auto reply = httpTransport (juce::String (server.baseUrl())) ("POST", "/v1/x", juce::var (body), cancellation);
    EXPECT_EQ (reply.status, 200);
    ASSERT_EQ (server.requestCount(), 1u);
    EXPECT_EQ (server.requests()[0].method, "POST");
}

TEST (HttpTransport, ACancelledRequestIsNeverSent)
{
    LoopbackServer server ([] (const LoopbackServer::Request&) { return replyWith (200, "{}"); });
    Cancellation cancellation;
    // Cancelled before the call: the transport must give status 0 without opening a connection.
    cancellation.cancel();
    const auto reply = httpTransport (juce::String (server.baseUrl())) ("GET", "/v1/x", juce::var(), cancellation);
    EXPECT_EQ (reply.status, 0);
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST (FetchInfo, AsksForThisProductAndTrustsOnlyA2xxReply)
{
    FakeService service;
    auto options = testOptions (scratchFolder ("fetch"), service.transport());
    // A space, ampersand, slash and non-ASCII letter test the query encoding. 'é' is the UTF-8
    // bytes C3 A9, giving %C3%A9, while the parentheses in the version pass through unencoded.
    options.productId = juce::String::fromUTF8 ("chords & co/\xc3\xa9");
    options.version = "1.0.0 (beta)";
    service.manifest = signedManifest (options.productId, "1.1.0", service.installerUrl(), service.digest());

    const auto info = Updater::fetchInfo (options);
    EXPECT_TRUE (info.reached);
    EXPECT_TRUE (info.ok);
    EXPECT_TRUE (info.verified);
    EXPECT_EQ (info.url, service.installerUrl());
    ASSERT_EQ (service.server->requestCount(), 1u);
    EXPECT_EQ (service.server->requests()[0].target,
               "/v1/update?product=chords%20%26%20co%2F%C3%A9&version=1.0.0%20(beta)&os=linux");

    // A 304, 404 or 500 counts as not reached at all. The body is ignored, even though it names a
    // later version.
    for (int status : { 304, 404, 500 })
    {
        service.updateReply = [status] { return replyWith (status, R"({"latest":"9.0.0"})"); };
        const auto refused = Updater::fetchInfo (options);
        EXPECT_FALSE (refused.reached) << status;
        EXPECT_FALSE (refused.ok) << status;
        EXPECT_TRUE (refused.latest.isEmpty()) << status;
    }

    // A 200 reply that does not parse means the service was reached but the answer is not usable.
    service.updateReply = [] { return replyWith (200, "not json"); };
    const auto garbage = Updater::fetchInfo (options);
    EXPECT_TRUE (garbage.reached);
    EXPECT_FALSE (garbage.ok);
}

//==============================================================================
class Download : public ::testing::Test
{
protected:
    // A 300,000-byte installer, big enough for the size limits tested below to cut in partway
    // through.
    FakeService service { std::string (300'000, 'x') };
    juce::File folder = scratchFolder ("download");
    Updater::Options options = testOptions (folder, service.transport());
    std::atomic<float> progress { 0.0f };
    juce::File file;
    juce::String error;

    // Reads the fixture's options at call time, so a test can change them between runs.
    bool run (const UpdateInfo& info) { return Updater::download (options, info, file, error, progress); }

    // The info fetchInfo would give for a verified offer of 1.1.0, pointing at the fake installer
    // with its true digest.
    UpdateInfo offered() const
    {
        UpdateInfo info;
        info.ok = info.reached = info.verified = info.updateAvailable = true;
        info.latest = "1.1.0";
        info.url = service.installerUrl();
        info.sha512 = service.digest();
        return info;
    }
};

TEST_F (Download, AVerifiedInstallerIsMovedIntoAPrivateFolder)
{
    ASSERT_TRUE (run (offered())) << error;
    // On "linux" the saved name is the product name, the version and ".zip".
    EXPECT_EQ (file, options.downloadDir.getChildFile ("MUP Chords 1.1.0.zip"));
    EXPECT_EQ (Updater::sha512Of (file), service.digest());
    EXPECT_EQ (filesIn (options.downloadDir), juce::StringArray { "MUP Chords 1.1.0.zip" });
    EXPECT_FLOAT_EQ (progress.load(), 1.0f);

    struct stat info
    {};
    ASSERT_EQ (::stat (options.downloadDir.getFullPathName().toRawUTF8(), &info), 0);
    // Only the owner may enter or change the download folder: the mode bits must be exactly 0700.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

TEST_F (Download, AFileAlreadyThereWithTheRightDigestIsUsedWithoutDownloading)
{
    ASSERT_TRUE (run (offered()));
    // The request count before the second run. An unchanged count means the existing file was
    // checked by digest and reused.
    const auto requests = service.server->requestCount();
    ASSERT_TRUE (run (offered()));
    EXPECT_EQ (service.server->requestCount(), requests);
}

TEST_F (Download, AnUnknownLengthStillCompletes)
{
    // Without a Content-Length the total is unknown, yet progress must still reach 1 when the
    // transfer ends.
    service.installerReply.sendLength = false;
    ASSERT_TRUE (run (offered())) << error;
    EXPECT_FLOAT_EQ (progress.load(), 1.0f);
}

TEST_F (Download, FailuresLeaveNothingBehind)
{
    struct Case
    {
        const char* why;
        std::function<void (UpdateInfo&)> change;
        const char* message;
    };
    // Each case changes one thing from a good offer. All must fail with the given message and
    // leave no file and no partial download.
    const Case cases[] = {
        { "wrong digest", [this] (UpdateInfo& i) { i.sha512 = sha512Hex ("something else"); }, text::damaged },
        { "not found", [this] (UpdateInfo& i) { i.url = service.baseUrl() + "/missing/gone.zip"; }, text::cantReach },
        { "refused", [] (UpdateInfo& i) {
             i.url = "http://127.0.0.1:" + juce::String (LoopbackServer::unusedPort()) + "/a.zip";
         },
          text::cantReach },
        { "announced too large", [this] (UpdateInfo&) { options.maxDownloadBytes = 1000; }, text::tooLarge },
        { "too large without a length", [this] (UpdateInfo&) {
             // With no announced length, the 100,000-byte limit can only be enforced while bytes
             // arrive.
             options.maxDownloadBytes = 100'000;
             service.installerReply.sendLength = false;
         },
          text::tooLarge },
        { "no address", [] (UpdateInfo& i) { i.url = {}; }, text::noDownload },
        { "no digest", [] (UpdateInfo& i) { i.sha512 = {}; }, text::noDownload },
        { "not a web address", [] (UpdateInfo& i) { i.url = "file:///etc/passwd"; }, text::noDownload },
    };
    for (const auto& c : cases)
    {
        // Options and installer reply are reset each time, because cases change them through
        // `this`.
        options = testOptions (folder, service.transport());
        service.installerReply = {};
        auto info = offered();
        c.change (info);
        EXPECT_FALSE (run (info)) << c.why;
        EXPECT_EQ (error, c.message) << c.why;
        EXPECT_EQ (file, juce::File()) << c.why;
        // filesIn of a folder that does not exist is empty too, so either outcome passes.
        EXPECT_TRUE (filesIn (options.downloadDir).isEmpty()) << c.why << ": " << filesIn (options.downloadDir).joinIntoString (", ");
    }
}

TEST_F (Download, ACancelledRunTouchesNeitherTheNetworkNorTheFolder)
{
    // The run was cancelled at shut-down before it came to the download.
    Cancellation cancelled;
    // Cancelled before the call, so the download must neither request the installer nor create the
    // folder.
    cancelled.cancel();
    EXPECT_FALSE (Updater::download (options, offered(), file, error, progress, &cancelled));
    EXPECT_EQ (service.downloads.load(), 0);
    EXPECT_FALSE (options.downloadDir.exists());

    // And a digest under way gives up: no result stands for a file not read to its end.
    ASSERT_TRUE (run (offered())) << error;
    // A cancelled digest returns "" rather than a digest of only part of the file.
    EXPECT_EQ (Updater::sha512Of (file, &cancelled), "");
}

TEST_F (Download, TheNameFromTheAddressNeverLeavesTheFolder)
{
    struct Case
    {
        const char *url, *name; // no name: refused, being of no kind that the system installs
    };
    // "%2e%2e" decodes to "..", which is refused. Encoded slashes are dropped, so "a/../../b.pkg"
    // becomes "a....b.pkg". Query and fragment are cut off.
    const Case cases[] = {
        { "/files/%2e%2e", "" },
        { "/files/a%2F..%2F..%2Fb.pkg?x=1", "a....b.pkg" },
        { "/files/Setup.pkg?token=abc#frag", "Setup.pkg" },
    };
    // With "mac" as the system, the .pkg names below are a kind that is accepted.
    options.os = "mac";
    for (const auto& c : cases)
    {
        auto info = offered();
        info.url = service.baseUrl() + c.url;
        EXPECT_EQ (run (info), juce::String (c.name).isNotEmpty()) << c.url << ": " << error;
        EXPECT_EQ (filesIn (options.downloadDir), juce::String (c.name).isEmpty() ? juce::StringArray() : juce::StringArray { c.name })
            << c.url;
        // Beside the program's folder, only the download folder, and only when something was saved.
        auto besideTheProgram = filesIn (folder);
        // The program's own "bin" folder is always there, so it is left out before comparing.
        besideTheProgram.removeString (options.executableFile.getParentDirectory().getFileName());
        EXPECT_EQ (besideTheProgram, juce::String (c.name).isEmpty() ? juce::StringArray() : juce::StringArray { "downloads" }) << c.url;
        // Each case starts without a download folder.
        options.downloadDir.deleteRecursively();
    }
}

TEST_F (Download, ADownloadFolderThatIsALinkIsUsedOnlyWhereNobodyElseCanChangeWhereItLeads)
{
    // A link of this user's, in a folder nobody else can change: the installer lands where it leads.
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // downloadDir becomes a link leading to `elsewhere`, inside the scratch folder this user owns.
    ASSERT_TRUE (elsewhere.createSymbolicLink (options.downloadDir, true));
    ASSERT_TRUE (run (offered())) << error;
    EXPECT_EQ (filesIn (elsewhere), juce::StringArray { "MUP Chords 1.1.0.zip" });

    // The same link leading into a folder anyone may change is refused, and says so.
    const auto open = folder.getChildFile ("open");
    ASSERT_TRUE (open.getChildFile ("downloads").createDirectory());
    // The parent of the link's target is made writable by anyone.
    ASSERT_EQ (::chmod (open.getFullPathName().toRawUTF8(), 0777), 0);
    // Removes only the link made above; `elsewhere` and its file stay.
    ASSERT_TRUE (options.downloadDir.deleteFile());
    ASSERT_TRUE (open.getChildFile ("downloads").createSymbolicLink (options.downloadDir, true));
    juce::String why;
    // No cancellation is passed; `why` receives the readable reason behind the error.
    EXPECT_FALSE (Updater::download (options, offered(), file, error, progress, nullptr, &why));
    EXPECT_EQ (error, text::cantSave);
    // The reason names the changeable folder itself, not the link or the download folder.
    EXPECT_EQ (why, open.getFullPathName() + " Can Be Changed By Another User");
    EXPECT_TRUE (filesIn (open.getChildFile ("downloads")).isEmpty());
}

} // namespace mup::update::test
