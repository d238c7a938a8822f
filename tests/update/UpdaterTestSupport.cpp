// Set-up shared by the updater tests.
#include "UpdaterTestSupport.h"

#include "JuceTestSupport.h"
#include "TestHome.h"

namespace mup::update::test
{
juce::File scratchFolder (const char* name)
{
    return juce::File (juce::String (mup::test::makeScratchDir (name).string()));
}

Updater::Options testOptions (const juce::File& folder, Transport transport)
{
    Updater::Options o;
    o.productId = "chords";
    o.productName = "MUP Chords";
    o.version = "1.0.0";
    o.os = "linux";
    o.transport = std::move (transport);
    o.publicKey = testPublicKey();
    o.settingsFile = folder.getChildFile ("data").getChildFile ("Updates.json");
    o.backupsDir = folder.getChildFile ("data").getChildFile ("Backups");
    o.downloadDir = folder.getChildFile ("downloads");
    o.executableFile = folder.getChildFile ("bin").getChildFile ("MUP Chords");
    o.settingsFolders.add (folder.getChildFile ("settings-that-do-not-exist"));
    o.now = [] { return std::int64_t (1'700'000'000); };
    return o;
}

bool checkAndWait (Updater& updater, int timeoutMs)
{
    updater.checkNow();
    return mup::test::pumpMessagesUntil ([&] { return ! updater.isChecking(); }, timeoutMs);
}

Transport fixedTransport (int status, juce::var json, std::shared_ptr<int> calls)
{
    return [status, json, calls] (const juce::String&, const juce::String&, const juce::var&, Cancellation&) {
        if (calls != nullptr)
            ++*calls;
        return HttpResponse { status, json };
    };
}

FakeService::FakeService (std::string installer, juce::String latestVersion, juce::String name)
    : installerBytes (std::move (installer))
    , latest (std::move (latestVersion))
    , fileName (std::move (name))
{
    server = std::make_unique<LoopbackServer> ([this] (const LoopbackServer::Request& request) {
        if (request.target.rfind ("/v1/update", 0) == 0)
        {
            if (updateReply)
                return updateReply();
            LoopbackServer::Reply reply;
            reply.body = juce::JSON::toString (manifest, true).toStdString();
            return reply;
        }
        if (request.target.rfind ("/files/", 0) == 0)
        {
            auto reply = installerReply;
            if (reply.body.empty())
                reply.body = installerBytes;
            reply.contentType = "application/octet-stream";
            return reply;
        }
        LoopbackServer::Reply missing;
        missing.status = 404;
        missing.body = "not here";
        return missing;
    });
    manifest = signedManifest ("chords", latest, installerUrl(), digest());
}
} // namespace mup::update::test
