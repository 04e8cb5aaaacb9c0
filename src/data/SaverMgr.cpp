/*
 * Moves record texts and integers between the templates in the header and the default key-value
 * store. The header turns records into JSON and back; this code handles encoding, flushing and the
 * handling of unreadable texts.
 */
#include "data/SaverMgr.h"

#include "data/EncryptHelper.h"
#include "platform/storage/KeyValueStore.h"

namespace skewers {

KeyValueStore& SaverMgr::TheStore() { return KeyValueStore::Default(); }

bool SaverMgr::HasKey(const std::string& key) const { return TheStore().HasKey(key); }

// The store keeps no mark of encoding, so `useDecoding` must match the `useEncoding` the text was
// saved with.
std::string SaverMgr::Fetch(const std::string& key, bool useDecoding) const {
  std::string text = TheStore().GetString(key);
  if (useDecoding) text = EncryptHelper::AESDecrypt(text);
  return text;
}

bool SaverMgr::Store(const std::string& key, const std::string& text, bool useEncoding) {
  KeyValueStore& store = TheStore();
  store.SetString(key, useEncoding ? EncryptHelper::AESEncrypt(text) : text);
  return store.Flush();  // a failed flush is logged by the store, with its cause
}

void SaverMgr::SaveInt(std::string_view key, std::int32_t value) { TheStore().SetInt(key, value); }

std::int32_t SaverMgr::LoadInt(std::string_view key, std::int32_t defaultValue) {
  KeyValueStore& store = TheStore();
  // Asking for the key first tells a stored value equal to the default from an absent one. Setting
  // the default below means a second load of that key finds it and logs nothing.
  if (store.HasKey(key)) return store.GetInt(key, defaultValue);
  Log::Error("no such key for int " + std::string(key));
  store.SetInt(key, defaultValue);
  return defaultValue;
}

void SaverMgr::LogUnreadable(const std::string& key, const std::string& error) const {
  Log::Error("SaverMgr: the record stored under " + key + " cannot be read: " +
             (error.empty() ? std::string("it is empty or does not decode") : error));
}

void SaverMgr::KeepUnreadable(const std::string& key, const std::string& error) {
  KeyValueStore& store = TheStore();
  const std::string side = key + std::string(kUnreadableSuffix);
  // Copies the raw stored text, still encoded if it was, and leaves the original key untouched. A
  // later unreadable text under the same key replaces this copy.
  store.SetString(side, store.GetString(key));
  const bool kept = store.Flush();
  Log::Error("SaverMgr: the record stored under " + key + " cannot be read (" +
             (error.empty() ? std::string("it is empty or does not decode") : error) + "); " +
             (kept ? "it is kept under " + side : "it stays as it is in the store, and a copy under " + side +
                                                       " could not be saved") +
             ", and the first row of the table is used instead");
}

}  // namespace skewers
