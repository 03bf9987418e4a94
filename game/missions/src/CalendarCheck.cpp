/*
 * Compares the catalogue items priced Daily with the gift calendars, and each calendar's skins
 * with its weapons, and reports mismatches as content problems. The registered check first sorts
 * the content files into catalogues and calendars and only then compares every pair, so the order
 * of the paths doesn't matter. The comparison itself works on loaded data; the file and object
 * names it receives only label its reports.
 */
#include "game_missions/CalendarCheck.hpp"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine_data/Assets.hpp"
#include "game_economy/DatabaseConfig.hpp"

namespace game {

namespace {

std::string Str(int v) { return std::to_string(v); }

// The calendar's day (1-based) that gives the item, if any.
std::optional<int> DayGiving(const std::vector<Reward>& calendar, RewardType type, int itemId, int skinIndex) {
    // The first match wins, so an item listed twice counts for its earlier day: given on days 3
    // and 5 it reads as day 3, and a catalogue entry that says 5 is reported.
    for (std::size_t i = 0; i < calendar.size(); ++i) {
        const Reward& r = calendar[i];
        if (r.rewardType != type || r.itemId != itemId) continue;
        // For a skin, itemId names the weapon and weaponIndex the skin, so both must match; for
        // other types skinIndex is ignored.
        if (type == RewardType::WeaponSkin && r.weaponIndex != skinIndex) continue;
        return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

}  // namespace

// The daily prices are checked from catalogue to calendar: a gift whose catalogue entry isn't
// priced Daily is not reported. An empty result means no mismatch was found.
std::vector<ContentProblem> CheckCalendarAgainstCatalogue(const std::vector<Reward>& calendar, const Database& catalogue,
                                                          const CalendarFiles& files) {
    std::vector<ContentProblem> out;
    const int days = static_cast<int>(calendar.size());
    // Adds nothing when the days agree. Otherwise, an item found on another day reports that day,
    // even if its own day is out of range. With a calendar of 7 days, an item missing from it gets
    // the range message for day 9 and the plain one for day 4.
    auto dailyItem = [&](const std::string& what, int day, RewardType type, int itemId, int skinIndex, const std::string& field) {
        const std::optional<int> given = DayGiving(calendar, type, itemId, skinIndex);
        if (given && *given == day) return;
        std::string message = what + " is priced Daily for day " + Str(day) + ", but ";
        if (given)
            message += "the gift calendar gives it on day " + Str(*given);
        else if (day < 1 || day > days)
            message += "the gift calendar has days 1 to " + Str(days) + " and never gives it";
        else
            message += "the gift calendar never gives it";
        out.push_back({files.catalogue, "", field, message + " (" + files.calendar + ")"});
    };
    for (std::size_t w = 0; w < catalogue.databaseWeaponItems.size(); ++w) {
        const DatabaseWeaponItem& weapon = catalogue.databaseWeaponItems[w];
        // The path uses the position in the list, not the weapon's id, so it leads to the entry in
        // the catalogue file.
        const std::string at = "database.databaseWeaponItems[" + Str(static_cast<int>(w)) + "]";
        if (weapon.priceType == DatabaseItemPriceType::Daily)
            dailyItem("weapon " + Str(weapon.id) + " (" + weapon.name + ")", weapon.unlockDayNumber, RewardType::Weapon, weapon.id, 0,
                      at + ".unlockDayNumber");
        // Skins are checked whatever the weapon's own price type, since a bought weapon may still
        // have a daily skin.
        for (std::size_t s = 0; s < weapon.databaseSkinItems.size(); ++s) {
            const DatabaseSkinItem& skin = weapon.databaseSkinItems[s];
            if (skin.priceType != DatabaseItemPriceType::Daily) continue;
            dailyItem("skin " + skin.skinName, skin.unlockDayNumber, RewardType::WeaponSkin, weapon.id, skin.index,
                      at + ".databaseSkinItems[" + Str(static_cast<int>(s)) + "].unlockDayNumber");
        }
    }
    for (std::size_t o = 0; o < catalogue.databaseOutfitItems.size(); ++o) {
        const DatabaseOutfitItem& outfit = catalogue.databaseOutfitItems[o];
        if (outfit.priceType == DatabaseItemPriceType::Daily)
            dailyItem("outfit " + Str(outfit.id) + " (" + outfit.name + ")", outfit.unlockDayNumber, RewardType::Outfit, outfit.id, 0,
                      "database.databaseOutfitItems[" + Str(static_cast<int>(o)) + "].unlockDayNumber");
    }
    // A skin needs its weapon: weapon 1 is always owned, any other must come on an earlier day.
    for (int i = 0; i < days; ++i) {
        const Reward& r = calendar[static_cast<std::size_t>(i)];
        if (r.rewardType != RewardType::WeaponSkin || r.itemId == 1) continue;
        // Only days before i count: a skin on day 2 whose weapon comes on day 5 is reported.
        bool earlier = false;
        for (int j = 0; j < i; ++j)
            earlier = earlier || (calendar[static_cast<std::size_t>(j)].rewardType == RewardType::Weapon &&
                                  calendar[static_cast<std::size_t>(j)].itemId == r.itemId);
        if (!earlier)
            out.push_back({files.calendar, files.calendarObject, "rewards[" + Str(i) + "].itemId",
                           "day " + Str(i + 1) + " gives a skin of weapon " + Str(r.itemId) +
                               ", which is neither weapon 1 nor given on an earlier day"});
    }
    return out;
}

namespace {

// The calendars in a content file: each component of type "DailyRewards" with its object's name.
void FindCalendars(const nlohmann::json& j, std::vector<std::pair<std::string, std::vector<Reward>>>& out) {
    if (j.is_array()) {
        for (const auto& e : j) FindCalendars(e, out);
        return;
    }
    if (!j.is_object()) return;
    if (auto comps = j.find("components"); comps != j.end() && comps->is_array())
        for (const auto& c : *comps) {
            // The object test must come first, because value() throws on any other kind of JSON.
            if (!c.is_object() || c.value("type", "") != "DailyRewards") continue;
            std::vector<Reward> rewards;
            if (auto list = c.find("rewards"); list != c.end() && list->is_array())
                for (const auto& e : *list) {
                    if (!e.is_object()) continue;
                    // A missing key falls back to 0 or an empty text, so a partial entry still
                    // holds its place and the later days keep their numbers.
                    Reward r;
                    r.unit = e.value("unit", "");
                    // The number is cast unchecked; an unknown one simply matches no catalogue
                    // item in the comparison.
                    r.rewardType = static_cast<RewardType>(e.value("rewardType", 0));
                    r.reward = e.value("reward", 0);
                    r.itemId = e.value("itemId", 0);
                    r.weaponIndex = e.value("weaponIndex", 0);
                    rewards.push_back(std::move(r));
                }
            // A component without a rewards list is still kept as an empty calendar, so each item
            // priced Daily is reported against it.
            out.emplace_back(j.value("name", ""), std::move(rewards));
        }
    // Goes down into every other value to reach nested objects; the components were handled above
    // and are not searched for further calendars.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "components") FindCalendars(it.value(), out);
}

}  // namespace

void AddCalendarContentCheck() {
    AddContentCheck("gift calendar", [](const std::vector<std::string>& paths) {
        std::vector<std::pair<std::string, std::shared_ptr<DatabaseConfig>>> catalogues;
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<Reward>>>>> calendars;
        for (const std::string& path : paths) {
            std::shared_ptr<const nlohmann::json> json = ContentJsonForCheck(path);
            if (!json) continue;
            // The root's type marks a catalogue. Such a file is never searched for calendars, even
            // when its loading fails.
            if (json->is_object() && json->value("type", "") == "DatabaseConfig") {
                try {
                    if (auto config = engine::Assets::LoadConfig<DatabaseConfig>(path)) catalogues.emplace_back(path + ".json", config);
                } catch (const std::exception&) {
                }
                continue;
            }
            std::vector<std::pair<std::string, std::vector<Reward>>> found;
            FindCalendars(*json, found);
            if (!found.empty()) calendars.emplace_back(path + ".json", std::move(found));
        }
        std::vector<ContentProblem> out;
        // Each calendar is held against each catalogue: 2 catalogues and 3 calendars make 6
        // comparisons, so one calendar mistake can be reported twice, once for each catalogue.
        for (const auto& [catalogueFile, config] : catalogues)
            for (const auto& [calendarFile, list] : calendars)
                for (const auto& [object, rewards] : list)
                    for (ContentProblem& p : CheckCalendarAgainstCatalogue(rewards, config->database, {calendarFile, object, catalogueFile}))
                        out.push_back(std::move(p));
        return out;
    });
}

}  // namespace game
