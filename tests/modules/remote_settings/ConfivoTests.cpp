/*
 * Checks how remote settings reach the fields of a config asset, from a local HTTP server through
 * the service, the module and its cache. Initialize first applies cached values; the fetched ones
 * follow while the world runs frames, and are cached for the next start. Values that don't parse
 * or break a field's rule leave the field as it was. Slow or absent servers, a lost network and
 * missing services must not keep the module from completing. Each Start stands for one run of the
 * app, and runs in the same test share the store, which is how the cache is tested.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <httplib.h>
#include <thread>

#include "DripServer.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Register.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "engine_platform/SettingsStore.h"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"

using namespace modules;

namespace {

struct LevelsConfig {
    // These defaults are what the tests expect to find whenever no remote value was applied.
    std::vector<int> levels{1, 2};
    float speed = 1.0f;
    std::string title = "asset";
};
int g_levelsChecks = 0;  // times a value was set on the level list

// A field's remote key may differ from its name: levels is looked up as "levelsData". Its value
// travels as JSON text inside a string, such as "[5,6,7]".
void RegisterLevelsConfig() {
    engine::TypeRegistry::Get()
        .Asset<LevelsConfig>("LevelsConfig")
        .Field("levels", &LevelsConfig::levels)
        .Mark(kRemoteMark, "levelsData", true)
        .Validate([](const LevelsConfig& c) -> std::optional<std::string> {
            // Counted on every check, refused values included.
            ++g_levelsChecks;
            if (c.levels.empty()) return "the level list is empty";
            return std::nullopt;
        })
        .Field("speed", &LevelsConfig::speed)
        .Mark(kRemoteMark, "speed")
        .Field("title", &LevelsConfig::title)
        .Mark(kRemoteMark, "titleKey");
}

// Serves the remote document on 127.0.0.1; "/slow" answers after a second.
class RemoteServer {
public:
    // Binding comes before the thread starts, so the port is known by the time Url is called. The
    // system picks a free port, and the loop waits until the server really runs, so that no test
    // asks too early.
    RemoteServer() {
        server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            // The handler runs on a server thread while the test may be calling Serve, so both
            // take the lock.
            std::lock_guard lock(mutex);
            res.set_content(document, "application/json");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            res.set_content("{}", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RemoteServer() {
        // Stopping first makes the listening call return; joining before that would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void Serve(std::string doc) {
        std::lock_guard lock(mutex);
        document = std::move(doc);
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::string document = "{}";
};

// One run of the app: a fresh asset, the module and its service.
struct Start {
    std::shared_ptr<LevelsConfig> config = std::make_shared<LevelsConfig>();
    std::shared_ptr<FirebaseRemoteConfigService> service;
    Confivo confivo;

    // Both limits are in milliseconds. The defaults are far longer than a local fetch needs, so
    // they matter just in the tests that shorten or lengthen them.
    explicit Start(const std::string& url, int initializeTimeout = 5000, int fetchTimeout = 5000) {
        auto confivoConfig = std::make_shared<ConfivoConfig>();
        confivoConfig->logFlags = LogFlags::All;
        // Maps a remote key to the service that provides it. "titleKey" is marked on the asset but
        // left out here, which the test for a missing provider relies on.
        confivoConfig->settingProviderMap = {{"levelsData", FirebaseRemoteConfigService::kName},
                                             {"speed", FirebaseRemoteConfigService::kName}};
        confivo.SetConfig(confivoConfig);
        auto serviceConfig = std::make_shared<FirebaseRemoteConfigServiceConfig>();
        serviceConfig->logFlags = LogFlags::All;
        serviceConfig->url = url;
        serviceConfig->initializeTimeout = initializeTimeout;
        serviceConfig->fetchTimeout = fetchTimeout;
        service = std::make_shared<FirebaseRemoteConfigService>(serviceConfig);
        // The service and the config are both registered before a test calls Initialize, which
        // starts the services and fills the configs.
        confivo.RegisterService(FirebaseRemoteConfigService::kName, service);
        confivo.RegisterConfig(config);
    }
};

struct ConfivoTest : ::testing::Test {
    ConfivoTest() {
        RegisterRemoteSettingsTypes();
        RegisterLevelsConfig();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        Storvik::Configure({"confivo test key"});
        TimeoutManager::Reset();
        // Comes before CreateManagers, so that the managers start out online.
        engine::Network::SetFake(true);
        Kitmoor::CreateManagers();
    }
    ~ConfivoTest() override {
        engine::Network::UseReal();
        // Storvik's configuration is static, so it is cleared for the tests that follow.
        Storvik::ClearConfiguration();
    }
    void RunUntilDone(Confivo& c) {
        // The limit keeps a start that never completes from hanging the run; the tests check the
        // state afterwards.
        world.RunUntil([&] { return c.InitCompleted(); }, 5.0f);
    }

    // Declared first, so the server is the last of the three to be destroyed.
    RemoteServer server;
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
};

TEST_F(ConfivoTest, OnlineStartAppliesFetchedValues) {
    // The two fields take different forms: the list as JSON text, the speed as a plain number.
    server.Serve(R"({"levelsData": "[5,6,7]", "speed": 2.5})");
    Start run(server.Url("/config"));
    run.confivo.Initialize();
    RunUntilDone(run.confivo);
    EXPECT_TRUE(run.confivo.Ready());
    EXPECT_EQ(run.config->levels, (std::vector<int>{5, 6, 7}));
    EXPECT_FLOAT_EQ(run.config->speed, 2.5f);
    EXPECT_TRUE(log.Contains("Initialized service 1/1: FirebaseRemoteConfigService; Status: Initialized"));
}

TEST_F(ConfivoTest, OfflineFirstStartKeepsAssetValuesAndTheLateFetchAppliesAtTheNextStart) {
    server.Serve(R"({"levelsData": "[9]", "speed": 3})");
    engine::Network::SetFake(false);
    // Longer than the two-second poll, so the change is noticed before the module starts.
    world.RunSeconds(2.1f);  // the manager sees the network go
    {
        // The block ends this run, with its module and service, before the next one is made on the
        // same store.
        Start first(server.Url("/config"));
        bool failed = false;
        first.confivo.WhenFailedToInitialize([&] { failed = true; });
        first.confivo.Initialize();
        // Offline, the module fails inside Initialize, without waiting for a fetch.
        EXPECT_TRUE(failed);
        EXPECT_EQ(first.config->levels, (std::vector<int>{1, 2}));

        engine::Network::SetFake(true);
        world.RunUntil([&] { return first.confivo.Ready(); }, 10.0f);
        ASSERT_TRUE(first.confivo.LateInitialized());
        EXPECT_TRUE(log.Contains("[LATE INITIALIZE - CACHE UPDATE ONLY]"));
        EXPECT_EQ(first.config->levels, (std::vector<int>{1, 2}));  // cache only
        EXPECT_FLOAT_EQ(first.config->speed, 1.0f);
    }
    // With an empty answer, the 9 and 3.0 expected below can come from the cache alone.
    server.Serve(R"({})");  // the next fetch brings nothing new
    Start next(server.Url("/config"));
    next.confivo.Initialize();
    // Applied from the cache during Initialize, before the service answers.
    EXPECT_FALSE(next.confivo.InitCompleted());
    EXPECT_EQ(next.config->levels, (std::vector<int>{9}));
    EXPECT_FLOAT_EQ(next.config->speed, 3.0f);
    RunUntilDone(next.confivo);
    EXPECT_EQ(next.config->levels, (std::vector<int>{9}));
}

TEST_F(ConfivoTest, RemoteValuesThatDontParseKeepTheField) {
    // Each document spoils levels in its own way: cut-off JSON, an object in place of a list, an
    // empty list that the validator refuses, and 200 nested brackets. The first three also carry a
    // speed that can't be used: a word, a bool and a number too large for a float.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", R"({"levelsData": "[1, 2", "speed": "fast"})"},
        {"wrong type", R"({"levelsData": "{\"a\": 1}", "speed": true})"},
        {"breaks the rule", R"({"levelsData": "[]", "speed": "1e999"})"},
        {"too deep", "{\"levelsData\": \"" + std::string(200, '[') + "\"}"},
    };
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        // A new store per case, so that nothing cached by the case before can hide a failure.
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        log.Clear();
        server.Serve(doc);
        Start run(server.Url("/config"));
        run.confivo.Initialize();
        RunUntilDone(run.confivo);
        // A bad value costs its field the update, not the module its start.
        EXPECT_TRUE(run.confivo.Ready());
        EXPECT_EQ(run.config->levels, (std::vector<int>{1, 2}));
        EXPECT_FLOAT_EQ(run.config->speed, 1.0f);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Couldn't parse levels"));
        // The bad value never reaches the cache: the next start is clean.
        log.Clear();
        server.Serve("{}");
        // Runs on the same store as the start before it, so a bad value that had been cached would
        // show up here as a parse error.
        Start next(server.Url("/config"));
        next.confivo.Initialize();
        RunUntilDone(next.confivo);
        EXPECT_EQ(next.config->levels, (std::vector<int>{1, 2}));
        EXPECT_FALSE(log.Contains("Couldn't parse"));
    }
}

TEST_F(ConfivoTest, ACachedValueThatBreaksTheRulesIsDroppedAtLoad) {
    // A value cached by an older build, or written by hand: it must not break every start.
    const std::vector<std::pair<const char*, StorvikValue>> cases = {
        {"breaks the rule", StorvikValue(std::string("[]"))},
        {"not JSON", StorvikValue(std::string("[1, 2"))},
        {"out of range", StorvikValue(std::string("[1099511627776]"))},
    };
    for (const auto& [name, bad] : cases) {
        SCOPED_TRACE(name);
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        {
            // Written through the module's own cache id, saved and closed before the module opens
            // it.
            auto cache = StorvikSettingsStore::Open(Confivo::kCacheId);
            cache->Set("levelsData", bad);
            cache->Save();
        }
        log.Clear();
        server.Serve("{}");
        Start run(server.Url("/config"));
        run.confivo.Initialize();
        // Checked before any frame runs, so the bad entry was already dropped during Initialize.
        EXPECT_EQ(run.config->levels, (std::vector<int>{1, 2}));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Re-adding levels to cache"));
        RunUntilDone(run.confivo);
        auto cache = StorvikSettingsStore::Open(Confivo::kCacheId);
        // The bad entry was replaced by the field's own value, so the next start finds one that it
        // can read.
        EXPECT_EQ(cache->Get<std::string>("levelsData", ""), "[1,2]");
    }
}

TEST_F(ConfivoTest, AMarkWithoutAProviderLogsAtEverySync) {
    // Two starts share one log, so a message that was given just once per process would be counted
    // as 1 and fail.
    for (int start = 1; start <= 2; ++start) {
        Start run(server.Url("/config"));
        run.confivo.Initialize();
        RunUntilDone(run.confivo);
        EXPECT_EQ(run.config->title, "asset");
    }
    int count = 0;
    for (const auto& line : log.Lines())
        if (line.find("Remote setting field \"title\" doesn't have a provider") != std::string::npos) ++count;
    EXPECT_EQ(count, 2);
}

TEST_F(ConfivoTest, ASlowServerTripsTheTimeoutAndTheModuleStillCompletes) {
    // The server answers after 1000 ms. The 200 ms limit trips first, while the 3000 ms fetch
    // limit would have let the answer through.
    Start run(server.Url("/slow"), /*initializeTimeout*/ 200, /*fetchTimeout*/ 3000);
    run.confivo.Initialize();
    RunUntilDone(run.confivo);
    // A service that failed doesn't fail the module: it completes as initialized and the asset
    // keeps its values.
    EXPECT_TRUE(run.confivo.Ready());
    EXPECT_FALSE(run.service->Ready());
    EXPECT_TRUE(run.service->Aborted());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[FirebaseRemoteConfigService] Timeout"));
    EXPECT_TRUE(log.Contains("Status: FailedToInitialize"));
    EXPECT_EQ(run.config->levels, (std::vector<int>{1, 2}));
}

TEST_F(ConfivoTest, ADrippingServerNeverHoldsUpStartOrExit) {
    // Each header line comes quickly, the whole answer takes 20 s.
    DripServer drip(400, std::chrono::milliseconds(50));
    {
        // Both limits are a minute, so neither can end the fetch; what cuts it off is the end of
        // this block.
        Start run(drip.Url(), /*initializeTimeout*/ 60000, /*fetchTimeout*/ 60000);
        run.confivo.Initialize();
        world.RunSeconds(0.2f);
        EXPECT_FALSE(run.confivo.InitCompleted());
    }  // the app quits with the fetch in flight
    // The wait of 10 s is half of what the full answer takes, so the server can't simply have
    // finished by then.
    EXPECT_TRUE(drip.WaitCutShort(std::chrono::seconds(10))) << "exit waited for the server";

    DripServer slow(400, std::chrono::milliseconds(50));
    // Here the fetch limit trips. Each line arrives within 50 ms, so a limit that began again with
    // each read would never be reached; 300 ms has to cover the whole transfer.
    Start run(slow.Url(), /*initializeTimeout*/ 60000, /*fetchTimeout*/ 300);
    run.confivo.Initialize();
    RunUntilDone(run.confivo);
    EXPECT_TRUE(run.confivo.InitCompleted());
    EXPECT_TRUE(run.service->Aborted());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "timed out"));
}

TEST_F(ConfivoTest, AnAnswerAtOnceWithTheFieldsOwnValuesCachesThemWithoutSettingThemAgain) {
    // No URL: the service answers during Initialize with the defaults, the asset's own values.
    Start run("");
    // Reset after the Start is built, so that what is counted comes from Initialize and the frames
    // after it.
    g_levelsChecks = 0;
    run.confivo.Initialize();
    RunUntilDone(run.confivo);
    EXPECT_EQ(run.config->levels, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(run.config->speed, 1.0f);
    // No check ran, so the equal value was never set on the field, yet the cache below still
    // received it.
    EXPECT_EQ(g_levelsChecks, 0);
    ASSERT_NE(run.confivo.Cache(), nullptr);
    EXPECT_EQ(run.confivo.Cache()->Get("levelsData", ""), "[1,2]");
}

TEST_F(ConfivoTest, NoUrlOrNoServiceFailsAsDocumented) {
    Start run("");
    run.confivo.Initialize();
    RunUntilDone(run.confivo);
    EXPECT_TRUE(log.Contains("Firebase is failed to initialize"));
    // Has a config but no service, so it fails inside Initialize and needs no frames.
    Confivo empty;
    empty.SetConfig(std::make_shared<ConfivoConfig>());
    empty.Initialize();
    EXPECT_TRUE(log.Contains("There is no service registered!"));
    EXPECT_EQ(empty.InitResult().Value(), InitializationResult::FailedToInitialize);
}

}  // namespace

namespace {

// A value that fits the field's kind is turned into that kind; one that doesn't comes back
// unchanged, to be refused when it is applied. So for an Int field the text "42" and the double
// 4.0 become integers, while 4.5 would lose its fraction and 1e300 is beyond 64 bits, and both
// stay doubles. A Float field leaves "nan" as text.
TEST(RemoteValueConversion, EachFieldKindTakesWhatTheServerMeans) {
    struct Case {
        RemoteValueType type;
        RemoteValue in;
        // The type counts as well as the value: a Float field given the integer 3 must yield the
        // double 3.0.
        RemoteValue out;
    } cases[] = {
        // A remote-config console sends true/false settings as "1" and "0" as often as true and false.
        {RemoteValueType::Bool, std::string("1"), true},
        {RemoteValueType::Bool, std::string("0"), false},
        {RemoteValueType::Bool, std::string("true"), true},
        {RemoteValueType::Bool, std::string("false"), false},
        {RemoteValueType::Bool, std::int64_t{1}, true},
        {RemoteValueType::Bool, std::int64_t{0}, false},
        {RemoteValueType::Bool, std::string("yes"), std::string("yes")},  // not a bool: refused when applied
        {RemoteValueType::Bool, std::int64_t{2}, std::int64_t{2}},
        {RemoteValueType::Int, std::string("42"), std::int64_t{42}},
        {RemoteValueType::Int, 4.0, std::int64_t{4}},
        {RemoteValueType::Int, 4.5, 4.5},
        {RemoteValueType::Int, 1e300, 1e300},
        {RemoteValueType::Float, std::int64_t{3}, 3.0},
        {RemoteValueType::Float, std::string("2.5"), 2.5},
        {RemoteValueType::Float, std::string("nan"), std::string("nan")},
        {RemoteValueType::Text, std::int64_t{7}, std::string("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToText(c.in));
        EXPECT_EQ(ConvertRemoteValue(c.type, c.in), c.out);
    }
}

}  // namespace
