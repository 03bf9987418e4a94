#pragma once
// Tells the player about their save: a damaged save set aside, another copy of
// the game on the same data folder (both for a while after start), a run that
// can't save at all, and writes that failed and are being retried (for as long
// as they last). Kept across scene loads; also retries the unsaved writes.
#include <string>

#include "engine_core/World.hpp"

namespace longshot {

class NoticeViewSystem : public engine::System {
public:
    static constexpr float kNoticeSeconds = 12.0f;

    // `notice` shows for kNoticeSeconds of real time, `warning` for the whole run.
    NoticeViewSystem(std::string notice, std::string warning) : _notice(std::move(notice)), _warning(std::move(warning)) {}
    int Order() const override { return 51; }
    void BeforeUpdate() override;
    // The text shown now ("" when hidden), for tests and the headless log.
    const std::string& Text() const { return _text; }

private:
    void Show(const std::string& text);

    std::string _notice, _warning;
    float _elapsed = 0, _sinceCheck = 1;
    bool _unsaved = false;
    engine::Ref<engine::GameObject> _panel;
    std::string _text;
};

}  // namespace longshot
