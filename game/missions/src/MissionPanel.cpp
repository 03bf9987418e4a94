/*
 * Shows the missions as cards with a picture, price and countdown, and arranges them in one or two
 * columns. The panel listens to OnMissionChangeEvent, builds its cards from a template the first
 * time and afterwards refills the same cards. A locked card watches its own unlock time and asks
 * the controller to unlock, which comes back through the event and fills the cards anew.
 * LateUpdate checks the holder's size each frame and moves the cards only when it has changed.
 */
#include "game_missions/MissionPanel.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Clock.h"
#include "game_flow/EventController.hpp"
#include "game_flow/Utils.hpp"
#include "game_missions/ArtLookup.hpp"
#include "game_services/Audio.hpp"
#include "game_ui/UIController.hpp"

namespace game {

// Lock state and unlock time come from the stored mission, while name, price, type and picture
// come from the configured one.
void MissionItemContainer::Init(const Mission& missionSerialize, const Mission& mission) {
    _mission = missionSerialize;
    _configured = mission;
    engine::UiButton* b = button.Get();
    // Init runs again on the same card at each mission change; without this the click handlers
    // would pile up, and a card that was locked again would still start its level.
    if (b) b->onClick.Clear();
    if (engine::UiImage* image = missionImage.Get())
        if (auto sprite = ArtLookup::Sprite(mission.missionSpriteName)) image->SetSprite(*sprite);
    if (engine::UiText* t = missionNameTextMesh.Get()) t->SetText(mission.missionName);
    if (engine::UiText* t = missionPriceTextMesh.Get()) t->SetText("$" + std::to_string(mission.missionPrice));
    if (engine::UiText* t = missionTypeTextMesh.Get())
        t->SetText(mission.missionLevelType == MissionLevelType::Desert ? "DESERT" : "CITY");
    if (_mission.isActive) {
        if (engine::GameObject* g = unlockLens.Get()) g->SetActive(false);
        if (engine::GameObject* g = timer.Get()) g->SetActive(false);
        if (b) {
            b->onClick.Add(this, [this] {
                HapticController::TriggerLight();
                // Listeners get a pointer to the card's own copy, which the next Init overwrites.
                if (EventController* hub = EventController::Instance()) hub->OnStartVehicleLevel.Raise(&_configured);
            });
        }
    } else {
        if (engine::GameObject* g = unlockLens.Get()) g->SetActive(true);
        if (engine::GameObject* g = timer.Get()) g->SetActive(true);
        // Stays the last step: it may unlock the mission at once, and the nested Init then sets
        // this card up as active, which later lines here would undo.
        Update();
    }
}

void MissionItemContainer::Update() {
    if (_mission.isActive) return;
    const auto now = engine::Clock::Now();
    const auto unlock = MissionController::UnlockTime(_mission);
    if (engine::UiText* t = expireTimeTextMesh.Get())
        t->SetText(Utils::StringDateDifference(now, std::max(unlock, now)));  // never a negative countdown
    if (unlock < now) {
        if (MissionController* mc = MissionController::Instance()) {
            // UnlockMission leads back into Init, which assigns _mission, so the argument must not
            // refer to that member.
            Mission stored = _mission;
            mc->UnlockMission(stored);  // re-initialises every card, this one included
        }
    }
}

void MissionPanel::Init() {
    BasePanel::Init();
    // The base part runs on every call, but listeners are added once; a second set would handle
    // each change and click twice.
    if (_subscribed) return;
    _subscribed = true;
    if (EventController* hub = EventController::Instance())
        hub->OnMissionChangeEvent.Add(this, [this](MissionList* list, MissionSerializeList* state) { UpdatePanel(list, state); });
    if (engine::UiButton* back = buttonBack.Get())
        back->onClick.Add(this, [] {
            HapticController::TriggerLight();
            if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenUIPanel("Menu");
        });
    if (engine::GameObject* proto = missionItemTemplate.Get()) proto->SetActive(false);
    // Built after the contracts were read: show them as they stand.
    if (MissionController* mc = MissionController::Instance(); mc && !mc->missionSerializeList.missions.empty())
        UpdatePanel(&mc->missionList, &mc->missionSerializeList);
}

void MissionPanel::UpdatePanel(MissionList* missionList, MissionSerializeList* missionSerializeList) {
    if (!missionList || !missionSerializeList) return;
    auto configuredOf = [&](int id) -> const Mission* {
        for (const Mission& m : missionList->missions)
            if (m.id == id) return &m;
        return nullptr;
    };
    // Cards destroyed elsewhere leave empty references. Dropping them first lets the test below
    // see that none is left and build anew.
    _missionItemContainers.erase(std::remove_if(_missionItemContainers.begin(), _missionItemContainers.end(),
                                                [](const engine::Ref<MissionItemContainer>& r) { return !r; }),
                                 _missionItemContainers.end());
    if (_missionItemContainers.empty()) {
        engine::UiRect* holder = missionsHolder.Get();
        engine::GameObject* proto = missionItemTemplate.Get();
        if (!holder || !proto) return;
        for (engine::Transform* child : holder->transform()->Children())
            if (child->gameObject() != proto) engine::Destroy(child->gameObject());
        for (const Mission& stored : missionSerializeList->missions) {
            const Mission* configured = configuredOf(stored.id);
            if (!configured) continue;  // the controller drops such missions; never show a card without data
            engine::GameObject* card = engine::SceneLoader::Clone(proto, holder->transform());
            if (!card) continue;
            card->SetName("Mission" + std::to_string(stored.id));
            // Init switched the template off, so its clone has to be switched on.
            card->SetActive(true);
            auto* container = card->GetComponent<MissionItemContainer>();
            if (!container) continue;
            container->Init(stored, *configured);
            _missionItemContainers.emplace_back(container);
        }
        // No holder has a negative size, so this forces Layout to place the new cards even if the
        // size is the same as before.
        _laidOut = {-1, -1};
        Layout();
        return;
    }
    // Cards and stored missions are paired by position, so the stored order has to stay as it was
    // when the cards were built.
    const std::size_t n = std::min(_missionItemContainers.size(), missionSerializeList->missions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Mission& stored = missionSerializeList->missions[i];
        if (const Mission* configured = configuredOf(stored.id)) _missionItemContainers[i]->Init(stored, *configured);
    }
}

void MissionPanel::LateUpdate() { Layout(); }

// One column when the screen is tall, two when it is wide; centred in the holder.
void MissionPanel::Layout() {
    engine::UiRect* holder = missionsHolder.Get();
    if (!holder || _missionItemContainers.empty()) return;
    engine::Rect r = holder->LocalRect();
    engine::Vec2 size{r.width, r.height};
    if (size == _laidOut) return;
    _laidOut = size;
    const int count = static_cast<int>(_missionItemContainers.size());
    // Two columns need room for two full cards and the gap: with cards 300 wide and a gap of 20,
    // that is 620.
    const int columns = size.x >= 2 * cardSize.x + cardGap ? 2 : 1;
    // Rounds up, so five cards in two columns take (5 + 1) / 2 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    float scale = 1;
    float needH = rows * cardSize.y + (rows - 1) * cardGap;
    // Three rows of 200 with two gaps of 20 need 640; a holder 500 high gives a scale of about
    // 0.78. Cards are never enlarged.
    if (needH > size.y && needH > 0) scale = size.y / needH;
    const float w = cardSize.x * scale, h = cardSize.y * scale, gap = cardGap * scale;
    const float totalW = columns * w + (columns - 1) * gap, totalH = rows * h + (rows - 1) * gap;
    for (int i = 0; i < count; ++i) {
        MissionItemContainer* c = _missionItemContainers[static_cast<std::size_t>(i)].Get();
        if (!c) continue;
        auto* rect = c->GetComponent<engine::UiRect>();
        if (!rect) continue;
        int row = i / columns, col = i % columns;
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->pivot = {0.5f, 0.5f};
        // The rect keeps its full size and the local scale shrinks it along with its contents,
        // which is why the positions use the scaled w, h and gap.
        rect->sizeDelta = cardSize;
        c->transform()->SetLocalScale({scale, scale, 1});
        // Offsets are from the holder's centre, y upwards: two columns 234.375 wide with a gap of
        // 15.625 sit at x = -125 and 125.
        rect->anchoredPosition = {-totalW / 2 + w / 2 + col * (w + gap), totalH / 2 - h / 2 - row * (h + gap)};
    }
}

}  // namespace game
