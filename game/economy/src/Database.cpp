#include "game_economy/Database.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace game {

namespace {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// ---- writing, field order as declared

OJson Write(const DatabaseWeaponUpgradeItem& u) {
    OJson j = OJson::object();
    j["upgradeName"] = u.upgradeName;
    j["zoomValue"] = u.zoomValue;
    j["extraAmmo"] = u.extraAmmo;
    j["stability"] = static_cast<std::int32_t>(u.stability);
    j["price"] = u.price;
    return j;
}

OJson Write(const DatabaseSkinItem& s) {
    OJson j = OJson::object();
    j["index"] = s.index;
    j["skinName"] = s.skinName;
    j["visualName"] = s.visualName;
    j["priceType"] = static_cast<std::int32_t>(s.priceType);
    j["progressItemOrderNumber"] = s.progressItemOrderNumber;
    j["progressClaimLevelCount"] = s.progressClaimLevelCount;
    j["unlockLevelNumber"] = s.unlockLevelNumber;
    j["price"] = s.price;
    j["isPurchased"] = s.isPurchased;
    j["isUnlockedForRewarded"] = s.isUnlockedForRewarded;
    j["isSelected"] = s.isSelected;
    j["scaleFactor"] = s.scaleFactor;
    j["unlockDayNumber"] = s.unlockDayNumber;
    j["skinObjectName"] = s.skinObjectName;
    j["skinSpriteName"] = s.skinSpriteName;
    j["scoreSpriteName"] = s.scoreSpriteName;
    return j;
}

void WriteBase(const BaseDatabaseItem& b, OJson& j) {
    j["id"] = b.id;
    j["name"] = b.name;
    j["priceType"] = static_cast<std::int32_t>(b.priceType);
    j["progressItemOrderNumber"] = b.progressItemOrderNumber;
    j["progressClaimLevelCount"] = b.progressClaimLevelCount;
    j["price"] = b.price;
    j["leftToPurchased"] = b.leftToPurchased;
    j["isPurchased"] = b.isPurchased;
    j["isUnlockedForRewarded"] = b.isUnlockedForRewarded;
    j["isSelected"] = b.isSelected;
    j["unlockDayNumber"] = b.unlockDayNumber;
}

OJson Write(const DatabaseWeaponItem& w) {
    OJson j = OJson::object();
    WriteBase(w, j);
    j["currentUpgradeLevel"] = w.currentUpgradeLevel;
    j["isMaxUpgrade"] = w.isMaxUpgrade;
    OJson ups = OJson::array();
    for (const auto& u : w.databaseUpgradeItems) ups.push_back(Write(u));
    j["databaseUpgradeItems"] = std::move(ups);
    OJson skins = OJson::array();
    for (const auto& s : w.databaseSkinItems) skins.push_back(Write(s));
    j["databaseSkinItems"] = std::move(skins);
    return j;
}

OJson Write(const DatabaseOutfitItem& o) {
    OJson j = OJson::object();
    WriteBase(o, j);
    j["outfitSpriteName"] = o.outfitSpriteName;
    j["visualName"] = o.visualName;
    j["unlockLevelNumber"] = o.unlockLevelNumber;
    return j;
}

OJson Write(const ProgressData& p) {
    OJson j = OJson::object();
    j["progressId"] = p.progressId;
    j["itemId"] = p.itemId;
    j["skinIndex"] = p.skinIndex;
    j["progressItemType"] = static_cast<std::int32_t>(p.progressItemType);
    j["isUnlock"] = p.isUnlock;
    j["spriteName"] = p.spriteName;
    j["totalLevelNumber"] = p.totalLevelNumber;
    j["eventKey"] = p.eventKey;
    return j;
}

template <class Lists>
std::string WriteLists(const Lists& d) {
    OJson j = OJson::object();
    OJson weapons = OJson::array();
    for (const auto& w : d.databaseWeaponItems) weapons.push_back(Write(w));
    OJson outfits = OJson::array();
    for (const auto& o : d.databaseOutfitItems) outfits.push_back(Write(o));
    j["databaseWeaponItems"] = std::move(weapons);
    j["databaseOutfitItems"] = std::move(outfits);
    return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

// ---- tolerant reading

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Reader;
void Read(const Reader& r, DatabaseWeaponUpgradeItem& u);
void Read(const Reader& r, DatabaseSkinItem& s);
void Read(const Reader& r, DatabaseWeaponItem& w);
void Read(const Reader& r, DatabaseOutfitItem& o);
void Read(const Reader& r, ProgressData& p);

// Reads the fields of one object; each Get leaves the field alone when the key is absent.
struct Reader {
    const Json& j;
    std::string path;

    const Json* Find(const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    [[noreturn]] void Fail(const char* key, const char* wanted) const {
        throw ReadError((path.empty() ? std::string(key) : path + "." + key) + ": expected " + wanted);
    }
    void Get(const char* key, std::int32_t& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_number_integer() || v->is_number_unsigned()) {
            if (v->is_number_unsigned() ? v->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                        : (v->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                           v->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
                Fail(key, "a 32-bit integer");
            out = static_cast<std::int32_t>(v->get<std::int64_t>());
            return;
        }
        if (v->is_number_float()) {
            double d = v->get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<std::int32_t>::min() &&
                d <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(d);
                return;
            }
        }
        Fail(key, "an integer");
    }
    template <class E>
    void GetEnum(const char* key, E& out) const {
        std::int32_t raw = static_cast<std::int32_t>(out);
        Get(key, raw);
        out = static_cast<E>(raw);
    }
    void Get(const char* key, bool& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean()) Fail(key, "true or false");
        out = v->get<bool>();
    }
    void Get(const char* key, std::string& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_null()) {  // an absent text
            out.clear();
            return;
        }
        if (!v->is_string()) Fail(key, "a text");
        out = v->get<std::string>();
    }
    template <class T>
    void GetList(const char* key, std::vector<T>& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_null()) {
            out.clear();
            return;
        }
        if (!v->is_array()) Fail(key, "a list");
        std::vector<T> items;
        items.reserve(v->size());
        for (std::size_t i = 0; i < v->size(); ++i) {
            const Json& e = (*v)[i];
            std::string at = (path.empty() ? std::string(key) : path + "." + key) + "[" + std::to_string(i) + "]";
            if (!e.is_object()) throw ReadError(at + ": expected an object");
            T item;
            Read(Reader{e, at}, item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
};


void Read(const Reader& r, DatabaseWeaponUpgradeItem& u) {
    r.Get("upgradeName", u.upgradeName);
    r.Get("zoomValue", u.zoomValue);
    r.Get("extraAmmo", u.extraAmmo);
    r.GetEnum("stability", u.stability);
    r.Get("price", u.price);
}

void Read(const Reader& r, DatabaseSkinItem& s) {
    r.Get("index", s.index);
    r.Get("skinName", s.skinName);
    r.Get("visualName", s.visualName);
    r.GetEnum("priceType", s.priceType);
    r.Get("progressItemOrderNumber", s.progressItemOrderNumber);
    r.Get("progressClaimLevelCount", s.progressClaimLevelCount);
    r.Get("unlockLevelNumber", s.unlockLevelNumber);
    r.Get("price", s.price);
    r.Get("isPurchased", s.isPurchased);
    r.Get("isUnlockedForRewarded", s.isUnlockedForRewarded);
    r.Get("isSelected", s.isSelected);
    r.Get("scaleFactor", s.scaleFactor);
    r.Get("unlockDayNumber", s.unlockDayNumber);
    r.Get("skinObjectName", s.skinObjectName);
    r.Get("skinSpriteName", s.skinSpriteName);
    r.Get("scoreSpriteName", s.scoreSpriteName);
}

void ReadBase(const Reader& r, BaseDatabaseItem& b) {
    r.Get("id", b.id);
    r.Get("name", b.name);
    r.GetEnum("priceType", b.priceType);
    r.Get("progressItemOrderNumber", b.progressItemOrderNumber);
    r.Get("progressClaimLevelCount", b.progressClaimLevelCount);
    r.Get("price", b.price);
    r.Get("leftToPurchased", b.leftToPurchased);
    r.Get("isPurchased", b.isPurchased);
    r.Get("isUnlockedForRewarded", b.isUnlockedForRewarded);
    r.Get("isSelected", b.isSelected);
    r.Get("unlockDayNumber", b.unlockDayNumber);
}

void Read(const Reader& r, DatabaseWeaponItem& w) {
    ReadBase(r, w);
    r.Get("currentUpgradeLevel", w.currentUpgradeLevel);
    r.Get("isMaxUpgrade", w.isMaxUpgrade);
    r.GetList("databaseUpgradeItems", w.databaseUpgradeItems);
    r.GetList("databaseSkinItems", w.databaseSkinItems);
}

void Read(const Reader& r, DatabaseOutfitItem& o) {
    ReadBase(r, o);
    r.Get("outfitSpriteName", o.outfitSpriteName);
    r.Get("visualName", o.visualName);
    r.Get("unlockLevelNumber", o.unlockLevelNumber);
}

void Read(const Reader& r, ProgressData& p) {
    r.Get("progressId", p.progressId);
    r.Get("itemId", p.itemId);
    r.Get("skinIndex", p.skinIndex);
    r.GetEnum("progressItemType", p.progressItemType);
    r.Get("isUnlock", p.isUnlock);
    r.Get("spriteName", p.spriteName);
    r.Get("totalLevelNumber", p.totalLevelNumber);
    r.Get("eventKey", p.eventKey);
}

template <class T, class Fill>
std::optional<T> Parse(std::string_view text, std::string* error, Fill fill) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    auto fail = [&](std::string why) -> std::optional<T> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail(std::string("expected an object, got ") + j.type_name());
    T out;
    try {
        fill(Reader{j, ""}, out);
    } catch (const ReadError& e) {
        return fail(e.what());
    }
    return out;
}

template <class Lists>
void ReadLists(const Reader& r, Lists& d) {
    r.GetList("databaseWeaponItems", d.databaseWeaponItems);
    r.GetList("databaseOutfitItems", d.databaseOutfitItems);
}

// ---- unknown keys

using KeySet = std::set<std::string, std::less<>>;

const KeySet kBaseKeys = {"id", "name", "priceType", "progressItemOrderNumber", "progressClaimLevelCount", "price",
                          "leftToPurchased", "isPurchased", "isUnlockedForRewarded", "isSelected", "unlockDayNumber"};
const KeySet kUpgradeKeys = {"upgradeName", "zoomValue", "extraAmmo", "stability", "price"};
const KeySet kSkinKeys = {"index", "skinName", "visualName", "priceType", "progressItemOrderNumber",
                          "progressClaimLevelCount", "unlockLevelNumber", "price", "isPurchased",
                          "isUnlockedForRewarded", "isSelected", "scaleFactor", "unlockDayNumber", "skinObjectName",
                          "skinSpriteName", "scoreSpriteName"};

void Unknown(const Json& j, const std::string& path, const KeySet& known, const KeySet* base,
             std::vector<std::string>& out) {
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '_') continue;  // authors' notes
        if (known.count(it.key()) || (base && base->count(it.key()))) continue;
        out.push_back(path.empty() ? it.key() : path + "." + it.key());
    }
}

void UnknownInList(const Json& j, const char* key, const std::string& path, const KeySet& known, const KeySet* base,
                   std::vector<std::string>& out, void (*inner)(const Json&, const std::string&, std::vector<std::string>&)) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    for (std::size_t i = 0; i < it->size(); ++i) {
        std::string at = (path.empty() ? std::string(key) : path + "." + key) + "[" + std::to_string(i) + "]";
        Unknown((*it)[i], at, known, base, out);
        if (inner) inner((*it)[i], at, out);
    }
}

}  // namespace

std::string ToJson(const Database& database) { return WriteLists(database); }
std::string ToJson(const DatabaseSerialize& owned) { return WriteLists(owned); }

std::string ToJson(const ProgressDataList& list) {
    OJson j = OJson::object();
    OJson entries = OJson::array();
    for (const auto& p : list.progressData) entries.push_back(Write(p));
    j["progressData"] = std::move(entries);
    return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

std::optional<Database> DatabaseFromJson(std::string_view text, std::string* error) {
    return Parse<Database>(text, error, [](const Reader& r, Database& d) { ReadLists(r, d); });
}

std::optional<DatabaseSerialize> DatabaseSerializeFromJson(std::string_view text, std::string* error) {
    return Parse<DatabaseSerialize>(text, error, [](const Reader& r, DatabaseSerialize& d) { ReadLists(r, d); });
}

std::optional<ProgressDataList> ProgressDataListFromJson(std::string_view text, std::string* error) {
    return Parse<ProgressDataList>(text, error, [](const Reader& r, ProgressDataList& l) { r.GetList("progressData", l.progressData); });
}

std::vector<std::string> UnknownDatabaseKeys(std::string_view text) {
    std::vector<std::string> out;
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    static const KeySet kTop = {"databaseWeaponItems", "databaseOutfitItems"};
    static const KeySet kWeapon = {"currentUpgradeLevel", "isMaxUpgrade", "databaseUpgradeItems", "databaseSkinItems"};
    static const KeySet kOutfit = {"outfitSpriteName", "visualName", "unlockLevelNumber"};
    Unknown(j, "", kTop, nullptr, out);
    UnknownInList(j, "databaseWeaponItems", "", kWeapon, &kBaseKeys, out,
                  [](const Json& w, const std::string& at, std::vector<std::string>& o) {
                      UnknownInList(w, "databaseUpgradeItems", at, kUpgradeKeys, nullptr, o, nullptr);
                      UnknownInList(w, "databaseSkinItems", at, kSkinKeys, nullptr, o, nullptr);
                  });
    UnknownInList(j, "databaseOutfitItems", "", kOutfit, &kBaseKeys, out, nullptr);
    return out;
}

std::string CheckCatalogue(const Database& database) {
    auto weaponAt = [](std::size_t i) { return "databaseWeaponItems[" + std::to_string(i) + "]"; };
    auto outfitAt = [](std::size_t i) { return "databaseOutfitItems[" + std::to_string(i) + "]"; };
    const DatabaseWeaponItem* first = nullptr;
    std::set<std::int32_t> ids;
    for (std::size_t i = 0; i < database.databaseWeaponItems.size(); ++i) {
        const DatabaseWeaponItem& w = database.databaseWeaponItems[i];
        if (!ids.insert(w.id).second) return weaponAt(i) + ": weapon id " + std::to_string(w.id) + " is used twice";
        if (w.id == 1 && !first) first = &w;
        if (w.databaseUpgradeItems.size() != 4)
            return weaponAt(i) + ": weapon " + std::to_string(w.id) + " has " +
                   std::to_string(w.databaseUpgradeItems.size()) + " upgrade entries, not 4 (levels 0 to 3)";
        for (std::size_t k = 0; k < w.databaseSkinItems.size(); ++k) {
            const DatabaseSkinItem& s = w.databaseSkinItems[k];
            if (s.index != static_cast<std::int32_t>(k))
                return weaponAt(i) + ".databaseSkinItems[" + std::to_string(k) + "]: skin index " + std::to_string(s.index) +
                       " where " + std::to_string(k) + " is expected (skins are listed in index order from 0)";
            if (s.isPurchased || s.isUnlockedForRewarded || s.isSelected)
                return weaponAt(i) + ".databaseSkinItems[" + std::to_string(k) + "]: a catalogue skin can't be owned or selected";
        }
        if (w.isPurchased || w.isUnlockedForRewarded || w.isSelected)
            return weaponAt(i) + ": a catalogue weapon can't be owned or selected";
    }
    if (!first) return "databaseWeaponItems: no weapon with id 1 (the weapon every player starts with)";
    if (first->databaseSkinItems.empty()) return "databaseWeaponItems: weapon 1 has no skin";
    ids.clear();
    bool outfitOne = false;
    for (std::size_t i = 0; i < database.databaseOutfitItems.size(); ++i) {
        const DatabaseOutfitItem& o = database.databaseOutfitItems[i];
        if (!ids.insert(o.id).second) return outfitAt(i) + ": outfit id " + std::to_string(o.id) + " is used twice";
        if (o.id == 1) outfitOne = true;
        if (o.isPurchased || o.isUnlockedForRewarded || o.isSelected)
            return outfitAt(i) + ": a catalogue outfit can't be owned or selected";
    }
    if (!outfitOne) return "databaseOutfitItems: no outfit with id 1 (the outfit every player starts with)";
    return {};
}

}  // namespace game
