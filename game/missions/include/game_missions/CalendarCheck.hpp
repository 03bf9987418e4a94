#pragma once
// The gift calendar against the catalogue: an item priced "Daily" is given by
// the calendar on the day its price names, and a skin the calendar gives is for
// weapon 1 (always owned) or for a weapon an earlier day gives.
#include <string>
#include <vector>

#include "game_economy/Database.hpp"
#include "game_levels/ContentValidator.hpp"
#include "game_missions/DailyRewards.hpp"

namespace game {

struct CalendarFiles {
    std::string calendar;        // e.g. "Scenes/Parts/Progression.json"
    std::string calendarObject;  // the object holding the calendar
    std::string catalogue;       // e.g. "Configs/DatabaseConfig.json"
};

std::vector<ContentProblem> CheckCalendarAgainstCatalogue(const std::vector<Reward>& calendar, const Database& catalogue,
                                                          const CalendarFiles& files);

// Registers the check above with the content validator: every calendar in the
// content against every catalogue.
void AddCalendarContentCheck();

}  // namespace game
