// Stored settings as another program (or a damaged disk) may leave them: rows
// of any kind and value, or a file of any bytes. Opening and reading never
// crash; a file that can't be read is reported as a SettingsError.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "FuzzSupport.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"

namespace {

// Rows from the input: [key length][key][kind][value type][value bytes...].
void WriteRows(const std::string& path, const std::uint8_t* data, std::size_t size) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    std::size_t i = 0;
    while (insert && i + 3 <= size) {
        const std::size_t keyByte = data[i++];
        const std::size_t keyLength = std::min<std::size_t>(keyByte, size - i);
        sqlite3_bind_text(insert, 1, reinterpret_cast<const char*>(data + i), static_cast<int>(keyLength), SQLITE_TRANSIENT);
        i += keyLength;
        if (i + 2 > size) break;
        sqlite3_bind_int(insert, 2, static_cast<std::int8_t>(data[i++]));
        const int valueType = data[i++] % 5;
        // Each length byte is read before measuring what is left (one statement
        // would leave the order to the compiler, and g++ measures first).
        const std::size_t lengthByte = i < size ? data[i++] : 0;
        const std::size_t valueLength = std::min<std::size_t>(lengthByte, size - i);
        std::int64_t number = 0;
        for (std::size_t k = 0; k < std::min<std::size_t>(valueLength, 8); ++k) number = (number << 8) | data[i + k];
        switch (valueType) {
            case 0: sqlite3_bind_int64(insert, 3, number); break;
            case 1: {
                double d;
                std::memcpy(&d, &number, sizeof d);
                sqlite3_bind_double(insert, 3, d);
                break;
            }
            case 2: sqlite3_bind_text(insert, 3, reinterpret_cast<const char*>(data + i), static_cast<int>(valueLength), SQLITE_TRANSIENT); break;
            case 3: sqlite3_bind_blob(insert, 3, data + i, static_cast<int>(valueLength), SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(insert, 3); break;
        }
        i += valueLength;
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetEnabled(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const auto dir = fuzz::Scratch() / "settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "settings.db").string();
    if (data[0] & 1)
        fuzz::WriteFile(path, fuzz::Text(data + 1, size - 1));  // a damaged file
    else
        WriteRows(path, data + 1, size - 1);
    try {
        auto store = engine::SettingsStore::OpenFile(path);
        for (const std::string& key : store->Keys()) {
            (void)store->HasKey(key);
            (void)store->GetInt(key, 7);
            (void)store->GetFloat(key, 7.0f);
            (void)store->GetString(key, "default");
        }
        store->SetInt("Level", 3);
        if (store->GetInt("Level", 0) != 3) __builtin_trap();
    } catch (const engine::SettingsError&) {
    }
    return 0;
}
