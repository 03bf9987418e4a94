// A purchase changes the balance and the owned list; a process killed between
// the two writes would take the money without the item or give the item free.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "EconomyFixture.hpp"

using namespace economy_test;
using namespace game;

namespace {

// The whole of BigCatalogue costs 5449, far below this sum, so no step of the loop is refused for
// lack of money.
constexpr int kStartMoney = 1000000;

// Many cheap items, so a kill can land anywhere in a long purchase loop.
Database BigCatalogue() {
    // Ids run from 1 without gaps, in list order, because Spent finds an item at position id - 1.
    // Weapon 1 and outfit 1 cost 0, and so do skin 0 and upgrade entry 0 of each weapon.
    Database d;
    for (int id = 1; id <= 12; ++id)
        d.databaseWeaponItems.push_back(Weapon(id, "W" + std::to_string(id), id == 1 ? 0 : 100 + id,
                                               {Skin(0, "S0", DatabaseItemPriceType::Cash, 0),
                                                Skin(1, "S1", DatabaseItemPriceType::Cash, 7 * id),
                                                Skin(2, "S2", DatabaseItemPriceType::Cash, 11 * id)},
                                               {0, 10 + id, 20 + id, 30 + id}));
    for (int id = 1; id <= 30; ++id) d.databaseOutfitItems.push_back(Outfit(id, "O" + std::to_string(id), id == 1 ? 0 : 50 + id));
    return d;
}

// What the owned list cost, from the catalogue's prices.
int Spent(const Database& catalogue, const DatabaseSerialize& owned) {
    int spent = 0;
    for (const auto& w : owned.databaseWeaponItems) {
        const DatabaseWeaponItem& c = catalogue.databaseWeaponItems[static_cast<std::size_t>(w.id - 1)];
        if (w.id != 1 && w.isPurchased) spent += c.price;
        // Level k was paid for with entry k, so the sum starts at 1 and includes the level
        // reached. Weapon 2 at level 3 adds 12 + 22 + 32 = 66.
        for (int k = 1; k <= w.currentUpgradeLevel; ++k) spent += c.databaseUpgradeItems[static_cast<std::size_t>(k)].price;
        for (const auto& s : w.databaseSkinItems)
            if (s.isPurchased && s.index > 0) spent += c.databaseSkinItems[static_cast<std::size_t>(s.index)].price;
    }
    for (const auto& o : owned.databaseOutfitItems)
        if (o.id != 1 && o.isPurchased) spent += catalogue.databaseOutfitItems[static_cast<std::size_t>(o.id - 1)].price;
    return spent;
}

// Runs in the forked child and never returns into the test runner. It leaves through _exit, which
// skips the exit handlers and static destructors copied from the parent. Codes 2, 3 and 4 tell a
// failed pipe write, an exception and a return from pause apart.
[[noreturn]] void PurchaseLoop(const std::filesystem::path& file, int ackFd) {
    try {
        engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
        RegisterFlowTypes();
        RegisterEconomyTypes();
        engine::World world;
        engine::GameObject::Create("Managers")->AddComponent<EventController>();
        engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        StoreController* store = StoreController::Instance();
        const Database catalogue = BigCatalogue();
        store->FetchData(catalogue);
        int step = 0;
        auto ack = [&] {
            ++step;
            if (write(ackFd, &step, sizeof step) != sizeof step) _exit(2);
        };
        // Step 1 is reported once the catalogue is loaded, so the earliest kill is sent after the
        // first load.
        ack();
        for (const auto& w : catalogue.databaseWeaponItems) {
            if (w.id != 1) store->UnlockWeapon(w.id, true, false, false, false), ack();
            for (int k = 0; k < 3; ++k) store->UpgradeItem(w.id), ack();
            // This call names no weapon and acts on the one in use, which is the weapon bought
            // just above. The next call names its weapon by id.
            store->UnlockWeaponSkin(1, true, false, false, false), ack();
            store->UnlockWeaponSkinByIdAndIndex(w.id, 2, false, false), ack();
        }
        for (const auto& o : catalogue.databaseOutfitItems)
            if (o.id != 1) store->UnlockOutfit(o.id, true, false, false, false), ack();
        // A negative value can't be a step number, so it marks the end of the loop.
        int done = -1;
        if (write(ackFd, &done, sizeof done) != sizeof done) _exit(2);
        pause();  // wait for the kill
    } catch (...) {
        _exit(3);
    }
    _exit(4);
}

}  // namespace

TEST(KilledPurchase, MoneyAndOwnedItemsAgreeWhereverTheKillLands) {
    const auto dir = std::filesystem::temp_directory_path() / ("ls_economy_kill_" + std::to_string(getpid()));
    int finishedRounds = 0;
    constexpr int kRounds = 14;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto file = dir / "settings.db";
        {
            // The save as the game leaves it before the store's first load.
            auto store = engine::SettingsStore::OpenFile(file);
            store->SetInt("RemoveAllPrefs2", 1);
            store->SetInt(GameManager::MoneyKey, kStartMoney);
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PurchaseLoop(file, fds[1]);
        }
        // The parent must drop its copy of the write end, or the read loop below would never see
        // the end of the pipe after the child dies.
        close(fds[1]);
        // Spread the kills over the loop: early rounds kill at the first steps.
        const int killAt = 1 + round * 11;
        int value = 0;
        bool killed = false;
        // Reading goes on after the kill to drain steps already sent. The child keeps buying until
        // the signal arrives, so it may die some way past killAt.
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            if (!killed && (value >= killAt || value < 0)) {
                if (value < 0) ++finishedRounds;
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that left by itself with code 2, 3 or 4 proves nothing about kills, so it fails
        // the test here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited " << status;

        auto store = engine::SettingsStore::OpenFile(file);
        const int money = store->GetInt(GameManager::MoneyKey, -1);
        const std::string text = store->GetString(StoreController::DatabaseKey, "");
        if (text.empty()) {
            EXPECT_EQ(money, kStartMoney) << "round " << round << ": killed before the first load was stored";
            continue;
        }
        auto owned = DatabaseSerializeFromJson(text);
        ASSERT_TRUE(owned.has_value()) << "round " << round;
        EXPECT_GE(money, 0);
        // Weapon 2 costs 102, so buying it alone leaves 999898 + 102. If only the money were saved
        // the sum would be 102 short, and if only the item were saved it would be 102 over.
        EXPECT_EQ(money + Spent(BigCatalogue(), *owned), kStartMoney) << "round " << round << " killed after step " << killAt;
    }
    EXPECT_LT(finishedRounds, kRounds) << "every child finished before its kill: the kills landed nowhere";
    std::filesystem::remove_all(dir);
}
