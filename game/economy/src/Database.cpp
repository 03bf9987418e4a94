/*
 * Turns the catalogue, the owned list and the progress track into JSON text and back, and checks a
 * catalogue against the rules the store relies on. A Fields overload per record names its keys
 * once, and the Writer, the Reader and the unknown-key visitors all walk that list. Reading goes
 * from text through engine::ReadJson and ParseTree into a Reader; the first bad field throws a
 * ReadError, which ParseTree turns into an empty result and a message with the field's path. The
 * parse functions don't run CheckCatalogue, so a text that parses may still break the catalogue
 * rules and the caller has to check it separately.
 */
#include "game_economy/Database.hpp"

#include <cmath>
#include <concepts>
#include <limits>
#include <set>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine_data/JsonReader.hpp"

namespace game {

namespace {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// ---- the fields of each record, in stored order
//
// One list per record serves writing, reading and the unknown-key check: a
// visitor is called with each field's key and the field itself (const when
// writing). Base fields come first.

template <class T, class Record>
concept RecordOf = std::same_as<std::remove_const_t<T>, Record>;

// The order of the calls is the order of the keys in the written text, because OJson keeps
// insertion order. Renaming a key here cuts off values stored under the old name: the Reader
// treats the new key as absent and leaves the field at its starting value, without an error.
template <class V, class Item>
void BaseFields(V& v, Item& b) {
    v("id", b.id);
    v("name", b.name);
    v("priceType", b.priceType);
    v("progressItemOrderNumber", b.progressItemOrderNumber);
    v("progressClaimLevelCount", b.progressClaimLevelCount);
    v("price", b.price);
    v("leftToPurchased", b.leftToPurchased);
    v("isPurchased", b.isPurchased);
    v("isUnlockedForRewarded", b.isUnlockedForRewarded);
    v("isSelected", b.isSelected);
    v("unlockDayNumber", b.unlockDayNumber);
}

// The RecordOf constraint accepts both U and const U, so this one overload serves reading into a
// record and writing from a const one. Without it the Fields templates would all match any record
// and the calls would be ambiguous.
template <class V, RecordOf<DatabaseWeaponUpgradeItem> U>
void Fields(V& v, U& u) {
    v("upgradeName", u.upgradeName);
    v("zoomValue", u.zoomValue);
    v("extraAmmo", u.extraAmmo);
    v("stability", u.stability);
    v("price", u.price);
}

template <class V, RecordOf<DatabaseSkinItem> S>
void Fields(V& v, S& s) {
    v("index", s.index);
    v("skinName", s.skinName);
    v("visualName", s.visualName);
    v("priceType", s.priceType);
    v("progressItemOrderNumber", s.progressItemOrderNumber);
    v("progressClaimLevelCount", s.progressClaimLevelCount);
    v("unlockLevelNumber", s.unlockLevelNumber);
    v("price", s.price);
    v("isPurchased", s.isPurchased);
    v("isUnlockedForRewarded", s.isUnlockedForRewarded);
    v("isSelected", s.isSelected);
    v("scaleFactor", s.scaleFactor);
    v("unlockDayNumber", s.unlockDayNumber);
    v("skinObjectName", s.skinObjectName);
    v("skinSpriteName", s.skinSpriteName);
    v("scoreSpriteName", s.scoreSpriteName);
}

template <class V, RecordOf<DatabaseWeaponItem> W>
void Fields(V& v, W& w) {
    BaseFields(v, w);
    v("currentUpgradeLevel", w.currentUpgradeLevel);
    v("isMaxUpgrade", w.isMaxUpgrade);
    // A list goes to the visitor as a whole; the visitor's vector overload then calls Fields for
    // the element type, which is how nested records are reached.
    v("databaseUpgradeItems", w.databaseUpgradeItems);
    v("databaseSkinItems", w.databaseSkinItems);
}

template <class V, RecordOf<DatabaseOutfitItem> O>
void Fields(V& v, O& o) {
    BaseFields(v, o);
    v("outfitSpriteName", o.outfitSpriteName);
    v("visualName", o.visualName);
    v("unlockLevelNumber", o.unlockLevelNumber);
}

template <class V, RecordOf<ProgressData> P>
void Fields(V& v, P& p) {
    v("progressId", p.progressId);
    v("itemId", p.itemId);
    v("skinIndex", p.skinIndex);
    // Stored as the enumerator's number, so renumbering the enum changes the meaning of saves
    // already written.
    v("progressItemType", p.progressItemType);
    v("isUnlock", p.isUnlock);
    v("spriteName", p.spriteName);
    v("totalLevelNumber", p.totalLevelNumber);
    v("eventKey", p.eventKey);
}

// The catalogue and the owned list share these two keys, so a text written from one also parses as
// the other. The caller's choice of function, not the text, decides which it is.
template <class V, class Lists>
    requires RecordOf<Lists, Database> || RecordOf<Lists, DatabaseSerialize>
void Fields(V& v, Lists& d) {
    v("databaseWeaponItems", d.databaseWeaponItems);
    v("databaseOutfitItems", d.databaseOutfitItems);
}

template <class V, RecordOf<ProgressDataList> L>
void Fields(V& v, L& l) {
    v("progressData", l.progressData);
}

// The top level has an empty path, so "id" stays "id", while "databaseWeaponItems[0]" with "price"
// gives "databaseWeaponItems[0].price".
std::string FieldPath(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

// Nested calls build the full way to a record: "databaseWeaponItems[2]" with "databaseSkinItems"
// and 1 gives "databaseWeaponItems[2].databaseSkinItems[1]".
std::string ItemPath(const std::string& path, const char* key, std::size_t i) {
    return FieldPath(path, key) + "[" + std::to_string(i) + "]";
}

// ---- writing

template <class Record>
OJson Write(const Record& record);

struct Writer {
    OJson& j;

    void operator()(const char* key, std::int32_t v) const { j[key] = v; }
    void operator()(const char* key, bool v) const { j[key] = v; }
    void operator()(const char* key, const std::string& v) const { j[key] = v; }
    template <class E>
        requires std::is_enum_v<E>
    void operator()(const char* key, E v) const {
        j[key] = static_cast<std::int32_t>(v);
    }
    // Starts from an explicit array so that an empty list is written as [] and not as null, which
    // a default JSON value would give.
    template <class T>
    void operator()(const char* key, const std::vector<T>& items) const {
        OJson list = OJson::array();
        for (const T& item : items) list.push_back(Write(item));
        j[key] = std::move(list);
    }
};

template <class Record>
OJson Write(const Record& record) {
    OJson j = OJson::object();
    Writer writer{j};
    Fields(writer, record);
    return j;
}

// Writes compact text on one line and keeps non-ASCII characters as they are. The replace handler
// puts a replacement character where a string holds invalid UTF-8; the default handler would
// throw, and one damaged name would then stop the whole save.
template <class Record>
std::string Dump(const Record& record) {
    return Write(record).dump(-1, ' ', false, OJson::error_handler_t::replace);
}

// ---- tolerant reading

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the fields of one object; a field is left alone when its key is absent.
struct Reader {
    const Json& j;
    std::string path;

    // Null means the key is absent. A key that is present with the value null gives a pointer to
    // that null, and the overloads below treat the two cases differently.
    const Json* Find(const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    [[noreturn]] void Fail(const char* key, const char* wanted) const {
        throw ReadError(FieldPath(path, key) + ": expected " + wanted);
    }
    // Accepts whole numbers within 32 bits and fails on anything else that is present, null
    // included. The parser keeps non-negative integers as unsigned, so the range test compares
    // each kind in its own type: 3000000000 fails here instead of wrapping to a negative number in
    // the cast.
    void operator()(const char* key, std::int32_t& out) const {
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
        // A whole number written with a fraction part is accepted, so 250.0 reads as 250, while
        // 2.5 falls through to the failure below. The range is tested before the cast because
        // converting an out-of-range double to an integer is undefined.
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
    // Goes through the integer overload, starting from the current value so that an absent key
    // changes nothing. The number isn't compared with the enumerators, so code that switches on
    // the result has to cope with an unlisted value, as GiveCurrentProgressItem does.
    template <class E>
        requires std::is_enum_v<E>
    void operator()(const char* key, E& out) const {
        std::int32_t raw = static_cast<std::int32_t>(out);
        (*this)(key, raw);
        out = static_cast<E>(raw);
    }
    void operator()(const char* key, bool& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean()) Fail(key, "true or false");
        out = v->get<bool>();
    }
    void operator()(const char* key, std::string& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (v->is_null()) {  // an absent text
            out.clear();
            return;
        }
        if (!v->is_string()) Fail(key, "a text");
        out = v->get<std::string>();
    }
    // A present list replaces the old one completely: elements are read into new records, never
    // merged with what `out` held. The new list is moved in only after its last element has been
    // read, so a failure halfway leaves `out` as it was. Null empties the list, and an element
    // that isn't an object is an error.
    template <class T>
    void operator()(const char* key, std::vector<T>& out) const {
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
            const Reader item{e, ItemPath(path, key, i)};
            if (!e.is_object()) throw ReadError(item.path + ": expected an object");
            T record;
            Fields(item, record);
            items.push_back(std::move(record));
        }
        out = std::move(items);
    }
};

// Returns either a complete record or nothing; a partly filled `out` is dropped when a field
// fails. `error` may be null and is written only on failure, so a caller can't use its content to
// detect success.
template <class T>
std::optional<T> ParseTree(const Json& j, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<T> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail(std::string("expected an object, got ") + j.type_name());
    T out;
    try {
        const Reader reader{j, ""};
        Fields(reader, out);
    } catch (const ReadError& e) {
        return fail(e.what());
    }
    return out;
}

template <class T>
std::optional<T> Parse(std::string_view text, std::string* error) {
    return ParseTree<T>(engine::ReadJson(text), error);
}

// ---- unknown keys

template <class Record>
void FindUnknown(const Json& j, const std::string& path, std::vector<std::string>& out);

// The keys a record reads.
struct KeyCollector {
    // Takes the key and ignores the value, so one template covers numbers, texts and lists alike.
    std::set<std::string, std::less<>> keys;
    template <class T>
    void operator()(const char* key, const T&) {
        keys.insert(key);
    }
};

// Walks into the object's lists of records.
struct ListWalker {
    // The first overload swallows plain fields; the vector overload is the more specialised match
    // and is chosen for lists. It walks the elements found in the JSON, not those of the record
    // passed in.
    const Json& j;
    const std::string& path;
    std::vector<std::string>& out;
    template <class T>
    void operator()(const char*, const T&) const {}
    template <class T>
    void operator()(const char* key, const std::vector<T>&) const {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) return;
        for (std::size_t i = 0; i < it->size(); ++i) FindUnknown<T>((*it)[i], ItemPath(path, key, i), out);
    }
};

// The blank record only gives Fields something to walk; its values don't matter. A misspelt key in
// the first weapon is reported with its path, such as "databaseWeaponItems[0].prize". What lies
// beneath an unknown key or a key starting with "_" isn't examined, since ListWalker follows just
// the lists the record knows.
template <class Record>
void FindUnknown(const Json& j, const std::string& path, std::vector<std::string>& out) {
    if (!j.is_object()) return;
    const Record blank{};
    KeyCollector known;
    Fields(known, blank);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '_') continue;  // authors' notes
        if (!known.keys.count(it.key())) out.push_back(path.empty() ? it.key() : path + "." + it.key());
    }
    const ListWalker lists{j, path, out};
    Fields(lists, blank);
}

template <class Item>
bool OwnedOrSelected(const Item& item) {
    return item.isPurchased || item.isUnlockedForRewarded || item.isSelected;
}

}  // namespace

std::string ToJson(const Database& database) { return Dump(database); }
std::string ToJson(const DatabaseSerialize& owned) { return Dump(owned); }
std::string ToJson(const ProgressDataList& list) { return Dump(list); }

std::optional<Database> DatabaseFromJson(std::string_view text, std::string* error) {
    return Parse<Database>(text, error);
}

std::optional<Database> DatabaseFromTree(const Json& tree, std::string* error) { return ParseTree<Database>(tree, error); }

std::optional<DatabaseSerialize> DatabaseSerializeFromJson(std::string_view text, std::string* error) {
    return Parse<DatabaseSerialize>(text, error);
}

std::optional<ProgressDataList> ProgressDataListFromJson(std::string_view text, std::string* error) {
    return Parse<ProgressDataList>(text, error);
}

// A text that isn't JSON gives an empty list, the same as a text without unknown keys, so an empty
// result doesn't show that the text parses.
std::vector<std::string> UnknownDatabaseKeys(std::string_view text) {
    std::vector<std::string> out;
    Json j = engine::ReadJson(text);
    if (!j.is_discarded()) FindUnknown<Database>(j, "", out);
    return out;
}

// Stops at the first broken rule and returns its text; an empty string means the catalogue passed.
// The rules match what StoreController assumes when it grants starting items, looks up skins and
// charges for upgrades.
std::string CheckCatalogue(const Database& database) {
    auto weaponAt = [](std::size_t i) { return ItemPath("", "databaseWeaponItems", i); };
    auto outfitAt = [](std::size_t i) { return ItemPath("", "databaseOutfitItems", i); };
    const DatabaseWeaponItem* first = nullptr;
    std::set<std::int32_t> ids;
    for (std::size_t i = 0; i < database.databaseWeaponItems.size(); ++i) {
        const DatabaseWeaponItem& w = database.databaseWeaponItems[i];
        if (!ids.insert(w.id).second) return weaponAt(i) + ": weapon id " + std::to_string(w.id) + " is used twice";
        if (w.id == 1 && !first) first = &w;
        // Entry k holds what level k costs. UpgradeItem charges the entry one above the current
        // level, so entries 1 to 3 can be bought and entry 0 stands for the unimproved weapon.
        if (w.databaseUpgradeItems.size() != 4)
            return weaponAt(i) + ": weapon " + std::to_string(w.id) + " has " +
                   std::to_string(w.databaseUpgradeItems.size()) + " upgrade entries, not 4 (levels 0 to 3)";
        for (std::size_t k = 0; k < w.databaseSkinItems.size(); ++k) {
            const DatabaseSkinItem& s = w.databaseSkinItems[k];
            // Position and index have to agree because the store uses both: the first run marks
            // the front skin as owned, while UnlockWeapon looks up the base skin by index 0.
            if (s.index != static_cast<std::int32_t>(k))
                return ItemPath(weaponAt(i), "databaseSkinItems", k) + ": skin index " + std::to_string(s.index) +
                       " where " + std::to_string(k) + " is expected (skins are listed in index order from 0)";
            // OwnedCopy takes a weapon's skins over with their flags, so a flag set in the
            // catalogue would give the skin away together with the weapon.
            if (OwnedOrSelected(s))
                return ItemPath(weaponAt(i), "databaseSkinItems", k) + ": a catalogue skin can't be owned or selected";
        }
        if (OwnedOrSelected(w))
            return weaponAt(i) + ": a catalogue weapon can't be owned or selected";
    }
    if (!first) return "databaseWeaponItems: no weapon with id 1 (the weapon every player starts with)";
    if (first->databaseSkinItems.empty()) return "databaseWeaponItems: weapon 1 has no skin";
    // The set starts again for outfits: an outfit may have the same id as a weapon, but not as
    // another outfit.
    ids.clear();
    bool outfitOne = false;
    for (std::size_t i = 0; i < database.databaseOutfitItems.size(); ++i) {
        const DatabaseOutfitItem& o = database.databaseOutfitItems[i];
        if (!ids.insert(o.id).second) return outfitAt(i) + ": outfit id " + std::to_string(o.id) + " is used twice";
        if (o.id == 1) outfitOne = true;
        if (OwnedOrSelected(o))
            return outfitAt(i) + ": a catalogue outfit can't be owned or selected";
    }
    if (!outfitOne) return "databaseOutfitItems: no outfit with id 1 (the outfit every player starts with)";
    return {};
}

}  // namespace game
