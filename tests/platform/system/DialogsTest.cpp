/*
 * Checks that a scripted answer stands in for the player and that each dialog shown leaves a
 * record. The script must be set before the dialog is shown, because the callback has already run
 * when ShowRateDialog returns. An empty answer closes the dialog without a callback.
 */
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include "support/Harness.h"

namespace skewers::testing {
namespace {

class DialogsTest : public EngineTest {
 protected:
  // The responder is static and would otherwise carry over into the next test.
  ~DialogsTest() override { Dialogs::SetResponder({}); }
};

TEST_F(DialogsTest, ScriptedAnswerReachesTheCallbackAndTheRecord) {
  Dialogs::SetScriptedAnswer("1");
  RunFrames(2);
  std::vector<std::string> answers;
  Dialogs::ShowRateDialog({"T", "M", "Yes", "Later", "No", "app"}, [&](const std::string& c) { answers.push_back(c); });
  EXPECT_EQ(answers, (std::vector<std::string>{"1"}));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  const DialogRecord& d = Dialogs::Shown()[0];
  EXPECT_EQ(d.kind, DialogRecord::Kind::Rate);
  EXPECT_EQ(d.buttons, (std::vector<std::string>{"Yes", "Later", "No"}));
  EXPECT_EQ(d.appId, "app");
  EXPECT_EQ(d.answer, "1");
  EXPECT_EQ(d.frame, 2);
}

TEST_F(DialogsTest, EmptyScriptedAnswerDismissesWithoutCallingBack) {
  Dialogs::SetScriptedAnswer("");
  bool called = false;
  Dialogs::ShowRateDialog({}, [&](const std::string&) { called = true; });
  Dialogs::ShowAlert({"Oy!", "m", "Ok"});
  EXPECT_FALSE(called);
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  // The answer is optional: a dismissed dialog holds none, rather than an empty string.
  EXPECT_FALSE(Dialogs::Shown()[0].answer);
  EXPECT_EQ(Dialogs::Shown()[1].kind, DialogRecord::Kind::Alert);
  Restart({});
  EXPECT_TRUE(Dialogs::Shown().empty()) << "each run keeps its own record";
}

}  // namespace
}  // namespace skewers::testing
