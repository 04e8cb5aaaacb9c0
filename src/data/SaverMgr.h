// SaverMgr: the save store — records kept between runs in the key-value store, one record (or
// one list of records) per key, as their one-line JSON text, optionally AES-encoded.
//
//   saver->Save(*player);                                  // "Pellow.Common.PlayerData"
//   std::optional<PlayerData> p = saver->LoadData<PlayerData>();
//
// The key of record type T is T's qualified name, followed by "_" and the extra key when one
// is given. Save and SaveArr flush the store at once (one durable transaction each); SaveInt
// waits for the next flush. A list is stored as its records' texts joined by line feeds.
//
// A stored player record that cannot be read (text that is not the record's JSON, or an
// encoding that does not decode) never leaves the game without one: LoadData keeps the
// unreadable text under the key followed by ".unreadable", logs an error and starts from the
// first row of the record's table. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Game.h"
#include "core/QuilManager.h"
#include "data/ConfigMgr.h"
#include "data/JsonHelper3.h"

namespace skewers {

class KeyValueStore;

class SaverMgr : public QuilManager {
  SKEWERS_TYPE(SaverMgr, QuilManager, "Quil.SaverMgr")

 public:
  /// What follows a record's key for the copy of an unreadable stored text.
  static constexpr std::string_view kUnreadableSuffix = ".unreadable";

  /// The store key of T with `extraKey`.
  template <class T>
  static std::string KeyOf(std::string_view extraKey = {}) {
    std::string key(T::StaticType().fullName);
    if (!extraKey.empty()) key.append("_").append(extraKey);  // appended in place: GCC 12 misreads "_" + string as overlapping
    return key;
  }

  /// Stores `serializedClass` under its key and flushes the store. False when the flush did
  /// not reach the disk (the store has logged why, once); the record is then kept in memory
  /// for the rest of the run.
  template <class T>
  bool Save(const T& serializedClass, std::string_view extraKey = {}, bool useEncoding = false) {
    return Store(KeyOf<T>(extraKey), _Serialize(serializedClass), useEncoding);
  }
  /// The stored record; a newly constructed T when the key is absent; none (after an error log
  /// naming the key) when the stored text cannot be read.
  template <class T>
  std::optional<T> Load(std::string_view extraKey = {}, bool useDecoding = false) {
    const std::string key = KeyOf<T>(extraKey);
    if (!HasKey(key)) return T{};
    std::string error;
    std::optional<T> record = JsonHelper3::FromJson<T>(Fetch(key, useDecoding), error);
    if (!record) LogUnreadable(key, error);
    return record;
  }
  /// The stored record; when the key is absent, logs "New Data  " + T's qualified name at debug
  /// level and gives a copy of the first row of T's table, writing nothing. An unreadable
  /// stored text is kept aside (see above) and the first row is given too. Throws
  /// ConfigException when T has no table (or it is empty) and the table is needed.
  template <class T>
  std::optional<T> LoadData(std::string_view extraKey = {}, bool useDecoding = false) {
    const std::string key = KeyOf<T>(extraKey);
    if (HasKey(key)) {
      std::string error;
      std::optional<T> record = JsonHelper3::FromJson<T>(Fetch(key, useDecoding), error);
      if (record) return record;
      KeepUnreadable(key, error);
    } else {
      Log::Debug("New Data  " + std::string(T::StaticType().fullName));
    }
    return FirstRow<T>();
  }
  /// Stores the records, their texts joined by line feeds (none after the last; an empty list
  /// stores the empty text), and flushes the store. False when the flush failed, as for Save.
  template <class T>
  bool SaveArr(const std::vector<T>& serializedClass, std::string_view extraKey = {}, bool useEncoding = false) {
    std::string text;
    for (const T& record : serializedClass) text += _Serialize(record) + "\n";
    if (!text.empty()) text.pop_back();
    return Store(KeyOf<T>(extraKey), text, useEncoding);
  }
  /// The stored records in order; none (after "New Data  " + T's qualified name at debug level)
  /// when the key is absent. A line that cannot be read is logged and left out.
  template <class T>
  std::optional<std::vector<T>> LoadArr(std::string_view extraKey = {}, bool useDecoding = false) {
    const std::string key = KeyOf<T>(extraKey);
    if (!HasKey(key)) {
      Log::Debug("New Data  " + std::string(T::StaticType().fullName));
      return std::nullopt;
    }
    return JsonHelper3::FromJsonArr<T>(Fetch(key, useDecoding), "\n");
  }

  /// Sets the integer under `key` itself, without flushing.
  void SaveInt(std::string_view key, std::int32_t value);
  /// The integer under `key`; when absent, logs "no such key for int " + key at error level,
  /// sets `defaultValue` under it (without flushing) and gives it.
  std::int32_t LoadInt(std::string_view key, std::int32_t defaultValue = 0);

  /// The record's JSON text form.
  template <class T>
  static std::string _Serialize(const T& toSerialize) {
    return JsonHelper3::ToJson(toSerialize);
  }
  /// The record read from its JSON text form; none (logged) when the text is not one.
  template <class T>
  static std::optional<T> _DeSerialize(std::string_view toDeSerialize) {
    return JsonHelper3::FromJson<T>(toDeSerialize);
  }

 private:
  template <class T>
  static T FirstRow();
  bool HasKey(const std::string& key) const;
  /// The stored string, decoded when asked (the empty text when decoding fails).
  std::string Fetch(const std::string& key, bool useDecoding) const;
  /// Sets the text (encoded when asked) and flushes; the flush's result.
  bool Store(const std::string& key, const std::string& text, bool useEncoding);
  void LogUnreadable(const std::string& key, const std::string& error) const;
  /// Copies the stored text of `key` to its side key, flushes and logs the fault.
  void KeepUnreadable(const std::string& key, const std::string& error);
  static KeyValueStore& TheStore();
};

template <class T>
T SaverMgr::FirstRow() {
  ConfigMgr* configMgr = Game::GetMgr<ConfigMgr>();
  if (!configMgr) throw ConfigException("ConfigComponent not found key: " + std::string(T::StaticType().fullName));
  const std::shared_ptr<T> row = configMgr->GetOne<T>();
  return JsonHelper3::Clone(*row);
}

}  // namespace skewers
