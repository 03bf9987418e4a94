/*
 * Loads three configuration files by path under LS_CONTENT_DIR and checks the values each one
 * holds. The content root is set, the config types registered and the asset cache emptied before
 * the first load; the cache and content roots are emptied again at the end.
 */
#include <gtest/gtest.h>

#include "engine_data/Assets.hpp"
#include "engine_platform/Paths.h"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"
#include "modules_storage/StorvikCodec.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

using namespace modules;

// The configuration files the game ships load with their loaders.
TEST(ShippedConfigs, LoadWithTheirLoaders) {
    engine::Paths::SetContentRoots({LS_CONTENT_DIR});
    RegisterRemoteSettingsTypes();
    RegisterStorageTypes();
    // Clearing first means entries cached by an earlier test can't answer the loads below.
    engine::Assets::ClearCache();

    auto storage = engine::Assets::LoadConfig<StorvikConfig>("Configs/StorvikConfig");
    ASSERT_TRUE(storage);
    // ASSERT rather than EXPECT: a key of another length ends the test here, before KeyFromText is
    // tried on it.
    ASSERT_EQ(storage->encryptionKey.size(), 64u);
    EXPECT_NO_THROW(StorvikCodec::KeyFromText(storage->encryptionKey));

    auto confivo = engine::Assets::LoadConfig<ConfivoConfig>("Configs/ConfivoConfig");
    ASSERT_TRUE(confivo);
    EXPECT_TRUE(confivo->internetRequired);
    EXPECT_EQ(confivo->defaultProvider, FirebaseRemoteConfigService::kName);
    EXPECT_EQ(confivo->settingProviderMap.at("levelsData"), FirebaseRemoteConfigService::kName);

    auto service = engine::Assets::LoadConfig<FirebaseRemoteConfigServiceConfig>(FirebaseRemoteConfigService::kConfigPath);
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->url.empty());  // offline unless a build sets a URL
    EXPECT_EQ(service->initializeTimeout, 5000);
    engine::Assets::ClearCache();
    engine::Paths::SetContentRoots({});
}
