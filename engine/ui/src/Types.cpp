/*
 * Turns JSON into sprites and sprite atlases and back, and tells the type registry which JSON keys
 * belong to which UI component. Sprite fields and atlas entries both go through LoadSprite, which
 * can call SpriteAtlas::Load for an "atlas#name" text, so loading one atlas may load another. Two
 * function-local maps hold the shared state: run-time images by id, filled on saving and read on
 * loading, and plain-list atlases by path. Bad content is reported through LoadContext::Fail, and
 * the code after such a call relies on it not returning. RegisterUiTypes has to run before content
 * naming these types can be loaded through the registry.
 */
#include <unordered_map>

#include "engine_data/Register.hpp"
#include "engine_ui/Ui.hpp"

namespace engine {

namespace {

// Reads four numbers as x, y, width, height, so [8, 16, 32, 32] is a 32 by 32 area at (8, 16).
// Zero sizes pass; SaveSprite treats a rectangle with a zero side as none and leaves it out.
Rect LoadRect(const Json& j, LoadContext& ctx) {
    Vec4 v;
    Codec<Vec4>::Load(v, j, ctx);
    if (v.z < 0 || v.w < 0) ctx.Fail("rectangle size must not be negative");
    return Rect{v.x, v.y, v.z, v.w};
}

std::shared_ptr<const Image> LoadPicture(const std::string& path, LoadContext& ctx) {
    if (!Assets::IsSafePath(path)) ctx.Fail("picture path is not a content path: \"" + path + "\"");
    auto img = Assets::LoadImage(path);
    if (!img) ctx.Fail("picture not found: \"" + path + "\"");
    return img;
}

// Pictures made at run time have no content path; copies of objects (which go
// through JSON) find them again by image id while they live.
std::unordered_map<std::uint64_t, std::weak_ptr<const Image>>& RuntimeImages() {
    // The weak pointers keep this map from prolonging an image's life. An id whose image has died
    // still has an entry, so a lookup must also lock it, as LoadSprite does.
    static std::unordered_map<std::uint64_t, std::weak_ptr<const Image>> images;
    return images;
}

// "Sprites/Icon" (a picture), "Sprites/StoreAtlas#M24" (a named picture of an
// atlas), {"path": "...", "rect": [x, y, w, h]}, {"imageId": n, ...} (run-time
// pictures, for copies) or null.
void LoadSprite(Sprite& s, const Json& j, LoadContext& ctx) {
    // Null is a valid "no picture" and clears the sprite. Callers that need a picture, such as
    // LoadAtlasEntries, must test the result themselves.
    if (j.is_null()) {
        s = Sprite{};
        return;
    }
    if (j.is_string()) {
        std::string v = j.get<std::string>();
        // The first '#' splits the text: "Sprites/StoreAtlas#M24" gives the atlas
        // "Sprites/StoreAtlas" and the name "M24".
        auto hash = v.find('#');
        if (hash != std::string::npos) {
            std::string atlasPath = v.substr(0, hash), name = v.substr(hash + 1);
            if (!Assets::IsSafePath(atlasPath)) ctx.Fail("atlas path is not a content path: \"" + atlasPath + "\"");
            auto atlas = SpriteAtlas::Load(atlasPath);
            if (!atlas) ctx.Fail("sprite atlas not found: \"" + atlasPath + "\"");
            auto found = atlas->GetSprite(name);
            if (!found) ctx.Fail("sprite atlas \"" + atlasPath + "\" has no picture named \"" + name + "\"");
            s = *found;
            return;
        }
        // Building into a local and moving it at the end leaves the caller's sprite untouched when
        // loading fails.
        Sprite out;
        out.image = LoadPicture(v, ctx);
        // The name is the last path segment, "Icon" for "Sprites/Icon"; a path without a slash is
        // used whole.
        out.name = v.substr(v.rfind('/') == std::string::npos ? 0 : v.rfind('/') + 1);
        s = std::move(out);
        return;
    }
    if (j.is_object()) {
        Sprite out;
        std::string path;
        if (j.contains("imageId") && j["imageId"].is_number_unsigned()) {
            auto it = RuntimeImages().find(j["imageId"].get<std::uint64_t>());
            // The locked pointer is stored in out.image within the test itself, so the image
            // cannot die between the check and its use.
            if (it == RuntimeImages().end() || !(out.image = it->second.lock())) ctx.Fail("the run-time picture no longer exists");
        } else {
            if (!j.contains("path") || !j["path"].is_string()) ctx.Fail("sprite object needs a \"path\" text");
            path = j["path"].get<std::string>();
            out.image = LoadPicture(path, ctx);
        }
        // Without a "name", the object form takes the whole path, not just the file name as the
        // text form does. A run-time picture has no path here, so its name is then empty.
        // NameBeforeLoading has to follow the same rule.
        out.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : path;
        if (j.contains("rect")) out.rect = LoadRect(j["rect"], ctx);
        s = std::move(out);
        return;
    }
    ctx.Fail(std::string("expected a sprite path, got ") + j.type_name());
}

// Picks the smallest form that LoadSprite can read back: null without an image, an id for an image
// without a content path, an object when there is a rectangle, otherwise the bare path.
void SaveSprite(const Sprite& s, Json& j) {
    std::string path = s.image ? Assets::PathOf(s.image.get()) : std::string();
    if (!s.image) {
        j = nullptr;
    } else if (path.empty()) {
        // Registering the image at save time is what lets a later LoadSprite resolve the id. It
        // works only within this process and while something else still owns the image.
        RuntimeImages()[s.image->id] = s.image;
        j = Json{{"imageId", s.image->id}, {"name", s.name}};
        if (s.rect.width > 0 && s.rect.height > 0) j["rect"] = {s.rect.x, s.rect.y, s.rect.width, s.rect.height};
    } else if (s.rect.width > 0 && s.rect.height > 0) {
        j = Json{{"path", path}, {"name", s.name}, {"rect", {s.rect.x, s.rect.y, s.rect.width, s.rect.height}}};
    } else {
        j = path;
    }
}

// The name an atlas entry goes by. A picture path names its picture by its file name.
std::string EntryName(const Json& entry, const Sprite& loaded) {
    if (!entry.is_string()) return loaded.name;
    std::string v = entry.get<std::string>();
    auto slash = v.rfind('/');
    std::string name = slash == std::string::npos ? v : v.substr(slash + 1);
    // For "Sprites/StoreAtlas#M24" the slash step leaves "StoreAtlas#M24" and this step leaves
    // "M24".
    auto hash = name.find('#');
    if (hash != std::string::npos) name = name.substr(hash + 1);
    return name;
}

void LoadAtlasEntries(SpriteAtlas& atlas, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail(std::string("expected a list of picture paths, got ") + j.type_name());
    // The context's field is extended for each entry, giving for example "sprites[3]" in error
    // messages, and put back after the loop so that later errors name the right field.
    std::string field = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        Sprite s;
        LoadSprite(s, j[i], ctx);
        if (!s) ctx.Fail("empty entry");
        // The name must be taken before the sprite is moved into the atlas, because object entries
        // read it from the loaded sprite.
        std::string name = EntryName(j[i], s);
        atlas.Add(name, std::move(s));
    }
    ctx.field = field;
}

// An entry's name without loading its picture: the name a loaded entry would get (an
// object's "name", else its "path"); nothing for an entry that names no picture.
std::optional<std::string> NameBeforeLoading(const Json& entry) {
    // An empty sprite is enough here, since EntryName looks at the loaded sprite only for entries
    // that are not text.
    if (entry.is_string()) return EntryName(entry, Sprite{});
    if (!entry.is_object()) return std::nullopt;
    if (entry.contains("name") && entry["name"].is_string()) return entry["name"].get<std::string>();
    if (entry.contains("imageId")) return std::nullopt;
    if (entry.contains("path") && entry["path"].is_string()) return entry["path"].get<std::string>();
    return std::nullopt;
}

// Pairs an atlas with the JSON it was built from. The weak source does not keep the file's data
// alive, and once that data is freed it locks to null, so a new document at the same address
// cannot be mistaken for the old one.
struct AtlasEntry {
    std::weak_ptr<const Json> source;
    std::shared_ptr<SpriteAtlas> atlas;
};

// Plain-list atlases, cached against the loaded file, so clearing the asset cache reloads them too.
std::unordered_map<std::string, AtlasEntry>& ListAtlases() {
    static std::unordered_map<std::string, AtlasEntry> cache;
    return cache;
}

}  // namespace

// An atlas file is either a plain JSON list of picture entries or a
// configuration asset {"type": "SpriteAtlas", "sprites": [...]}.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const std::string& path) {
    auto json = Assets::LoadJson(path);
    if (!json) return nullptr;
    if (!json->is_array()) return Assets::LoadConfig<SpriteAtlas>(path);
    // This reference stays in use while entries load, which may add other atlases to the map;
    // unordered_map keeps references to elements valid through a rehash.
    AtlasEntry& e = ListAtlases()[path];
    if (e.atlas && e.source.lock() == json) return e.atlas;
    auto atlas = std::make_shared<SpriteAtlas>();
    LoadContext ctx;
    ctx.file = path + ".json";
    ctx.field = "sprites";
    LoadAtlasEntries(*atlas, *json, ctx);
    // Stored only after every entry has loaded, so a failed load leaves no half-filled atlas
    // behind and the next call tries again. Holders of a replaced atlas keep it through their own
    // shared pointer.
    e = AtlasEntry{json, atlas};
    return atlas;
}

// One picture of an atlas, as Load(path)->GetSprite(name) gives it, loading only that picture:
// the game-over panel shows one picture of the store's atlas of thirty-six. The file's last
// entry of the name is the one (as in the loaded atlas); anything but a plain list or a
// SpriteAtlas asset with a list of sprites goes through Load.
std::optional<Sprite> SpriteAtlas::Find(const std::string& path, const std::string& name) {
    auto json = Assets::LoadJson(path);
    if (!json) return std::nullopt;
    // A bare pointer into the document; the local shared pointer json keeps it valid until the
    // function returns.
    const Json* list = json.get();
    if (!json->is_array()) {
        const bool plainAsset = json->is_object() && (!json->contains("type") || (*json)["type"] == "SpriteAtlas") &&
                                json->contains("sprites") && (*json)["sprites"].is_array();
        if (!plainAsset) {
            auto atlas = Load(path);
            return atlas ? atlas->GetSprite(name) : std::nullopt;
        }
        list = &(*json)["sprites"];
    } else if (AtlasEntry& e = ListAtlases()[path]; e.atlas && e.source.lock() == json) {
        // An atlas already built from this same document answers directly. Otherwise the scan
        // below runs and leaves the cache unfilled, since it loads just one picture.
        return e.atlas->GetSprite(name);
    }
    // Counts down without the unsigned index wrapping: size 3 visits 2, 1, 0, and an empty list
    // visits nothing. Starting at the end makes the last duplicate win.
    for (std::size_t i = list->size(); i-- > 0;) {
        const Json& entry = (*list)[i];
        // An entry without a name compares unequal to any text and is skipped. Entries passed over
        // are not loaded, so a broken one among them raises no error here.
        if (NameBeforeLoading(entry) != name) continue;
        LoadContext ctx;
        ctx.file = path + ".json";
        ctx.field = "sprites[" + std::to_string(i) + "]";
        Sprite s;
        LoadSprite(s, entry, ctx);
        if (!s) ctx.Fail("empty entry");
        s.name = name;
        return s;
    }
    return std::nullopt;
}

// Each text is the key used in JSON, separate from the member it is bound to, so changing a text
// changes which existing content is understood.
void RegisterUiTypes() {
    auto& r = TypeRegistry::Get();

    r.Asset<SpriteAtlas>("SpriteAtlas")
        .Custom(
            "sprites",
            [](SpriteAtlas& atlas, const Json& j, LoadContext& ctx) { LoadAtlasEntries(atlas, j, ctx); },
            [](const SpriteAtlas& atlas, Json& j, SaveContext&) {
                j = Json::array();
                for (const std::string& name : atlas.Names()) {
                    Sprite s = *atlas.GetSprite(name);
                    std::string path = s.image ? Assets::PathOf(s.image.get()) : std::string();
                    // Run-time pictures have no path to write, so they are left out of a saved
                    // atlas. An entry that came from another atlas is written with its own path
                    // and rectangle, not as "atlas#name".
                    if (path.empty()) continue;
                    Json e{{"name", name}, {"path", path}};
                    if (s.rect.width > 0 && s.rect.height > 0) e["rect"] = {s.rect.x, s.rect.y, s.rect.width, s.rect.height};
                    j.push_back(std::move(e));
                }
            });

    r.Component<Canvas>("Canvas")
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Validate([](const Canvas& c) -> std::optional<std::string> {
            // A returned text is the error message, and nullopt means the value is accepted; both
            // 0 and 1 are allowed.
            if (c.matchWidthOrHeight < 0 || c.matchWidthOrHeight > 1) return "must be between 0 and 1";
            return std::nullopt;
        })
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortOrder", &Canvas::sortOrder);

    r.Component<UiRect>("UiRect")
        .Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta);

    r.Component<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    r.Component<UiMask>("UiMask").Field("shape", &UiMask::shape).Field("showMaskGraphic", &UiMask::showMaskGraphic);

    r.Component<UiGraphic>("UiGraphic").Field("color", &UiGraphic::color).Field("raycastTarget", &UiGraphic::raycastTarget);

    // The sprite needs its own load and save pair because its JSON may be null, text or an object.
    // Colour and raycastTarget are listed once on UiGraphic, which UiImage and UiText name as
    // their base.
    r.Component<UiImage>("UiImage")
        .Base<UiGraphic>()
        .Custom(
            "sprite", [](UiImage& img, const Json& j, LoadContext& ctx) { LoadSprite(img.sprite, j, ctx); },
            [](const UiImage& img, Json& j, SaveContext&) { SaveSprite(img.sprite, j); })
        .Field("imageType", &UiImage::imageType)
        .Field("fillMethod", &UiImage::fillMethod)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("fillClockwise", &UiImage::fillClockwise)
        .Field("preserveAspect", &UiImage::preserveAspect);

    r.Component<UiText>("UiText")
        .Base<UiGraphic>()
        .Field("text", &UiText::text)
        .Field("fontSize", &UiText::fontSize)
        .Field("bold", &UiText::bold)
        .Field("alignment", &UiText::alignment)
        .Field("wordWrap", &UiText::wordWrap)
        .Field("richText", &UiText::richText)
        .Field("bestFit", &UiText::bestFit)
        .Field("minFontSize", &UiText::minFontSize)
        .Field("lineSpacing", &UiText::lineSpacing);

    r.Component<UiButton>("UiButton")
        .Field("interactable", &UiButton::interactable)
        .Field("pressedScale", &UiButton::pressedScale)
        .Field("pressedColor", &UiButton::pressedColor)
        .Field("disabledColor", &UiButton::disabledColor)
        .Field("targetGraphic", &UiButton::targetGraphic);

    r.Component<UiToggle>("UiToggle")
        .Field("isOn", &UiToggle::isOn)
        .Field("interactable", &UiToggle::interactable)
        .Field("knob", &UiToggle::knob)
        .Field("background", &UiToggle::background)
        .Field("knobOffX", &UiToggle::knobOffX)
        .Field("knobOnX", &UiToggle::knobOnX)
        .Field("onColor", &UiToggle::onColor)
        .Field("offColor", &UiToggle::offColor)
        .Field("slideDuration", &UiToggle::slideDuration);

    r.Component<UiDragHandler>("UiDragHandler");

    r.Component<ScrollSnap>("ScrollSnap")
        .Field("content", &ScrollSnap::content)
        .Field("panelSpacing", &ScrollSnap::panelSpacing)
        .Field("snapDuration", &ScrollSnap::snapDuration)
        .Field("flickSpeed", &ScrollSnap::flickSpeed)
        .Field("layoutPanels", &ScrollSnap::layoutPanels);
}

}  // namespace engine
