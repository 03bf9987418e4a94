/*
 * Drives the in-level HUD: ammo count, reload gauge, run hint, chapter introduction and boss
 * picture. StartGame subscribes the panel to the event hub, and from then on the hub's events call
 * the handlers that update the widgets. Level numbers count from 1 and choose the chapter text,
 * while level indexes count from 0 and choose the boss picture. The boss intro is a chain of
 * tweens whose last step clones the picture onto the scope canvas. Widget references are checked
 * before use, so a panel may lack some of them.
 */
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_player/Character.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"

namespace game {

namespace {
// Falls back to level 1 when there is no level controller.
int CurrentLevelNumber() {
    BaseLevelController* lc = BaseLevelController::Instance();
    return lc ? lc->CurrentLevel() : 1;
}

// The built level's index; the level number counted from 0 when no level is built.
int CurrentLevelIndex() {
    // The built level is asked first because its own index may differ from the running level
    // number.
    if (Character* c = engine::World::Current().FindObjectOfType<Character>(true))
        if (LevelProperty* level = c->Level()) return level->levelIndex;
    return CurrentLevelNumber() - 1;
}
}  // namespace

// Gives the tutorial key for a level that opens a chapter, or an empty string for others. Level 6
// gives (6 - 1) / 5 = 1, "America"; level 56 gives 11, "City4". The check before the lookup keeps
// the index within the twelve keys, so its range and the table must change together.
std::string GamePanel::ChapterKey(int level) {
    static const char* keys[] = {"Italy",    "America",  "Tropic", "Siberia", "Italy2", "America2",
                                 "Tropic2",  "Siberia2", "City1",  "City2",   "City3",  "City4"};
    if (!OpensChapterIntroduction(level)) return "";
    return keys[(level - 1) / 5];
}

// True for 1, 6, 11 and so on up to 56; from 61 on no level opens a chapter.
bool GamePanel::OpensChapterIntroduction(int level) { return level >= 1 && level <= 60 && level % 5 == 1; }

// Five levels in a row share a picture, and the cycle restarts after 60: index 7 gives 1, index 64
// gives 0.
int GamePanel::BossSpriteIndex(int levelIndex) {
    int m = levelIndex % 60;
    // The remainder of a negative number is negative in C++, so -1 is shifted to 59 and gives 11.
    if (m < 0) m += 60;
    return m / 5;
}

// Hides the boss picture and the run hint until their events show them.
void GamePanel::Init() {
    BasePanel::Init();
    if (engine::UiImage* boss = bossImage.Get()) boss->gameObject()->SetActive(false);
    if (engine::UiText* hint = tapToRunText.Get()) hint->gameObject()->SetActive(false);
}

void GamePanel::StartGame() {
    // Registers again at a continue, as the level's start did.
    if (EventController* hub = EventController::Instance()) {
        hub->OnBulletCountEvent.Add(this, [this](int left, int total) { ChangeBulletCount(left, total); });
        hub->OnReloadTimerEvent.Add(this, [this](float v) { ChangeReloadTimer(v); });
        hub->OnBossLevelEvent.Add(this, [this] { OnBossLevel(); });
        hub->OnShowTapToRun.Add(this, [this](bool show) { OnShowTapToRun(show); });
    }
    // The flag stops a continue on the same panel from opening the introduction twice.
    if (OpensChapterIntroduction(CurrentLevelNumber()) && !_initTutorialIsShow) InitTutorial();
}

void GamePanel::InitTutorial() {
    std::string key = ChapterKey(CurrentLevelNumber());
    if (key.empty()) return;
    TutorialController* tutorials = TutorialController::Instance();
    const TutorialData* record = tutorials ? tutorials->GetTutorialData(key) : nullptr;
    if (!record) return;
    // Set only once a record is found, so a failed lookup leaves a later StartGame free to try
    // again.
    _initTutorialIsShow = true;
    TutorialData copy = *record;
    if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenTutorial(copy);
}

// Refreshes both counters on each call, then starts the red flash the first time two or fewer
// bullets are left. _isAlert keeps later calls from stacking more endless tweens on the same
// icons.
void GamePanel::ChangeBulletCount(int left, int total) {
    std::string text = std::to_string(left) + " / " + std::to_string(total);
    if (engine::UiText* t = bulletCountText.Get()) t->SetText(text);
    if (engine::UiText* t = bulletCountTextInGame.Get()) t->SetText(text);
    if (left > 2 || _isAlert) return;
    _isAlert = true;
    auto flash = [](engine::UiImage* icon) {
        // A missing icon yields -1 in place of a tween id.
        if (!icon) return -1;
        // The tween loops without end, so it holds a Ref and looks the icon up on each step rather
        // than keeping a raw pointer.
        engine::Ref<engine::UiImage> ref(icon);
        return engine::Tween::Value(engine::Color::White, engine::Color::Red, 0.25f,
                                    [ref](engine::Color c) {
                                        if (engine::UiImage* img = ref.Get()) {
                                            // Keeps the icon opaque whatever alpha the blended
                                            // colour carries.
                                            c.a = 1;
                                            img->color = c;
                                        }
                                    })
            .SetLoops(-1, engine::LoopType::PingPong)
            .SetTarget(icon)
            .Id();
    };
    _tweenId = flash(bulletHolderImage.Get());
    _tweenIdInGame = flash(bulletHolderImageInGame.Get());
}

void GamePanel::ChangeReloadTimer(float value) {
    if (engine::UiImage* gauge = reloadTimerImage.Get()) gauge->fillAmount = value;
}

void GamePanel::OnShowTapToRun(bool show) {
    engine::UiText* hint = tapToRunText.Get();
    if (!hint) return;
    if (show) {
        hint->gameObject()->SetActive(true);
        // Cancels the earlier pulse first, since a repeated show would otherwise leave two tweens
        // scaling the same text and lose the first one's id.
        engine::Tween::Cancel(_tapToRunTextTweenId);
        _tapToRunTextTweenId = engine::Tween::Scale(hint->transform(), engine::Vec3(1.05f), 0.25f)
                                   .SetLoops(-1, engine::LoopType::PingPong)
                                   .Id();
    } else {
        hint->gameObject()->SetActive(false);
        engine::Tween::Cancel(_tapToRunTextTweenId);
        // The pulse can be stopped anywhere between 1 and 1.05, so the scale is put back for the
        // next show.
        hint->transform()->SetLocalScale(engine::Vec3(1));
    }
}

// Picks the picture, then plays the intro: a 0.5 s wait, a 0.5 s spring up to double size at the
// centre, a pause, and a slide to the corner while shrinking to normal size. Does nothing without
// a boss image.
void GamePanel::OnBossLevel() {
    engine::UiImage* boss = bossImage.Get();
    if (!boss) return;
    ++_bossRuns;
    if (!bossSprites.empty()) {
        int index = BossSpriteIndex(CurrentLevelIndex());
        // The modulo keeps the index valid when fewer than twelve sprites are set: with 5 sprites,
        // index 11 uses entry 1.
        const std::string& path = bossSprites[static_cast<std::size_t>(index) % bossSprites.size()];
        if (auto picture = engine::Assets::LoadImage(path)) {
            // Starts from a blank sprite so the old one's other fields don't carry over; if
            // loading fails, the old picture stays.
            boss->sprite = engine::Sprite{};
            boss->sprite.image = picture;
            boss->sprite.name = path;
        }
    }
    boss->gameObject()->SetActive(true);
    engine::UiRect* rect = boss->GetComponent<engine::UiRect>();
    if (rect) {
        // Recentres the picture, because an earlier run leaves it anchored in the corner.
        rect->pivot = rect->anchorMin = rect->anchorMax = engine::Vec2(0.5f);
        rect->anchoredPosition = engine::Vec2(0);
    }
    engine::Transform* t = boss->transform();
    // Zero scale keeps the picture unseen during the delay before it springs up.
    t->SetLocalScale(engine::Vec3(0));
    engine::Ref<engine::UiRect> rectRef(rect);
    engine::Ref<GamePanel> self(this);
    engine::Tween::Scale(t, engine::Vec3(2), 0.5f)
        .SetEase(engine::Ease::Spring)
        .SetDelay(0.5f)
        .OnComplete([self, rectRef, t] {
            engine::UiRect* r = rectRef.Get();
            // The panel or the picture may be destroyed while the tween runs, so both are checked
            // before the second stage starts.
            if (!r || !self) return;
            engine::UiTween::Move(r, engine::Vec2(150, -25), 0.15f).SetDelay(0.6f);
            // Slides from the centre to the top-left corner.
            engine::Tween::Value(engine::Vec2(0.5f), engine::Vec2(0, 1), 0.25f,
                                 [rectRef](engine::Vec2 v) {
                                     if (engine::UiRect* rr = rectRef.Get()) rr->pivot = rr->anchorMin = rr->anchorMax = v;
                                 })
                .SetDelay(0.6f)
                .SetTarget(r)
                .OnComplete([self] {
                    if (GamePanel* p = self.Get()) p->PlaceBossCopy();
                });
            // Ends 0.65 s into this stage and the move at 0.75 s; the anchor slide ends last, at
            // 0.85 s, which is why PlaceBossCopy hangs on the slide.
            engine::Tween::Scale(t, engine::Vec3(1), 0.15f).SetDelay(0.5f);
        });
}

// Clones the settled picture under the scope canvas. Must run after the slide, as it copies the
// corner placement from the source rect.
void GamePanel::PlaceBossCopy() {
    engine::UiImage* boss = bossImage.Get();
    engine::GameObject* scope = scopeCanvas.Get();
    // A direct reference takes priority; the name search is the fallback and takes the first
    // canvas that matches.
    if (!scope && !scopeCanvasName.empty()) {
        for (engine::Canvas* c : engine::World::Current().FindObjectsOfType<engine::Canvas>(true))
            if (c->gameObject()->Name() == scopeCanvasName) {
                scope = c->gameObject();
                break;
            }
    }
    if (!boss || !scope) return;
    engine::GameObject* copy = engine::SceneLoader::Clone(boss->gameObject(), scope->transform());
    if (!copy) return;
    copy->transform()->SetLocalScale(engine::Vec3(1));
    if (engine::UiRect* src = boss->GetComponent<engine::UiRect>())
        if (engine::UiRect* dst = copy->GetComponent<engine::UiRect>()) {
            dst->pivot = src->pivot;
            dst->anchorMin = src->anchorMin;
            dst->anchorMax = src->anchorMax;
            dst->anchoredPosition = src->anchoredPosition;
        }
    _scopeCopy = engine::Ref<engine::GameObject>(copy);
}

void GamePanel::OnDestroy() { engine::Tween::Cancel(_tweenId); }

}  // namespace game
