/*
 * Builds the surroundings for testing Google sign-in: a fake provider, a settings file that points
 * the game at it, a world whose browser only records URLs, and an online backend that checks ID
 * tokens with the same provider. A test derives from GoogleWorld, queues answers on `google`,
 * passes Recorder() to the sign-in and steps the world until `heard` or `opened` fills. The token
 * helpers also note what they hand out in `secrets`, and TearDown searches the log for it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "identity/google/GoogleAuth.h"
#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/OnlineServices.h"
#include "platform/online/SqliteBackend.h"
#include "platform/system/Browser.h"
#include "platform/system/DeepLinks.h"
#include "support/FakeGoogle.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"
#include "support/RealTimeWait.h"
#include "support/WorldFixture.h"

namespace google_test {

// The fake provider and a resources folder whose "Settings" point the sign-in at it.
class ProviderAndSettings {
protected:
    // The process id keeps test programs running side by side apart, and the counter separates
    // fixtures within one process, as in google-test-4711-0.
    ProviderAndSettings() {
        static std::atomic<int> counter{0};
        resources = std::filesystem::temp_directory_path() /
                    ("google-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(resources);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a world is built on the folder.
        std::ofstream(resources / "Settings.json") << google.Settings().dump(2);
    }
    ~ProviderAndSettings() {
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor; a folder that cannot be deleted is left behind.
        std::error_code error;
        std::filesystem::remove_all(resources, error);
    }
    platform::WorldConfig Config() const {
        platform::WorldConfig config = test_support::QuietConfig("phone");
        config.resourcesRoot = resources;
        return config;
    }

    test_support::FakeGoogle google;
    std::filesystem::path resources;
};

// What one sign-in callback heard.
struct Heard {
    bool success = false;
    std::optional<std::string> error;
    std::optional<UserInfo> user;
};

// A phone whose browser is recorded rather than opened, with its online services on a test store that
// checks Google ID tokens against the fake provider.
class GoogleWorld : public ProviderAndSettings, public test_support::WorldFixture {
protected:
    // Bases are built in the order listed, so the provider and its settings exist when Config() is
    // called, and they outlive the world at the end. Swapping the two would break both. The
    // members are ready before the body runs, so `backend` can be handed over there.
    GoogleWorld() : WorldFixture(Config()) {
        world.GetService<platform::Browser>().SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        world.GetService<platform::OnlineServices>().UseBackend(backend);
    }

    // No log line of the run may hold a token the provider issued or the test stored.
    void TearDown() override {
        std::vector<std::string> all = google.MintedTokens();
        all.insert(all.end(), secrets.begin(), secrets.end());
        test_support::ExpectNoSecretLogged(log(), all);
    }

    GoogleAuth::SignInCallback Recorder() {
        // Appends instead of overwriting, so a callback that fires twice shows up as an extra
        // entry.
        return [this](bool success, std::optional<std::string> error, std::optional<UserInfo> user) {
            heard.push_back({success, std::move(error), std::move(user)});
        };
    }
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 5.0) {
        // The limit is real time, because HTTP answers do not arrive sooner when the world's clock
        // is stepped faster. Returns whether `done` came true.
        return test_support::StepUntilReal(world, done, seconds, dt);
    }
    // Lets outstanding requests land: steps for a short real time.
    void Settle(double seconds = 0.3) {
        // The condition is never met, so the wait runs its full length.
        test_support::StepUntilReal(
            world, [] { return false; }, seconds, dt);
    }

    // A user-info answer for `name`.
    static std::string UserJson(const std::string& name) {
        return nlohmann::json{{"sub", "sub-" + name},
                              {"name", name},
                              {"given_name", name},
                              {"family_name", "Doe"},
                              {"picture", "https://pictures.example/" + name},
                              {"email", name + "@example.com"},
                              {"email_verified", true},
                              {"locale", "en"}}
            .dump();
    }
    std::string TokenJson(const std::string& idToken, const std::string& refresh = "refresh-1",
                          const std::string& access = "access-1") {
        // The ID token is not noted here; TearDown gets the provider's own tokens from
        // MintedTokens.
        secrets.insert(secrets.end(), {refresh, access});
        nlohmann::json json = {{"access_token", access},
                               {"expires_in", 3599},
                               {"id_token", idToken},
                               {"scope", "openid email profile"},
                               {"token_type", "Bearer"}};
        if (!refresh.empty()) json["refresh_token"] = refresh;
        return json.dump();
    }
    // Stores a sign-in as an earlier run left it.
    void StoreSignIn(const std::string& clientId, const std::string& idToken,
                     const std::string& access = "old-access", const std::string& refresh = "old-refresh") {
        secrets.insert(secrets.end(), {access, refresh});
        TokenResponse response;
        response.access_token = access;
        response.id_token = idToken;
        response.refresh_token = refresh;
        // The expiry is derived from the ID token, so an empty `idToken` stores a sign-in that
        // already counts as expired and leads to a refresh.
        GoogleAuth::SetSavedAuth(SavedAuth(clientId, response));
    }

    // Member initializers run in declaration order after the bases, so `world` and `google` can be
    // used here. `backend` wraps this store and has to stay declared below it.
    std::shared_ptr<platform::SqliteBackend> store = [this] {
        auto embedded = platform::SqliteBackend::OpenInMemory();
        embedded->SetIdentityVerifier(std::make_shared<platform::GoogleIdentityVerifier>(
            world.GetService<platform::Http>(), google.Config()));
        return embedded;
    }();
    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>(store);
    std::vector<std::string> opened;
    std::vector<Heard> heard;
    std::vector<std::string> secrets;  // tokens the test handed out
};

}  // namespace google_test
