#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/gl/DesktopModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/i18n/ArabicFixer.h"
#include "game/i18n/LanguageTestPanel.h"
#include "game/i18n/Languages.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

// Ink per column of a picture, left to right, cut to the columns that hold any.
using Profile = std::vector<double>;

Profile Trim(Profile columns) {
  const auto inked = [](double v) { return v > 0.0; };
  const auto first = std::find_if(columns.begin(), columns.end(), inked);
  const auto last = std::find_if(columns.rbegin(), columns.rend(), inked).base();
  if (first >= last) return {};
  return Profile(first, last);
}

// The profile squeezed or stretched to `bins` columns, each the mean ink of its share.
Profile Resample(const Profile& p, int bins) {
  Profile out(static_cast<std::size_t>(bins), 0.0);
  if (p.empty()) return out;
  for (int b = 0; b < bins; ++b) {
    const double from = static_cast<double>(b) * static_cast<double>(p.size()) / bins;
    const double to = static_cast<double>(b + 1) * static_cast<double>(p.size()) / bins;
    double sum = 0.0;
    int count = 0;
    for (auto i = static_cast<std::size_t>(from); i < p.size() && static_cast<double>(i) < to;
         ++i) {
      sum += p[i];
      ++count;
    }
    out[static_cast<std::size_t>(b)] = count > 0 ? sum / count : 0.0;
  }
  return out;
}

// Pearson correlation: 1 for the same shape of ink across the line, near 0 for unrelated ones.
double Correlation(const Profile& a, const Profile& b) {
  const auto mean = [](const Profile& p) {
    double s = 0.0;
    for (const double v : p)
      s += v;
    return s / static_cast<double>(p.size());
  };
  const double ma = mean(a);
  const double mb = mean(b);
  double ab = 0.0;
  double aa = 0.0;
  double bb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The same words laid out by Pango (its own bidi and shaping, read from logical text) in the
// same font: how the line must look.
Profile PangoProfile(const std::string& logical, int pixelSize) {
  const testing_support::TempDir dir;
  const std::string textFile = dir.str() + "/words.txt";
  const std::string png = dir.str() + "/words.png";
  std::ofstream(textFile) << logical;
  const testing_support::RunResult run = testing_support::RunCommand(
      "pango-view --no-display --pixels --font='DejaVu Sans " + std::to_string(pixelSize) +
      "' --output='" + png + "' '" + textFile + "'");
  EXPECT_EQ(run.exitCode, 0) << "pango-view (Debian's pango1.0-tools, scripts/setup installs "
                                "it) failed: "
                             << run.output;
  std::ifstream in(png, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.empty()) return {};
  const auto picture = engine::Texture::LoadPng(bytes, "pango");
  Profile columns(static_cast<std::size_t>(picture->width()), 0.0);
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = 0; x < picture->width(); ++x) {
      columns[static_cast<std::size_t>(x)] += 1.0 - picture->GetPixel(x, y).r;  // black on white
    }
  }
  return Trim(columns);
}

// The language panel drawn offscreen at the window's size, as a player sees it. Set
// CORVANTEL_ARABIC_PNG_DIR to keep the pictures.
class ArabicDrawingTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    engine::gl::WindowOptions options;
    options.videoDriver = "offscreen";
    options.hidden = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    desktop = &engine().Module<engine::gl::DesktopModule>();
    std::string error;
    if (!desktop->Open(options, error)) GTEST_SKIP() << "no offscreen GL: " << error;
    content::RegisterBuildList();
    engine().LoadFirstScene("LanguageTest");
    Step();
    panel = engine::FindObjectOfType<game::LanguageTestPanel>();
    ASSERT_NE(panel, nullptr);
  }

  // Ink per column inside the meaning label, as drawn (dark text on the light panel).
  Profile DrawnProfile() {
    Step();
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = desktop->ReadPixels(width, height);
    const auto& rect = static_cast<const engine::RectTransform&>(panel->label->transform());
    const std::array<engine::Vector3, 4> corners = rect.worldCorners();
    const int x0 = std::max(0, static_cast<int>(corners[0].x));
    const int x1 = std::min(width, static_cast<int>(corners[2].x));
    const int y0 = std::max(0, static_cast<int>(corners[0].y));  // from the bottom
    const int y1 = std::min(height, static_cast<int>(corners[2].y));
    Profile columns(static_cast<std::size_t>(std::max(0, x1 - x0)), 0.0);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const int row = height - 1 - y;  // the read pixels run from the top
        const std::size_t i =
            (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + x) * 4;
        const double red = pixels[i] / 255.0;
        columns[static_cast<std::size_t>(x - x0)] += std::max(0.0, 0.9 - red);
      }
    }
    return Trim(columns);
  }

  int LabelPixelSize() const {
    return static_cast<int>(std::lround(panel->label->fontSize() * kHeight / 1080.0));
  }

  engine::gl::DesktopModule* desktop = nullptr;
  game::LanguageTestPanel* panel = nullptr;
};

// The meaning looked up in Arabic, and a longer line with a lam-alef, each compared column by
// column with Pango's drawing of the same words; a mirrored drawing matches Pango's mirror
// image better than Pango itself.
TEST_F(ArabicDrawingTest, ArabicIsDrawnRightToLeftOnceAsPangoDrawsIt) {
  struct Case {
    const char* what;
    std::string logical;
    bool lookUp;  // through the panel's button, else put on the label as the fixer gives it
  };
  const Case cases[] = {
      {"the panel's meaning of hello", "مرحبا", true},
      {"three words", "انتباه حلبة الاختبار", false},
      {"two words", "مرحبا بالعالم", false},
  };
  constexpr int kBins = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lookUp) {
      panel->dropdown->SetValue(static_cast<int>(game::Languages::Arabic));
      panel->input->SetText("Hello");
      panel->button->Click();
      ASSERT_EQ(panel->label->text(), game::ArabicFixer::Fix(c.logical));
    } else {
      panel->label->text() = game::ArabicFixer::Fix(c.logical);
    }
    const Profile drawn = Resample(DrawnProfile(), kBins);
    if (const char* dir = std::getenv("CORVANTEL_ARABIC_PNG_DIR")) {
      std::string error;
      desktop->SaveScreenshot(std::string(dir) + "/" + c.what + ".png", error);
    }
    const Profile pango = PangoProfile(c.logical, LabelPixelSize());
    ASSERT_FALSE(pango.empty());
    const Profile reference = Resample(pango, kBins);
    const Profile mirrored(reference.rbegin(), reference.rend());
    const double same = Correlation(drawn, reference);
    const double mirror = Correlation(drawn, mirrored);
    EXPECT_GT(same, 0.8) << "drawn like Pango: " << same << " (mirror: " << mirror << ")";
    EXPECT_GT(same, mirror + 0.15)
        << "closer to Pango than to its mirror image (" << same << " against " << mirror << ")";
  }
}

}  // namespace
