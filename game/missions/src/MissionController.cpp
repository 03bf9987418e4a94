/*
 * Holds the lock state of the missions, merges it with the configured list at start and keeps it
 * as JSON in Prefs. InitMissions reads and repairs the stored text, or builds a fresh state, and
 * then opens whatever has fallen due. Locking and unlocking change the entry in
 * missionSerializeList and end in SaveMissionData, which stores the whole state first and raises
 * OnMissionChangeEvent after it. Listeners get pointers to the controller's own lists, not copies.
 */
#include "game_missions/MissionController.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine_core/GameObject.hpp"
#include "engine_data/JsonReader.hpp"
#include "engine_platform/Clock.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_missions/DateText.hpp"

namespace game {

using Clock = engine::Clock;
using OrderedJson = nlohmann::ordered_json;

// A surplus controller destroyed by Init also comes through here, so the reference is cleared only
// by the instance that holds it.
void MissionController::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

void MissionController::Init() {
    MissionController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<MissionController>(this);
    InitMissions();
}

std::string MissionController::ToJson(const MissionSerializeList& state) {
    // The ordered variant writes keys in the order they are set below, where plain nlohmann::json
    // would sort them.
    OrderedJson list = OrderedJson::array();
    for (const Mission& m : state.missions) {
        OrderedJson j;
        j["id"] = m.id;
        j["levelId"] = m.levelId;
        j["missionSprite"] = nullptr;  // pictures are found by name, never read back
        j["missionSpriteName"] = m.missionSpriteName;
        j["missionName"] = m.missionName;
        j["missionPrice"] = m.missionPrice;
        j["isActive"] = m.isActive;
        // The number is part of the stored format: FromJson takes 1 for Desert and any other value
        // for City.
        j["missionLevelType"] = static_cast<int>(m.missionLevelType);
        j["UnlockDateTime"] = m.UnlockDateTime;
        list.push_back(std::move(j));
    }
    OrderedJson root;
    root["missions"] = std::move(list);
    return root.dump();
}

// One entry that is no object or lacks an integer id rejects the whole text, and InitMissions then
// backs it up and starts afresh. Other fields that are absent or of the wrong type fall back to 0,
// empty text or false.
std::optional<MissionSerializeList> MissionController::FromJson(const std::string& text) {
    auto root = engine::ReadJson(text);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto it = root.find("missions");
    if (it == root.end() || !it->is_array()) return std::nullopt;
    MissionSerializeList out;
    for (const auto& j : *it) {
        if (!j.is_object()) return std::nullopt;
        auto id = j.find("id");
        if (id == j.end() || !id->is_number_integer()) return std::nullopt;
        Mission m;
        m.id = id->get<int>();
        auto num = [&](const char* key, int fallback) {
            auto f = j.find(key);
            return f != j.end() && f->is_number_integer() ? f->get<int>() : fallback;
        };
        auto text = [&](const char* key) {
            auto f = j.find(key);
            return f != j.end() && f->is_string() ? f->get<std::string>() : std::string();
        };
        m.levelId = num("levelId", 0);
        m.missionSpriteName = text("missionSpriteName");
        m.missionName = text("missionName");
        m.missionPrice = num("missionPrice", 0);
        auto active = j.find("isActive");
        m.isActive = active != j.end() && active->is_boolean() && active->get<bool>();
        m.missionLevelType = num("missionLevelType", 0) == 1 ? MissionLevelType::Desert : MissionLevelType::City;
        m.UnlockDateTime = text("UnlockDateTime");
        out.missions.push_back(std::move(m));
    }
    return out;
}

// Text that can't be read counts as the current time, so callers get a usable time in any case.
std::chrono::system_clock::time_point MissionController::UnlockTime(const Mission& mission) {
    const auto now = Clock::Now();
    if (auto t = DateText::ReadStored(mission.UnlockDateTime, now, now + LockTime)) return t->time;
    return now;
}

const Mission* MissionController::FindConfigured(int id) const {
    for (const Mission& m : missionList.missions)
        if (m.id == id) return &m;
    return nullptr;
}

// The pointer leads into the vector and holds only until missions are added or the list is
// replaced.
Mission* MissionController::FindStored(int id) {
    for (Mission& m : missionSerializeList.missions)
        if (m.id == id) return &m;
    return nullptr;
}

void MissionController::Backup(const std::string& text, const std::string& why) {
    engine::Prefs::SetString(MissionBackupKey, text);
    GameLogger::LogWarning("Mission : " + why + "; the stored text is kept under " + MissionBackupKey);
}

void MissionController::InitMissions() {
    // One reading of the clock serves the whole pass, so all limits and steps below are measured
    // from the same moment.
    const auto now = Clock::Now();
    EventController* hub = EventController::Instance();
    if (engine::Prefs::HasKey(MissionKey)) {
        const std::string text = engine::Prefs::GetString(MissionKey);
        if (auto parsed = FromJson(text)) {
            bool changed = false;
            // Entries are moved into a new list, so parsed->missions keeps its size and can be
            // compared with kept further down.
            MissionSerializeList kept;
            for (Mission& m : parsed->missions) {
                // A mission no longer configured, or listed twice, can't be shown.
                bool twin = FindConfigured(m.id) != nullptr;
                bool dup = std::any_of(kept.missions.begin(), kept.missions.end(), [&](const Mission& k) { return k.id == m.id; });
                if (!twin || dup) {
                    GameLogger::LogWarning("Mission : stored mission " + std::to_string(m.id) +
                                           (twin ? " is listed twice" : " has no configured twin") + "; skipped");
                    changed = true;
                    continue;
                }
                // ReadStored gets the longest possible lock as its limit, which rules out day and
                // month readings that no lock could have produced.
                auto read = DateText::ReadStored(m.UnlockDateTime, now, now + LockTime);
                if (!read) {
                    // Neither round-trip nor a local format that fits: due now.
                    GameLogger::LogWarning("Mission : unlock time \"" + m.UnlockDateTime + "\" of mission " +
                                           std::to_string(m.id) + " can't be read; unlocked");
                    m.UnlockDateTime = DateText::FormatRoundTrip(now);
                    m.isActive = true;
                    changed = true;
                } else if (read->time > now + LockTime) {
                    // Only a clock set back puts the unlock further ahead than a lock lasts.
                    m.UnlockDateTime = DateText::FormatRoundTrip(now + LockTime);
                    changed = true;
                } else if (read->legacy) {
                    // Rewriting in round-trip form settles the day and month order for good;
                    // otherwise each later start would have to choose again by its own clock.
                    m.UnlockDateTime = DateText::FormatRoundTrip(read->time);
                    changed = true;
                }
                kept.missions.push_back(std::move(m));
            }
            // Must come before the save below, which overwrites the text under MissionKey.
            if (kept.missions.size() != parsed->missions.size()) Backup(text, "stored missions skipped");
            // Missions added to the configuration since: locked, one step apart.
            int step = static_cast<int>(kept.missions.size());
            for (const Mission& c : missionList.missions) {
                if (std::any_of(kept.missions.begin(), kept.missions.end(), [&](const Mission& k) { return k.id == c.id; }))
                    continue;
                Mission m = c;
                m.isActive = false;
                m.UnlockDateTime = DateText::FormatRoundTrip(now + FirstUnlockStep * step++);
                kept.missions.push_back(std::move(m));
                changed = true;
            }
            missionSerializeList = std::move(kept);
            // Listeners hear of the state once either way, as SaveMissionData raises the event
            // itself.
            if (changed)
                SaveMissionData();
            else if (hub)
                hub->OnMissionChangeEvent.Raise(&missionList, &missionSerializeList);
            UnlockDueMissions();
            return;
        }
        Backup(text, "stored missions can't be read; starting afresh");
    }
    // First start: the first mission open, each further one ten minutes later.
    missionSerializeList = MissionSerializeList{};
    for (std::size_t i = 0; i < missionList.missions.size(); ++i) {
        Mission m = missionList.missions[i];
        // The first mission starts active with its unlock time at now, so it never passes through
        // a countdown.
        m.isActive = i == 0;
        m.UnlockDateTime = DateText::FormatRoundTrip(now + FirstUnlockStep * static_cast<int>(i));
        missionSerializeList.missions.push_back(std::move(m));
    }
    SaveMissionData();
    UnlockDueMissions();
}

void MissionController::UnlockDueMissions() {
    // What the contract cards' countdowns do when they are first shown, done here so a start
    // whose contracts screen is not built yet unlocks and stores the same: each due one in turn.
    for (std::size_t i = 0; i < missionSerializeList.missions.size(); ++i) {
        const Mission& m = missionSerializeList.missions[i];
        if (!m.isActive && UnlockTime(m) < Clock::Now()) {
            // A copy is handed over so the argument doesn't alias the entry being changed.
            Mission stored = m;
            UnlockMission(stored);
        }
    }
}

void MissionController::SaveMissionData() {
    // Stored before the event is raised, so a listener that reads the key finds the new state.
    engine::Prefs::SetString(MissionKey, ToJson(missionSerializeList));
    if (EventController* hub = EventController::Instance()) hub->OnMissionChangeEvent.Raise(&missionList, &missionSerializeList);
}

// Only the flag changes; the old unlock time stays in the entry. An unknown id changes nothing but
// still saves and raises the event.
void MissionController::UnlockMission(const Mission& mission) {
    const int id = mission.id;  // the argument may be an entry of the state itself
    if (Mission* m = FindStored(id)) m->isActive = true;
    SaveMissionData();
}

// The lock runs from the moment of the call, whatever unlock time the entry held before.
void MissionController::LockMission(const Mission& mission) {
    const int id = mission.id;
    if (Mission* m = FindStored(id)) {
        m->UnlockDateTime = DateText::FormatRoundTrip(Clock::Now() + LockTime);
        m->isActive = false;
    }
    GameLogger::LogMessage("LockMission");
    SaveMissionData();
}

void MissionController::CheckMissions() {
    const auto now = Clock::Now();
    // The due ids are gathered first and each entry is looked up again, since listeners run during
    // every unlock and references from the first loop might not outlast them.
    std::vector<int> due;
    for (const Mission& m : missionSerializeList.missions)
        if (!m.isActive && UnlockTime(m) < now) due.push_back(m.id);
    for (int id : due)
        if (Mission* m = FindStored(id)) UnlockMission(*m);
    // Runs even when nothing was due, so a call ends in at least one save and one event.
    SaveMissionData();
}

}  // namespace game
