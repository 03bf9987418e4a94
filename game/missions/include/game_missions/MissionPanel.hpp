#pragma once
// The contracts screen: one card per stored mission, with its picture, name,
// price and, while locked, a lens and a live countdown.
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_missions/MissionController.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

class MissionItemContainer : public engine::Component {
public:
    engine::Ref<engine::UiImage> missionImage;
    engine::Ref<engine::UiText> missionNameTextMesh;
    engine::Ref<engine::UiText> missionPriceTextMesh;
    engine::Ref<engine::GameObject> unlockLens;
    engine::Ref<engine::GameObject> timer;
    engine::Ref<engine::UiText> expireTimeTextMesh;
    engine::Ref<engine::UiButton> button;
    // The kind's badge ("CITY" / "DESERT"); optional.
    engine::Ref<engine::UiText> missionTypeTextMesh;

    // Shows a stored mission with the data of its configured twin.
    void Init(const Mission& missionSerialize, const Mission& mission);
    void Update() override;

    const Mission& StoredMission() const { return _mission; }
    bool IsActive() const { return _mission.isActive; }
    const char* TypeName() const override { return "MissionItemContainer"; }

private:
    Mission _mission;
    Mission _configured;
};

class MissionPanel : public BasePanel {
public:
    engine::Ref<engine::UiRect> missionsHolder;
    // A hidden card in the scene, copied for each mission.
    engine::Ref<engine::GameObject> missionItemTemplate;
    engine::Ref<engine::UiButton> buttonBack;
    engine::Vec2 cardSize{900, 300};
    float cardGap = 36;

    void Init() override;
    void UpdatePanel(MissionList* missionList, MissionSerializeList* missionSerializeList);
    void LateUpdate() override;

    const std::vector<engine::Ref<MissionItemContainer>>& Cards() const { return _missionItemContainers; }
    const char* TypeName() const override { return "MissionPanel"; }

private:
    void Layout();
    std::vector<engine::Ref<MissionItemContainer>> _missionItemContainers;
    bool _subscribed = false;
    engine::Vec2 _laidOut{-1, -1};
};

}  // namespace game
