// Localisation: the language choice from the system language, lookups by key id and text key,
// the change callbacks, and Localizer components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/LocalizeMgr.h"
#include "data/Localizer.h"
#include "platform/ui/Text.h"
#include "data/SystemLanguage.h"
#include "platform/scene/Template.h"

namespace skewers {
namespace {

using testing::DataTest;

TEST(SystemLanguageTest, LocaleNamesMapToTheGamesLanguageCodes) {
  // The region or script part decides: TW, HK and Hant are traditional, CN, SG and Hans
  // simplified, and a bare "zh" has a value of its own. Letter case does not matter ("ZH_sg"), nor
  // does an encoding suffix. Names of other languages, "C" and the empty name give Other instead
  // of failing.
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_Hans", SystemLanguage::ChineseSimplified},
      {"ZH_sg", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::Chinese},
      {"en_US.UTF-8", SystemLanguage::English},
      {"en", SystemLanguage::English},
      {"fr_FR.UTF-8@euro", SystemLanguage::Other},
      {"de", SystemLanguage::Other},
      {"C", SystemLanguage::Other},
      {"", SystemLanguage::Other},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

class LocalizeTest : public DataTest {
 protected:
  // The table is written here so that it exists before Manager() calls Configs(). The key ids
  // differ from the row ids on purpose of the lookups: row 1 is found under 17, not under 1.
  LocalizeTest() {
    WriteTable("Strings", R"({"configType":"StringLocalizationConfig","configs":[
        {"_id":1,"keyID":17,"key":"rateTitle","cn":"喜欢吗？","en":"Enjoying it?"},
        {"_id":2,"keyID":38,"key":"levelCaption","cn":"第{0}关","en":"Level {0}"},
        {"_id":3,"keyID":5,"key":"appId","cn":"com.example","en":"com.example"}]})");
  }
  // The override is static and outlives the fixture, so it is cleared here; otherwise the next
  // test would inherit this test's locale.
  ~LocalizeTest() override { LocalizeMgr::SetSystemLanguageOverride({}); }

  /// The manager on a device whose system language is `locale`, before its first frame.
  LocalizeMgr& Manager(const std::string& locale) {
    // The language is chosen in the first frame, not when the manager is added, so the override
    // must be in place before the caller runs a frame.
    LocalizeMgr::SetSystemLanguageOverride(locale);
    Configs();
    return *Game::AddMgr<LocalizeMgr>();
  }
};

TEST_F(LocalizeTest, TheSystemLanguageChoosesChineseForEveryChineseFormAndEnglishOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh_TW", "喜欢吗？"}, {"zh_CN", "喜欢吗？"}, {"zh", "喜欢吗？"}, {"fr_FR", "Enjoying it?"}, {"en_GB", "Enjoying it?"}};
  for (const auto& [locale, title] : cases) {
    // A manager makes its first choice once, so each locale needs a restart and a new manager. The
    // table written by the constructor survives the restart.
    Restart({});
    LocalizeMgr& mgr = Manager(locale);
    EXPECT_EQ(mgr.currentLang, 0) << "no language before the first frame";
    RunFrames(1);
    EXPECT_EQ(mgr.GetByKey(17u), title) << locale;
    EXPECT_EQ(mgr.GetByKey("rateTitle"), title) << locale;
  }
}

TEST_F(LocalizeTest, MissingKeysGiveNotFound) {
  LocalizeMgr& mgr = Manager("en_US");
  RunFrames(1);
  EXPECT_EQ(mgr.GetByKey(99u), "Not found");
  EXPECT_EQ(mgr.GetByKey("nothing"), "Not found");
  // locals is indexed by language and then by key id. With 38 gone from language 10,
  // "levelCaption" still resolves to 38, but the second step finds no text.
  mgr.locals[10].erase(38);  // a text key whose id has no text in the current language
  EXPECT_EQ(mgr.GetByKey("levelCaption"), "Not found");
  // The Chinese map was not touched, so the same key works again; the miss belonged to one
  // language and not to the key.
  mgr.ChangeLanguage(40);
  EXPECT_EQ(mgr.GetByKey("levelCaption"), "第{0}关");
}

TEST_F(LocalizeTest, ALookupBeforeTheFirstChoiceIsAnErrorForTheCaller) {
  LocalizeMgr& mgr = Manager("en");
  // No frame has run, so there is no current language. That case throws, whereas a missing key
  // gives the text "Not found".
  EXPECT_THROW(mgr.GetByKey(17u), std::logic_error);
}

TEST_F(LocalizeTest, TheFirstChoiceAndEveryRealChangeCallTheCallbacksOnce) {
  LocalizeMgr& mgr = Manager("fr");
  int calls = 0;
  // The callback is registered under an owner pointer, which is also the handle for removing it.
  // It is added before the first frame so that it hears the first choice too.
  mgr.AddChangeCallback(this, [&] { ++calls; });
  RunFrames(1);
  EXPECT_EQ(mgr.currentLang, 10);
  EXPECT_EQ(calls, 1);
  // The comparison is made on the language a code resolves to: 10, 14 and the default for "fr" all
  // end at 10, which is already current, so the count stays at 1.
  mgr.ChangeLanguage(10);
  mgr.ChangeLanguage(14);  // another language without strings reads English too
  mgr.SetDefualtLanguage();
  EXPECT_EQ(calls, 1) << "changing to the current language calls nothing";
  // Code 41 is stored as 6, the language that holds the Chinese texts. As 6 differs from 10, this
  // is a real change and the count goes from 1 to 2.
  mgr.ChangeLanguage(41);
  EXPECT_EQ(mgr.currentLang, 6);
  EXPECT_EQ(calls, 2);
  mgr.RemoveChangeCallbacks(this);
  // Going from 6 to 10 is a real change, so an unchanged count can only come from the removal.
  mgr.ChangeLanguage(10);
  EXPECT_EQ(calls, 2);
}

TEST_F(LocalizeTest, ACallbackMayRemoveAnotherDuringAChange) {
  LocalizeMgr& mgr = Manager("en");
  RunFrames(1);
  int other = 0;
  int second = 0;
  // This callback runs first and removes the next one while the change is still being announced.
  // The announcement must neither call the removed entry nor lose its place and skip the third.
  // The addresses of the counters serve only as distinct owners.
  mgr.AddChangeCallback(this, [&] { mgr.RemoveChangeCallbacks(&other); });
  mgr.AddChangeCallback(&other, [&] { ++other; });
  mgr.AddChangeCallback(&second, [&] { ++second; });
  mgr.ChangeLanguage(6);
  EXPECT_EQ(other, 0) << "removed before its turn";
  EXPECT_EQ(second, 1);
}

TEST_F(LocalizeTest, ADuplicateKeyStopsTheLoadingThere) {
  // This replaces the fixture's table, so it has to come before Manager(). Row 2 has a fresh key
  // id but repeats the key "a"; row 3 is valid by itself and shows whether loading went on.
  WriteTable("Strings", R"({"configType":"StringLocalizationConfig","configs":[
      {"_id":1,"keyID":1,"key":"a","cn":"甲","en":"A"},
      {"_id":2,"keyID":2,"key":"a","cn":"乙","en":"B"},
      {"_id":3,"keyID":3,"key":"c","cn":"丙","en":"C"}]})");
  LocalizeMgr& mgr = Manager("en");
  RunFrames(1);
  EXPECT_TRUE(log.Contains("LocalizeMgr: the string table holds key \"a\" or key id 2 twice", LogLevel::Error));
  // Rows read before the duplicate stay usable, while those after it are absent even under their
  // own unique id.
  EXPECT_EQ(mgr.GetByKey(1u), "A");
  EXPECT_EQ(mgr.GetByKey(3u), "Not found");
}

class LocalizerTest : public LocalizeTest {
 protected:
  /// A Localizer whose delivered texts go to `heard`.
  Localizer& AddLocalizer(std::uint32_t keyId, const std::string& keyString, std::vector<std::string>& heard) {
    GameObject& go = GameObject::Create("caption");
    // The object stays inactive until the keys and the listener are set, so the component does not
    // start work with default keys or deliver a text nobody hears.
    go.SetActive(false);
    Localizer& l = go.AddComponent<Localizer>();
    l.keyId = keyId;
    l.keyString = keyString;
    // The vector is captured by reference and must outlive the deliveries of the Localizer.
    l.事件.AddListener([&heard](const std::string& text) { heard.push_back(text); });
    go.SetActive(true);
    return l;
  }
};

TEST_F(LocalizerTest, ALocalizerDeliversItsTextBeforeItsFirstFrameAndAfterEachChange) {
  LocalizeMgr& mgr = Manager("zh_TW");
  log.Clear();  // the fixture holds the string table alone: the registry has named the others missing
  std::vector<std::string> byId;
  std::vector<std::string> byKey;
  AddLocalizer(17, "levelCaption", byId);
  AddLocalizer(0, "levelCaption", byKey);
  RunFrames(1);
  // Delivered by the manager's first choice and by the Localizer's own first frame.
  ASSERT_FALSE(byId.empty());
  // The number of deliveries is left open: the expected vector takes its size from the received
  // one, so each delivered text is checked. The assertion before it keeps two empty vectors from
  // passing as equal.
  EXPECT_EQ(byId, std::vector<std::string>(byId.size(), "喜欢吗？")) << "the key id wins when it is not 0";
  EXPECT_EQ(byKey, std::vector<std::string>(byKey.size(), "第{0}关")) << "key id 0 looks up by keyString";
  // After clearing, exactly one text is expected from the change, and it must arrive within
  // ChangeLanguage, as no frame runs in between.
  byKey.clear();
  mgr.ChangeLanguage(10);
  EXPECT_EQ(byKey, std::vector<std::string>{"Level {0}"});
  // The empty text is contained in any message, so this says that no error at all was logged.
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

TEST_F(LocalizerTest, ADestroyedLocalizerHearsNoMoreChanges) {
  LocalizeMgr& mgr = Manager("en");
  std::vector<std::string> heard;
  Localizer& l = AddLocalizer(38, "", heard);
  RunFrames(1);
  ASSERT_FALSE(heard.empty());
  const std::size_t before = heard.size();
  // A frame is run after Destroy so that the removal has taken effect before the callbacks are
  // inspected.
  Object::Destroy(&l.gameObject());
  RunFrames(1);
  // The Localizer was the only subscriber, so an empty list means it took its own callback away.
  EXPECT_TRUE(mgr.onChangeLanguage.empty());
  mgr.ChangeLanguage(6);
  EXPECT_EQ(heard.size(), before);
}

TEST_F(LocalizerTest, ALocalizerPlacedByATemplateReadsItsKeysAndRefusesANegativeKeyId) {
  Manager("en");
  auto t = Template::Parse(
      R"({"name":"Caption","components":[{"type":"Localizer","fields":{"keyId":38,"keyString":"x","autoText":false}}]})",
      "inline/Caption.json");
  ASSERT_NE(t, nullptr);
  GameObject* go = Instantiate(*t);
  ASSERT_NE(go, nullptr);
  Localizer* l = go->GetComponent<Localizer>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->keyId, 38u);
  EXPECT_EQ(l->keyString, "x");
  EXPECT_FALSE(l->autoText);
  std::vector<std::string> heard;
  // The listener is added after Instantiate but before the first frame, early enough to hear that
  // frame's delivery.
  l->事件.AddListener([&](const std::string& text) { heard.push_back(text); });
  RunFrames(1);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "Level {0}");

  auto bad = Template::Parse(R"({"name":"Bad","components":[{"type":"Localizer","fields":{"keyId":-1}}]})",
                             "inline/Bad.json");
  ASSERT_NE(bad, nullptr);
  // Parsing succeeds because the JSON is well formed; the negative value is refused when the field
  // is set, and that makes the whole instantiation give null.
  EXPECT_EQ(Instantiate(*bad), nullptr);
  EXPECT_TRUE(log.Contains("keyId", LogLevel::Error));
}

TEST_F(LocalizerTest, ALocalizerWithoutAManagerDoesNothing) {
  // Bus() is set up without a LocalizeMgr, so the component finds nothing to subscribe to and must
  // get through its frames with an empty mgr.
  Bus();
  std::vector<std::string> heard;
  Localizer& l = AddLocalizer(17, "", heard);
  RunFrames(2);
  EXPECT_FALSE(l.mgr);
  EXPECT_TRUE(heard.empty());
}

TEST_F(LocalizerTest, WithAutoTextTheLocalisedStringGoesIntoTheTextOfItsObjectAndFollowsTheLanguage) {
  LocalizeMgr& mgr = Manager("zh_TW");
  // The template does not set autoText, so the test relies on it being on by default.
  auto t = Template::Parse(R"({"name":"Caption","components":[
      {"type":"RectTransform"}, {"type":"Text","fields":{"text":"placeholder"}},
      {"type":"Localizer","fields":{"keyId":38}}]})",
                           "inline/Caption.json");
  ASSERT_NE(t, nullptr);
  GameObject* go = Instantiate(*t);
  ASSERT_NE(go, nullptr);
  RunFrames(1);
  Text* text = go->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "第{0}关");
  mgr.ChangeLanguage(10);
  // The Text is updated inside ChangeLanguage, without waiting for a frame.
  EXPECT_EQ(text->text(), "Level {0}");

  // Without autoText the text is left to the event's own listeners.
  auto plain = Template::Parse(R"({"name":"Plain","components":[
      {"type":"Text","fields":{"text":"kept"}}, {"type":"Localizer","fields":{"keyId":38,"autoText":false}}]})",
                               "inline/Plain.json");
  ASSERT_NE(plain, nullptr);
  GameObject* other = Instantiate(*plain);
  ASSERT_NE(other, nullptr);
  RunFrames(1);
  EXPECT_EQ(other->GetComponent<Text>()->text(), "kept");
}

}  // namespace
}  // namespace skewers
