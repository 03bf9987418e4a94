/*
 * Registers the Animator component for loading and saving, with its speed as a plain field and its
 * controller stored as a content path through custom functions.
 */
#include "engine_anim/Animator.hpp"
#include "engine_data/Register.hpp"

namespace engine {

void RegisterAnimTypes() {
    TypeRegistry::Get()
        .Component<Animator>("Animator")
        .Field("speed", &Animator::speed)
        // Content path of the state machine ("Animators/Enemy").
        .Custom(
            "controller",
            [](Animator& a, const Json& j, LoadContext& ctx) {
                // Null removes the controller, the counterpart of what the save function writes
                // for an empty path.
                if (j.is_null()) {
                    a.SetController(nullptr);
                    return;
                }
                if (!j.is_string()) ctx.Fail(std::string("expected a controller path, got ") + j.type_name());
                std::string path = j.get<std::string>();
                // The path is vetted before anything is loaded from it.
                if (!Assets::IsSafePath(path)) ctx.Fail("unsafe controller path \"" + path + "\"");
                if (!a.SetControllerPath(path)) ctx.Fail("animator controller not found: " + path);
            },
            [](const Animator& a, Json& j, SaveContext&) {
                // Writes null, not an empty text, so loading takes the branch that clears the
                // controller.
                if (a.ControllerPath().empty())
                    j = nullptr;
                else
                    j = a.ControllerPath();
            });
}

}  // namespace engine
