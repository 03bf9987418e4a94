#pragma once
// Missions (contracts): special levels that lock for a while after each play.
// The state lives under the stored key "Mission" and survives restarts.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_flow/BaseController.hpp"

namespace game {

enum class MissionLevelType { City = 0, Desert = 1 };

class Mission {
public:
    int id = 0;
    int levelId = 0;
    engine::Sprite missionSprite;  // not used: pictures are found by name
    std::string missionSpriteName;
    std::string missionName;
    int missionPrice = 0;
    bool isActive = false;
    MissionLevelType missionLevelType = MissionLevelType::City;
    std::string UnlockDateTime;  // ISO 8601 round-trip text of the local unlock time
};

class MissionList {
public:
    std::vector<Mission> missions;
};

class MissionSerializeList {
public:
    std::vector<Mission> missions;
};

class MissionController : public BaseController {
public:
    static MissionController* Instance() { return _instance.Get(); }
    static constexpr const char* MissionKey = "Mission";
    // Stored text that could not be used (unreadable, or missions without a configured twin).
    static constexpr const char* MissionBackupKey = "MissionBackup";
    // How long a played mission stays locked, and the gap between first unlocks.
    static constexpr std::chrono::hours LockTime{4};
    static constexpr std::chrono::minutes FirstUnlockStep{10};

    MissionList missionList;
    MissionSerializeList missionSerializeList;
    std::string missionMockData;  // referenced by the scene, not read

    void OnDestroy() override;
    void Init() override;
    void StartGame() override {}

    void InitMissions();
    void SaveMissionData();
    void UnlockMission(const Mission& mission);
    void LockMission(const Mission& mission);
    void CheckMissions();
    // Unlocks, in order, each locked mission whose time has come (one save each).
    void UnlockDueMissions();

    // The configured mission of an id, or none.
    const Mission* FindConfigured(int id) const;
    Mission* FindStored(int id);

    // The JSON text of a state, keys in the stored order.
    static std::string ToJson(const MissionSerializeList& state);
    // Nothing when the text is not a state.
    static std::optional<MissionSerializeList> FromJson(const std::string& text);
    // The stored unlock time; a text that can't be read counts as due (now).
    static std::chrono::system_clock::time_point UnlockTime(const Mission& mission);

    const char* TypeName() const override { return "MissionController"; }

private:
    void Backup(const std::string& text, const std::string& why);
    static inline engine::Ref<MissionController> _instance;
};

}  // namespace game
