/*
 * Finds content files under the content roots, reads them within size limits and caches what they
 * become: JSON trees, templates, pictures and configuration objects. A load asks the cache, then
 * FindContentFile, which turns down unsafe paths and links out of the root, then reads, parses or
 * decodes, and stores the result last. The loaders share the one Cache from TheCache without a
 * lock; its paths map leads from an asset's address back to its path. A file that isn't found
 * gives null, while one that is refused, too large or malformed throws ContentError.
 */
#include "engine_data/Assets.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stb_image.h>
#include <sys/stat.h>

#include "engine_data/JsonReader.hpp"
#include "engine_data/Register.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"

namespace engine {

namespace {

// Keys are content paths without extension; configs adds the type, so one file read as two types
// gives two objects. paths is keyed by raw address: an entry has to go together with its asset, or
// a new object at a reused address would get the old path.
struct Cache {
    std::map<std::string, std::shared_ptr<const Json>> json;
    std::map<std::string, std::shared_ptr<const Template>> templates;
    std::map<std::string, std::shared_ptr<Image>> images;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> configs;
    std::map<const void*, std::string> paths;
};

Cache& TheCache() {
    // Never destroyed: at exit it held every parsed file of the run, and taking those trees
    // apart node by node only to hand the memory back to the system cost a millisecond a run.
    static Cache& cache = *new Cache;
    return cache;
}

// Atomic, so pictures made on different threads get different ids.
std::atomic<std::uint64_t> g_nextImageId{1};

}  // namespace

std::uint64_t Image::NextId() { return g_nextImageId++; }

// Checks one path segment. Only the exact names "." and ".." are refused, so "a..b" passes, while
// separators of either kind and colons are refused wherever they stand, which also stops a drive
// prefix such as "C:".
bool Assets::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

bool Assets::IsSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is noticed: for "a/" the second round starts at 2,
    // the length of the path, and gets an empty segment, which IsSafeName refuses. "a//b" fails
    // the same way.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!IsSafeName(part)) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Counts open brackets outside strings and stops at the first one past maxDepth: with a limit of
// 2, "[[[" fails at its third byte. Whether the brackets match is left to the parser.
bool Assets::JsonDepthWithin(std::string_view text, int maxDepth) {
    // Every file is scanned before it is parsed: a table says which bytes matter, so the
    // common byte (letters, digits, spaces) costs one look-up.
    enum : unsigned char { kOther, kQuote, kOpen, kClose, kEscape };
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> t{};
        t['"'] = kQuote;
        t['['] = t['{'] = kOpen;
        t[']'] = t['}'] = kClose;
        t['\\'] = kEscape;
        return t;
    }();
    int depth = 0;
    // Unsigned, because bytes from 0x80 up would become negative table indexes where char is
    // signed.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char k = kClass[*p++];
        if (k == kOther || k == kEscape) continue;  // a backslash outside a string is no escape
        if (k == kOpen) {
            if (++depth > maxDepth) return false;
        } else if (k == kClose) {
            --depth;
        } else {  // a string: to its closing quote, stepping over escaped characters
            while (p < end) {
                const unsigned char c = kClass[*p++];
                if (c == kEscape) {
                    // Steps over the escaped character, so an escaped quote doesn't end the
                    // string. The test keeps p in range when the text ends on the backslash.
                    if (p < end) ++p;
                } else if (c == kQuote) {
                    break;
                }
            }
        }
    }
    return true;
}

namespace {

// Whether `p` lies inside `root` once links and dots are resolved. `lastIsPlain`: the caller
// has just found the last segment itself to be no link.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& p, bool lastIsPlain = false) {
    std::error_code ec;
    // A safe relative path (no dots) with no link below the root stays inside it
    // whatever the root itself resolves to: one lstat per segment instead of
    // resolving both paths from the top of the file system.
    if (auto rel = p.lexically_relative(root); !rel.empty() && *rel.begin() != "..") {
        bool linked = false;
        // The root itself may be a link; only the segments below it are tested.
        std::filesystem::path at = root;
        for (auto part = rel.begin(); part != rel.end(); ++part) {
            at /= *part;
            if (lastIsPlain && std::next(part) == rel.end()) break;
            // An error counts as a link: it sends the path to the full check below and doesn't let
            // it pass.
            if (std::filesystem::is_symlink(at, ec) || ec) {
                linked = true;
                break;
            }
        }
        if (!linked) return true;
        ec.clear();
    }
    // The slow way: resolve both paths completely. If either can't be resolved, the answer is no.
    auto realRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto real = std::filesystem::weakly_canonical(p, ec);
    if (ec) return false;
    auto r = realRoot.begin(), f = real.begin();
    // Compared by segment and not as text: "/data/content2/x" begins with the text
    // "/data/content", but content2 is another folder.
    for (; r != realRoot.end(); ++r, ++f) {
        if (r->empty()) continue;  // a trailing separator
        if (f == real.end() || *r != *f) return false;
    }
    return true;
}

// `known`: the file's size when the caller has just looked it up.
std::uintmax_t SizeOf(const std::filesystem::path& file, std::optional<std::uintmax_t> known, std::error_code& ec) {
    if (known) return *known;
    return std::filesystem::file_size(file, ec);
}

// Reads a whole file, or throws once it proves larger than `cap`. The size known beforehand is
// only a first test; the read is bounded too, so a file that grows meanwhile is still caught. A
// file that can't be opened gives an empty text, which the JSON and PNG checks then turn down.
std::string ReadFileCapped(const std::filesystem::path& file, std::size_t cap, const std::string& contentPath,
                           std::optional<std::uintmax_t> knownSize = std::nullopt) {
    std::error_code ec;
    const auto size = SizeOf(file, knownSize, ec);
    if (!ec && size > cap)
        throw ContentError(contentPath, "", "", "file too large (" + std::to_string(size) + " bytes, the limit is " +
                                                    std::to_string(cap) + ")");
    std::ifstream in(file, std::ios::binary);
    std::string text;
    // Read in chunks up to one byte past the cap: a buffer of the cap's size would
    // be cleared for every small file.
    if (!ec) text.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, cap)) + 1);
    char chunk[64 * 1024];
    while (in && text.size() <= cap) {
        // Asks for at most one byte past the cap: with a cap of 100 and 60 bytes read, 41 more.
        // That extra byte tells a file of exactly the cap from a longer one.
        in.read(chunk, static_cast<std::streamsize>(std::min<std::size_t>(sizeof chunk, cap + 1 - text.size())));
        // The last read comes up short, which ends the loop; gcount says how much of the chunk it
        // really filled.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > cap) throw ContentError(contentPath, "", "", "file too large (the limit is " + std::to_string(cap) + " bytes)");
    return text;
}

// The first bytes of a file under the same size rule: a picture's size is in its header.
std::string ReadFileHead(const std::filesystem::path& file, std::size_t cap, std::size_t bytes, const std::string& contentPath,
                         std::optional<std::uintmax_t> knownSize = std::nullopt) {
    std::error_code ec;
    const auto size = SizeOf(file, knownSize, ec);
    // Without a size the head alone can't show whether the file is within the limit, so the whole
    // file is read under the cap.
    if (ec) return ReadFileCapped(file, cap, contentPath);
    // The limit applies to the file and not to the part read, so an oversized picture is refused
    // here just as in a full load.
    if (size > cap)
        throw ContentError(contentPath, "", "", "file too large (" + std::to_string(size) + " bytes, the limit is " +
                                                    std::to_string(cap) + ")");
    std::ifstream in(file, std::ios::binary);
    // A 300-byte file asked for 4096 bytes gets a buffer of 300.
    std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(size, bytes)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

namespace {

// Carries the size along with the path, which saves the reader a second look-up.
struct Found {
    std::filesystem::path path;
    std::optional<std::uintmax_t> size;  // known when the file itself is no link
};

// Tries the content roots in order; the first one that holds the file wins. A missing file or an
// unsafe path leaves `refused` as it was, while a link out of the folder sets it, so that a loader
// can throw and not report the file as missing.
std::optional<Found> FindContentFile(const std::string& pathWithExtension, std::string* refused) {
    if (!Assets::IsSafePath(pathWithExtension)) return std::nullopt;
    for (const auto& root : Paths::ContentRoots()) {
        std::filesystem::path p = root / pathWithExtension;
        // One lstat answers for the file itself (a plain file: only its folders are left to
        // check) and gives its size to the reader.
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) continue;
        const bool plain = S_ISREG(st.st_mode);
        // lstat doesn't follow links, so a link is looked at again through is_regular_file, which
        // does. Folders and broken links are passed over and the next root is tried.
        if (!plain) {
            std::error_code ec;
            if (!S_ISLNK(st.st_mode) || !std::filesystem::is_regular_file(p, ec)) continue;
        }
        if (!Inside(root, p, plain)) {
            if (refused) *refused = "refused: a link leads outside the content folder";
            Log::Warning("Assets: refused " + pathWithExtension + ": it leads outside the content folder " + root.string());
            // Ends the search: a refused file is not replaced by one of the same name in a later
            // root.
            return std::nullopt;
        }
        Found found{std::move(p), std::nullopt};
        // For a link, st_size is the length of the link itself and not of the file behind it, so
        // the size stays unknown and the reader asks for it.
        if (plain) found.size = static_cast<std::uintmax_t>(st.st_size);
        return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> Assets::Resolve(const std::string& pathWithExtension, std::string* refused) {
    auto found = FindContentFile(pathWithExtension, refused);
    if (!found) return std::nullopt;
    return std::move(found->path);
}

// A refused file counts as absent here; only the log tells the difference.
bool Assets::Exists(const std::string& path, const std::string& extension) {
    return Resolve(path + extension).has_value();
}

// The tree is shared and const, since templates and configurations read from the same one.
// Failures aren't cached: a missing or broken file is looked up again on the next call.
std::shared_ptr<const Json> Assets::LoadJson(const std::string& path) {
    auto& cache = TheCache();
    if (auto it = cache.json.find(path); it != cache.json.end()) return it->second;
    std::string refused;
    auto file = FindContentFile(path + ".json", &refused);
    if (!file) {
        if (!refused.empty()) throw ContentError(path + ".json", "", "", refused);
        return nullptr;
    }
    const std::string text = ReadFileCapped(file->path, kMaxJsonBytes, path + ".json", file->size);
    // The plain reader checks the nesting as it goes; what it refuses is scanned first.
    Json parsed;
    if (!ReadJsonFast(text, parsed, kMaxJsonDepth)) {
        // The fast reader doesn't say why it gave up, so too deep nesting is ruled out before
        // nlohmann gets the text.
        if (!JsonDepthWithin(text, kMaxJsonDepth))
            throw ContentError(path + ".json", "", "", "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth));
        // Overwrites whatever the fast reader left in `parsed`. With exceptions off, an error
        // gives a discarded value, handled just below.
        parsed = Json::parse(text, nullptr, false);
    }
    if (parsed.is_discarded()) {
        // Say where: parse again with exceptions for the position.
        try {
            Json again = Json::parse(text);
        } catch (const std::exception& e) {
            throw ContentError(path + ".json", "", "", std::string("not valid JSON: ") + e.what());
        }
    }
    auto shared = std::make_shared<const Json>(std::move(parsed));
    cache.json[path] = shared;
    return shared;
}

std::shared_ptr<const Template> Assets::LoadTemplate(const std::string& path) {
    auto& cache = TheCache();
    if (auto it = cache.templates.find(path); it != cache.templates.end()) return it->second;
    auto json = LoadJson(path);
    if (!json) return nullptr;
    if (!json->is_object()) throw ContentError(path + ".json", "", "", "a template is one object");
    auto t = std::make_shared<Template>();
    t->path = path;
    // The template holds the cached tree itself, not a copy, and keeps it alive after the JSON
    // entry is evicted.
    t->root = json;
    cache.templates[path] = t;
    cache.paths[t.get()] = path;
    return t;
}

std::shared_ptr<const Template> TemplateRef::Get() const {
    if (path.empty()) return nullptr;
    return Assets::LoadTemplate(path);
}

namespace {
std::atomic<Assets::PixelDecoding> g_pixelDecoding{Assets::PixelDecoding::AtLoad};

// The pixels of a checked picture, bottom row first; empty when it won't decode.
std::vector<unsigned char> DecodePixels(std::string_view bytes, int& w, int& h) {
    int n = 0;
    // The flag is global to stb, so setting it at each call keeps the row order right even if
    // other code has changed it.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                                &w, &h, &n, 4);
    if (!data) return {};
    // The 4 passed to stb asks for RGBA whatever the file holds, hence w * h * 4 bytes: 24 for a
    // 2x3 picture. Widening w first keeps the product out of int.
    std::vector<unsigned char> pixels(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return pixels;
}
}  // namespace

void Assets::SetPixelDecoding(PixelDecoding mode) {
    if (g_pixelDecoding.exchange(mode) == mode) return;
    // Pictures cached the other way would be wrong now.
    auto& cache = TheCache();
    // Done before images is emptied, as the addresses come from there. Pictures still held
    // elsewhere keep the state they were made in.
    for (auto& [path, img] : cache.images) cache.paths.erase(img.get());
    cache.images.clear();
}
Assets::PixelDecoding Assets::GetPixelDecoding() { return g_pixelDecoding; }

// Makes the pixels on demand from what the picture kept, a paint function or the encoded bytes.
// Either source is given up with its first use, so a failure is final and later calls return false
// without another try. A file loaded under Never has neither and gives false.
bool Assets::EnsurePixels(const Image& image) {
    if (!image.pixels.empty()) return true;
    if (image.paint) {
        // Taken out before it is called, so it runs once at most. A moved-from function may still
        // hold something, hence the explicit null.
        auto paint = std::move(image.paint);
        image.paint = nullptr;
        image.pixels = paint();
        return !image.pixels.empty();
    }
    if (!image.encoded) return false;
    int w = 0, h = 0;
    std::vector<unsigned char> pixels = DecodePixels(*image.encoded, w, h);
    image.encoded.reset();
    // Callers already have the width and height read from the header, so pixels of another size
    // can't be used.
    if (pixels.empty() || w != image.width || h != image.height) {
        Log::Warning("Assets: can't decode the picture " + image.name + ": " + (pixels.empty() ? stbi_failure_reason() : "size changed"));
        return false;
    }
    image.pixels = std::move(pixels);
    return true;
}

// Makes a picture from code. It is not cached, so PathOf gives an empty text for it. Outside
// AtLoad the function is kept for EnsurePixels, and whatever it captures must stay valid until
// then.
std::shared_ptr<Image> Assets::Painted(int width, int height, std::string name,
                                       std::function<std::vector<unsigned char>()> paint) {
    auto img = std::make_shared<Image>();
    img->width = width;
    img->height = height;
    img->name = std::move(name);
    img->id = Image::NextId();
    if (g_pixelDecoding.load() == PixelDecoding::AtLoad)
        img->pixels = paint();
    else
        img->paint = std::move(paint);
    return img;
}

// The checks go from cheap to costly: byte count, PNG signature, size in the header, then the
// pixels. The byte limit comes before the casts to int that stb needs, so it has to stay within
// int's range.
std::shared_ptr<Image> Assets::DecodeImage(std::string_view bytes, const std::string& file) {
    if (bytes.size() > kMaxImageBytes) throw ContentError(file, "", "", "file too large");
    // Pictures are PNG: stb would also try a dozen other formats, some of which it misreads.
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof kPng || !std::equal(kPng, kPng + sizeof kPng, reinterpret_cast<const unsigned char*>(bytes.data())))
        throw ContentError(file, "", "", "not a PNG picture");
    int w = 0, h = 0, n = 0;
    const auto* raw = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // Ask the size first: a small file may decode to gigabytes.
    if (!stbi_info_from_memory(raw, length, &w, &h, &n))
        throw ContentError(file, "", "", std::string("can't decode the picture: ") + stbi_failure_reason());
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || static_cast<long long>(w) * h > kMaxImagePixels)
        throw ContentError(file, "", "", "picture too large (" + std::to_string(w) + "x" + std::to_string(h) +
                                             "; the limit is " + std::to_string(kMaxImagePixels) + " pixels, " +
                                             std::to_string(kMaxImageSide) + " a side)");
    auto img = std::make_shared<Image>();
    img->width = w;
    img->height = h;
    img->id = Image::NextId();
    switch (g_pixelDecoding.load()) {
        case PixelDecoding::Never: break;
        // The bytes are copied because the view need not outlast this call; LoadImage passes a
        // temporary string.
        case PixelDecoding::OnFirstUse: img->encoded = std::make_shared<const std::string>(bytes); break;
        case PixelDecoding::AtLoad:
            img->pixels = DecodePixels(bytes, w, h);
            if (img->pixels.empty())
                throw ContentError(file, "", "", std::string("can't decode the picture: ") + stbi_failure_reason());
            break;
    }
    return img;
}

std::shared_ptr<Image> Assets::LoadImage(const std::string& path) {
    auto& cache = TheCache();
    if (auto it = cache.images.find(path); it != cache.images.end()) return it->second;
    std::string refused;
    auto file = FindContentFile(path + ".png", &refused);
    if (!file) {
        if (!refused.empty()) throw ContentError(path + ".png", "", "", refused);
        return nullptr;
    }
    // A run that never draws reads only the header, where the size is.
    const bool sizeOnly = g_pixelDecoding.load() == PixelDecoding::Never;
    auto img = DecodeImage(sizeOnly ? ReadFileHead(file->path, kMaxImageBytes, 4096, path + ".png", file->size)
                                    : ReadFileCapped(file->path, kMaxImageBytes, path + ".png", file->size),
                           path + ".png");
    // "UI/button" gives "button". Without a slash find_last_of returns npos, and npos + 1 wraps to
    // 0, so the whole path becomes the name.
    img->name = path.substr(path.find_last_of('/') + 1);
    cache.images[path] = img;
    cache.paths[img.get()] = path;
    return img;
}

std::shared_ptr<void> Assets::LoadConfigRaw(const std::string& path, std::type_index type) {
    auto& cache = TheCache();
    auto key = std::make_pair(path, type);
    if (auto it = cache.configs.find(key); it != cache.configs.end()) return it->second;
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    // A type that is unregistered or can't be created is a mistake in the program and not in
    // content, hence no ContentError.
    if (!info || !info->createAsset) throw std::logic_error("configuration type for " + path + " is not registered");
    auto json = LoadJson(path);
    if (!json) return nullptr;
    // resolveObject stays empty, so an object id in a configuration file is refused by
    // Codec<Ref<T>>.
    LoadContext ctx;
    ctx.file = path + ".json";
    ctx.object = info->name;
    // The "type" key may be left out, but a given one has to match, which catches a path to the
    // wrong kind of asset before its fields are read.
    if (json->contains("type") && (*json)["type"].is_string() && (*json)["type"].get<std::string>() != info->name)
        ctx.Fail("asset is of type " + (*json)["type"].get<std::string>() + ", expected " + info->name);
    auto object = info->createAsset();
    LoadFields(*info, object.get(), *json, ctx);
    // Stored only after LoadFields has succeeded, so a half-loaded object doesn't reach the cache
    // and the next call starts afresh.
    cache.configs[key] = object;
    cache.paths[object.get()] = path;
    return object;
}

std::string Assets::PathOf(const void* asset) {
    auto& cache = TheCache();
    auto it = cache.paths.find(asset);
    return it == cache.paths.end() ? std::string() : it->second;
}

std::vector<std::string> Assets::List(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    if (!IsSafePath(folder)) return out;
    for (const auto& root : Paths::ContentRoots()) {
        std::error_code ec;
        // A root without this folder sets ec and gives an empty range, so it adds nothing.
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != extension) continue;
            std::string p = folder + "/" + entry.path().stem().string();
            // A file found in several roots is listed once, as a load by that path takes the first
            // root's file.
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    }
    // Directory order is unspecified; sorting gives the same list wherever the same files are
    // present.
    std::sort(out.begin(), out.end());
    return out;
}

// Empties all five maps. Assets still held elsewhere stay alive but lose their path, and the next
// load of that path makes a new object.
void Assets::ClearCache() { TheCache() = Cache(); }

// Forgets one path, so that the next load reads the file again. Objects already handed out don't
// change, and assets that point to an evicted one keep the old object.
void Assets::Evict(const std::string& path) {
    auto& cache = TheCache();
    // The tree and what was built from it go together: a template left in its map would still
    // serve the old tree.
    cache.json.erase(path);
    if (auto it = cache.templates.find(path); it != cache.templates.end()) {
        cache.paths.erase(it->second.get());
        cache.templates.erase(it);
    }
    if (auto it = cache.images.find(path); it != cache.images.end()) {
        cache.paths.erase(it->second.get());
        cache.images.erase(it);
    }
    // A path may have several entries, one for each type, so the loop doesn't stop at the first.
    // It continues from what erase returns, since the erased iterator can't be advanced.
    for (auto it = cache.configs.begin(); it != cache.configs.end();) {
        if (it->first.first == path) {
            cache.paths.erase(it->second.get());
            it = cache.configs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
