#pragma once
// Asset loading by path relative to the content roots (an overlay folder
// first, then the shipped content). Paths have no extension: "Configs/LevelConfig"
// is Configs/LevelConfig.json, "Scopes/Red" is Scopes/Red.png. A loaded asset is
// cached, shared and mutable for the run.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;
class GameObject;
class Transform;

// RGBA8 pixels, bottom row first (as GL expects). `id` identifies the image to
// renderers; `version` changes when the pixels change.
struct Image {
    int width = 0;
    int height = 0;
    // Empty until decoded when pictures decode on first use (Assets::EnsurePixels).
    mutable std::vector<unsigned char> pixels;
    mutable std::shared_ptr<const std::string> encoded;  // the file's bytes, until decoded
    // A picture made by code, painted on first use like a decoded one (Assets::Painted).
    mutable std::function<std::vector<unsigned char>()> paint;
    std::string name;
    std::uint64_t id = 0;
    std::uint64_t version = 1;
    static std::uint64_t NextId();
};

// An object tree described in JSON (a scene object with components and children).
struct Template {
    std::string path;
    std::shared_ptr<const Json> root;
};

// A template by path, loaded on first use.
struct TemplateRef {
    std::string path;
    std::shared_ptr<const Template> Get() const;
    explicit operator bool() const { return !path.empty(); }
};

class Assets {
public:
    // Limits on what content may ask of the loader; past them a file is refused
    // with a ContentError naming it, before it can exhaust memory or the stack.
    static constexpr std::size_t kMaxJsonBytes = 16 * 1024 * 1024;
    static constexpr int kMaxJsonDepth = 128;                 // nested lists and objects
    static constexpr std::size_t kMaxImageBytes = 32 * 1024 * 1024;
    static constexpr int kMaxImageSide = 8192;                // pixels
    static constexpr long long kMaxImagePixels = 4096LL * 4096;
    static constexpr int kMaxObjectsPerLoad = 20000;          // one scene file or one template copy

    // Whether JSON text nests lists and objects at most `maxDepth` deep
    // (brackets inside strings don't count).
    static bool JsonDepthWithin(std::string_view text, int maxDepth);

    // A path is safe when it stays inside the content roots: relative, no "..",
    // no "." segment, no backslash, no empty segment, no NUL.
    static bool IsSafePath(const std::string& path);
    // A single asset name joined to a folder (weapon skins, level names):
    // no separators at all, and not "." or "..".
    static bool IsSafeName(const std::string& name);

    // The file for a content path (with extension), or nothing. A file that
    // resolves outside its content root (through a symbolic link) is refused:
    // nothing, and `refused` (when given) says why.
    static std::optional<std::filesystem::path> Resolve(const std::string& pathWithExtension, std::string* refused = nullptr);
    static bool Exists(const std::string& path, const std::string& extension = ".json");

    static std::shared_ptr<const Json> LoadJson(const std::string& path);       // null when missing; ContentError when broken
    static std::shared_ptr<const Template> LoadTemplate(const std::string& path);  // null when missing
    static std::shared_ptr<Image> LoadImage(const std::string& path);          // .png; null when missing
    // Decodes picture bytes within the size limits; ContentError naming `file` otherwise.
    static std::shared_ptr<Image> DecodeImage(std::string_view bytes, const std::string& file);
    // When a picture's pixels are decoded: at load (the default), on first use
    // (EnsurePixels, called by whoever needs them: the renderer), or never (runs
    // that draw nothing keep the size only). Pictures are checked and sized at
    // load in every mode.
    enum class PixelDecoding { AtLoad, OnFirstUse, Never };
    static void SetPixelDecoding(PixelDecoding mode);
    static PixelDecoding GetPixelDecoding();
    // Decodes a picture loaded for decoding on first use; true when it has pixels.
    static bool EnsurePixels(const Image& image);
    // A picture of width x height painted by code (RGBA rows, bottom first): painted now
    // when pictures decode at load, else when first drawn (never in a headless run).
    static std::shared_ptr<Image> Painted(int width, int height, std::string name,
                                          std::function<std::vector<unsigned char>()> paint);

    // Configuration asset of a registered asset type; file: {"type": "...", fields...}.
    template <class T>
    static std::shared_ptr<T> LoadConfig(const std::string& path) {
        return std::static_pointer_cast<T>(LoadConfigRaw(path, std::type_index(typeid(T))));
    }
    static std::shared_ptr<void> LoadConfigRaw(const std::string& path, std::type_index type);
    // The path a cached asset was loaded from ("" when not from the cache).
    static std::string PathOf(const void* asset);

    // Lists the asset paths under a folder ("Levels" -> "Levels/Level01", ...).
    static std::vector<std::string> List(const std::string& folder, const std::string& extension = ".json");

    static void ClearCache();
    // Drops one path from the cache (all kinds), so its next load reads the file again.
    static void Evict(const std::string& path);
};

// Builds scene objects from JSON. Object shape:
//   {"name": "...", "id": "...", "tag": "...", "layer": 0, "active": true,
//    "position": [x,y,z], "rotation": [pitch,yaw,roll], "scale": [x,y,z],
//    "template": "Path/To/Template",       (optional: start from a template)
//    "components": [{"type": "TypeName", field: value, ...}],
//    "children": [ ... ]}
// A scene file is {"objects": [ ... ]}. Ids are local to a file (and to each
// template instance), so references inside a copied tree point into the copy.
class SceneLoader {
public:
    // Creates the scene's objects (in a batch: Awake runs when all exist).
    static void LoadSceneFile(const std::string& scenePath);
    // Copies a template under `parent` (world placement stays the template's own
    // local placement relative to the parent).
    static GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    static GameObject* Instantiate(const std::string& templatePath, Transform* parent = nullptr);
    // Copies a live object tree; references inside it are remapped to the copy,
    // references outside it keep pointing where they did.
    static GameObject* Clone(GameObject* original, Transform* parent = nullptr);
    // Serializes an object tree to the format above.
    static Json Save(GameObject* root);
    // Lets the world load "Scenes/<name>.json" for scene names not registered in code.
    static void InstallSceneLoader();
};

}  // namespace engine
