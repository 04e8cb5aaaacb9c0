// Every text a player reads in the game's windows comes from the string table, in Chinese and in
// English, and fits where the window puts it on a 540×960 screen: each window of the game is
// opened in the real start scene, once per language, and every Text of it is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GameScreensFixture.h"
#include "data/LocalizeMgr.h"
#include "data/Localizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace skewers::testing {
namespace {

/// Every window type of the game.
const std::vector<std::string> kWindows = {"主菜单", "输入面板", "后续食物", "订单", "游戏信息", "游戏内", "金钱",
                                           "胜利",   "失败",     "无广告失败", "暂停", "设置",     "弹窗", "发行面板"};

bool HasCjk(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0xE0) return true;  // the lead byte of a three-byte UTF-8 character: CJK and beyond
  return false;
}
bool HasLatinLetter(std::string_view s) {
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

class WindowTextsTest : public GameScreensTest {
 protected:
  WindowTextsTest() {
    localize = Game::GetMgr<LocalizeMgr>();
    OpenAll();
  }

  /// Opens every window together, as the game flow opens several, and runs until all have shown.
  void OpenAll() {
    for (const std::string& type : kWindows) ui->CreateMain(type);
    RunFor(500);
  }

  /// What the Localizer on a text's object asks for, in the current language.
  std::string Wanted(const Localizer& l) const {
    return l.keyId != 0 ? localize->GetByKey(l.keyId) : localize->GetByKey(l.keyString);
  }
  /// "window: Object/Path" for messages.
  static std::string Where(const std::string& type, const GameObject& go) {
    std::string path = go.name();
    for (const GameObject* p = go.parent(); p && !p->GetComponent<UIMain>(); p = p->parent()) path = p->name() + "/" + path;
    return type + ": " + path;
  }

  LocalizeMgr* localize = nullptr;
};

TEST_F(WindowTextsTest, EveryTextOfEveryWindowIsTheStringTablesInTheLanguageChosen) {
  ASSERT_NE(localize, nullptr);
  struct Language {
    std::int32_t code;
    const char* name;
  };
  int localised = 0;
  for (const Language lang : {Language{6, "Chinese"}, Language{10, "English"}}) {
    // The language is the player's from the start; the screens' own texts are written as they
    // show and as a level starts, so a level is started and every window opened again.
    localize->ChangeLanguage(lang.code);
    StartLevel(1);
    for (const std::string& type : kWindows) ui->Close(type, false);
    RunFor(300);
    OpenAll();
    for (const std::string& type : kWindows) {
      UIMain* window = ui->Get(type);
      ASSERT_NE(window, nullptr) << type;
      for (Text* text : window->gameObject().GetComponentsInChildren<Text>(true)) {
        const std::string where = Where(type, text->gameObject()) + " in " + lang.name;
        if (const Localizer* l = text->gameObject().GetComponent<Localizer>()) {
          ++localised;
          const std::string wanted = Wanted(*l);
          EXPECT_NE(wanted, LocalizeMgr::kNotFound) << where << ": the key '" << l->keyString << "' is in the table";
          EXPECT_EQ(text->text(), wanted) << where;
        } else if (lang.code == 10) {
          EXPECT_FALSE(HasCjk(text->text())) << where << ": a fixed text '" << text->text() << "'";
        } else {
          EXPECT_FALSE(HasLatinLetter(text->text())) << where << ": a fixed text '" << text->text() << "'";
        }
      }
    }
  }
  EXPECT_GE(localised, 2 * 20) << "the labels, titles and messages of the windows";
}

TEST_F(WindowTextsTest, EveryShownTextFitsItsPlaceAndIsReadableAt540x960InBothLanguages) {
  ASSERT_NE(localize, nullptr);
  StartLevel(1);  // the caption and the order rows show what they show in play
  RunFor(4000);
  for (const std::int32_t lang : {6, 10}) {
    localize->ChangeLanguage(lang);
    RunFrames(1);
    for (const std::string& type : kWindows) {
      UIMain* window = ui->Get(type);
      ASSERT_NE(window, nullptr) << type;
      for (Text* text : window->gameObject().GetComponentsInChildren<Text>(true)) {
        if (text->text().empty()) continue;
        const std::string where = Where(type, text->gameObject()) + " '" + text->text() + "'";
        const TextLayoutResult& layout = text->Layout();
        const Rect r = text->rectTransform().rect();
        const float scale = text->PixelScale();
        EXPECT_GE(layout.pixelSize, 14) << where << ": readable on a 540×960 screen";
        for (int line : layout.caretLine) EXPECT_GE(line, 0) << where << ": no line is dropped";
        EXPECT_LE(layout.width, r.width * scale + 1) << where << ": its lines fit its width";
        EXPECT_LE(layout.height, r.height * scale + 2) << where << ": its lines fit its height";
        EXPECT_LE(static_cast<int>(layout.lines.size()), 2) << where << ": a label of one or two lines";
        // The letters as drawn keep clear of the pictures beside them (an icon on a button).
        if (!text->gameObject().activeInHierarchy() || layout.lines.empty()) continue;
        Vector3 c[4];
        text->rectTransform().GetWorldCorners(c);
        int left = layout.lines[0].x;
        for (const TextLine& l : layout.lines) left = std::min(left, l.x);
        const float x0 = c[0].x + static_cast<float>(left), x1 = x0 + static_cast<float>(layout.width);
        for (const auto& sibling : text->gameObject().parent()->children()) {
          Image* picture = sibling->GetComponent<Image>();
          if (sibling.get() == &text->gameObject() || !sibling->activeInHierarchy() || !picture || !picture->enabled())
            continue;
          Vector3 p[4];
          picture->rectTransform().GetWorldCorners(p);
          const bool sideBySide = p[0].y < c[1].y && p[1].y > c[0].y;
          EXPECT_FALSE(sideBySide && p[0].x < x1 - 1 && p[2].x > x0 + 1)
              << where << " runs into '" << sibling->name() << "' (" << x0 << ".." << x1 << " against " << p[0].x
              << ".." << p[2].x << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace skewers::testing
