/*
 * Runs the built car picture tool as a separate process and checks its exit code, its messages and
 * the PNG files it leaves. The expected file names come from the store catalog found through the
 * engine's resources, so a car added there is checked without a change here. One test decodes each
 * picture and judges it by its alpha values; the other covers the help text and refused command
 * lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;

// Runs the built tool with `args` (a trusted, test-written string). Mesa's rasteriser draws on
// the calling thread, as in every GL test.
RunResult RunTool(const std::string& args) {
  // The binary's path is a string literal joined at compile time and quoted for the shell. args is
  // left unquoted so that the shell splits it, and callers quote their own paths.
  return testing_support::RunCommand("LP_NUM_THREADS=0 '" CORVANTEL_CAPTURE_CARS_BINARY "' " +
                                     args);
}

std::vector<std::string> CatalogNames() {
  const std::optional<fs::path> path = engine::Resources::Find("Store/GameStore");
  // A missing catalog gives an empty list. The caller asserts that the list is not empty, as its
  // loop would otherwise pass without checking a picture.
  if (!path) return {};
  std::ifstream in(*path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> names;
  const engine::Json catalog = engine::ParseJsonText(text.str());
  for (const auto& car : catalog["cars"]) {
    names.push_back(car["name"].get<std::string>());
  }
  return names;
}

std::shared_ptr<engine::Texture> ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return engine::Texture::LoadPng(bytes, file.filename().string());
}

TEST(CaptureCarsTool, WritesEveryCatalogCarOnATransparentBackgroundIntoANewFolder) {
  const testing_support::TempDir dir;
  const fs::path out = fs::path(dir.str()) / "icons" / "store";  // neither exists yet
  const RunResult run = RunTool("'" + out.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::vector<std::string> names = CatalogNames();
  ASSERT_FALSE(names.empty());
  EXPECT_NE(run.output.find(std::to_string(names.size()) + " pictures"), std::string::npos)
      << run.output;
  for (const std::string& name : names) {
    const fs::path file = out / (name + ".png");
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto picture = ReadPng(file);
    const int w = picture->width();
    const int h = picture->height();
    ASSERT_GT(w, 0);
    // Opaque or tinted corners would mean that a background was drawn behind the car.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
      EXPECT_EQ(picture->GetPixel(x, y).a, 0.0F) << name << " corner " << x << "," << y;
    }
    EXPECT_EQ(picture->GetPixel(w / 2, h / 2).a, 1.0F) << name << ": the car fills the middle";
    // Only full alpha counts, so half-transparent edge pixels are left out. For a 600 by 400
    // picture of 240000 pixels, the count must lie strictly between 40000 and 180000.
    int opaque = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        opaque += picture->GetPixel(x, y).a == 1.0F ? 1 : 0;
    }
    EXPECT_GT(opaque, w * h / 6) << name << ": a car, not a speck";
    EXPECT_LT(opaque, w * h * 3 / 4) << name << ": the car on its own, not the backdrop";
  }
}

TEST(CaptureCarsTool, HelpAndBadArguments) {
  const RunResult help = RunTool("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: corvantel-capture-cars DIR"), std::string::npos);

  const testing_support::TempDir dir;
  const std::string file = dir.str() + "/a-file";
  // The temporary stream is closed at the end of this statement, so the file is there before the
  // tool runs.
  std::ofstream(file) << "x";
  struct Case {
    std::string args;
    std::string message;
  };
  // The shell drops an empty args string, so the tool gets no argument at all, while two single
  // quotes pass one empty argument; each has its own message.
  for (const Case& c :
       {Case{"", "give the folder"}, Case{"a b", "give one folder"},
        Case{"--size 3 out", "unknown option '--size'"}, Case{"''", "the folder name is empty"},
        Case{"'" + file + "'", "is not a folder"}}) {
    const RunResult run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << c.args;
  }
  // The tool inherits the test's working directory, where a relative "a" from the "a b" case would
  // have appeared.
  EXPECT_FALSE(fs::exists("a")) << "nothing made for a refused command line";
}

}  // namespace
