// The worked example of docs/ui.md builds, lays out as its notes say and reacts to taps as the
// page promises, so the page cannot drift from the toolkit.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "UITestSupport.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "support/HeadlessWindow.h"
#include "support/Pointer.h"

namespace skewers::testing {

/// Stands in for the window building block the example binds, recording its calls.
class ExampleFunctions final : public Component {
  SKEWERS_TYPE(ExampleFunctions, Component, "Tests.ExampleFunctions")

 public:
  std::vector<std::string> closed;
  void Reflect(Reflector& r) override {
    r.Op("关闭面板", [this](const OpArgs& a) { closed.push_back(a.text()); });
  }
};
SKEWERS_REGISTER_COMPONENT(ExampleFunctions);

namespace {

/// The JSON of the code block that follows the heading "A worked example: the settings window" in
/// docs/ui.md.
std::string WorkedExample() {
  std::ifstream in(std::string(SKEWERS_TEST_FIXTURES) + "/../../docs/ui.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string page = all.str();
  const std::size_t heading = page.find("A worked example: the settings window");
  const std::size_t start = page.find("```json\n", heading);
  const std::size_t end = page.find("```\n", start + 8);
  if (heading == std::string::npos || start == std::string::npos || end == std::string::npos)
    throw std::runtime_error("docs/ui.md has no worked example");
  nlohmann::json window = nlohmann::json::parse(page.substr(start + 8, end - start - 8));
  // The building block and the localisation component live above the engine: a stand-in takes
  // the block's calls, and the localiser (which needs its manager) is left out.
  std::function<void(nlohmann::json&)> adapt = [&](nlohmann::json& value) {
    if (value.is_string() && value == "Sub_UIFunctions") value = "ExampleFunctions";
    if (value.is_object() && value.contains("components")) {
      nlohmann::json kept = nlohmann::json::array();
      for (const auto& c : value["components"])
        if (c.value("type", "") != "Localizer") kept.push_back(c);
      value["components"] = kept;
    }
    if (value.is_structured())
      for (auto& inner : value) adapt(inner);
  };
  adapt(window);
  return window.dump();
}

class UIDocExampleTest : public EngineTest {
 protected:
  static constexpr int kWidth = 720, kHeight = 1280;
  UIDocExampleTest() {
    window = OpenHeadlessWindow(kWidth, kHeight);
  }
  ~UIDocExampleTest() override { window.reset(); }

  void Tap(float x, float y) {
    PushClick(static_cast<int>(x), kHeight - static_cast<int>(y));
    RunFrames(1);
  }
  static Vector3 Centre(GameObject& go) {
    Vector3 c[4];
    go.GetComponent<RectTransform>()->GetWorldCorners(c);
    return (c[0] + c[2]) / 2;
  }

  std::unique_ptr<Window> window;
};

TEST_F(UIDocExampleTest, TheSettingsWindowOfTheGuideBuildsLaysOutAndReactsAsItsNotesSay) {
  auto t = Template::Parse(WorkedExample(), "docs/ui.md");
  ASSERT_TRUE(t);
  GameObject* root = Instantiate(*t);
  ASSERT_TRUE(root);
  RunFrames(1);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
  EXPECT_FALSE(log.Contains("", LogLevel::Warning));

  Vector3 c[4];
  root->transform().Find("Panel")->gameObject().GetComponent<RectTransform>()->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 60, 1e-2) << "600 wide, centred on a 720 screen";
  EXPECT_NEAR(c[2].y, 990, 1e-2) << "700 high, centred on a 1280 screen";
  GameObject& close = root->transform().Find("Panel/Close")->gameObject();
  close.GetComponent<RectTransform>()->GetWorldCorners(c);
  EXPECT_NEAR(c[0].y, 290 + 40, 1e-2) << "40 above the panel's bottom edge";

  ExampleFunctions& functions = *root->transform().Find("Functions")->gameObject().GetComponent<ExampleFunctions>();
  const Vector3 closeAt = Centre(close);
  Tap(closeAt.x, closeAt.y);
  EXPECT_EQ(functions.closed, std::vector<std::string>{"设置"}) << "the close button's bound call";
  Tap(20, 20);
  EXPECT_EQ(functions.closed.size(), 1u) << "a tap on the shade outside the panel closes nothing";

  Toggle& music = *root->transform().Find("Panel/Music")->gameObject().GetComponent<Toggle>();
  const bool wasOn = music.isOn();
  const Vector3 row = Centre(music.gameObject());
  Tap(row.x + 150, row.y);  // on the row, right of the checkbox, over the label
  EXPECT_NE(music.isOn(), wasOn) << "a tap anywhere on the row turns the toggle over";
  Slider& volume = *root->transform().Find("Panel/Volume")->gameObject().GetComponent<Slider>();
  EXPECT_FLOAT_EQ(volume.value(), 0.8f);
}

}  // namespace
}  // namespace skewers::testing
