#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MusicManager.h"
#include "game/ui/MuteMusicButton.h"
#include "game/ui/RandomMusicMenu.h"
#include "services/MusicRetriever.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using game::RandomMusicMenu;

class MusicTest : public testing_support::EngineTest {
 protected:
  // The music player and its mute button as the menu holds them.
  void BuildMenu() {
    // Called by each test and not from SetUp, so that a test can store the mute preference before
    // the player starts and reads it.
    engine::Instantiate(engine::Prefab{
        "Menu", [this](engine::Transform*) -> engine::GameObject& {
          engine::GameObject& root = engine::GameObject::Create("Music");
          source = &root.AddComponent<engine::AudioSource>();
          // With automatic playback off, only the music component can start the source.
          source->playOnAwake = false;
          source->loop = true;
          music = &root.AddComponent<RandomMusicMenu>();
          music->source = source;
          for (const char* name : {"a", "b", "c", "d"}) {
            music->clips.push_back(engine::AudioClip::Create(name, 44100LL * 30, 1, 44100));
          }
          engine::GameObject& buttonObject = engine::GameObject::Create("Mute", &root.transform());
          image = &buttonObject.AddComponent<engine::Image>();
          auto& button = buttonObject.AddComponent<game::CustomButton>();
          mute = &buttonObject.AddComponent<game::MuteMusicButton>();
          mute->btn = button;
          mute->mute = engine::Sprite("off", {10, 10});
          mute->notmute = engine::Sprite("on", {10, 10});
          return root;
        }});
  }
  // Gives an empty string when no sprite is set, so a missing picture fails the comparison instead
  // of crashing.
  std::string ShownImage() { return image->sprite() ? image->sprite()->name : ""; }

  engine::AudioSource* source = nullptr;
  RandomMusicMenu* music = nullptr;
  engine::Image* image = nullptr;
  game::MuteMusicButton* mute = nullptr;
};

TEST_F(MusicTest, PlaysARandomTrackUnlessMutedAtLaunch) {
  BuildMenu();
  Step();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NE(source->clip, nullptr);
  EXPECT_EQ(ShownImage(), "on");
}

TEST_F(MusicTest, MutedAtLaunchPlaysNothingAndTheButtonShowsIt) {
  engine::Prefs::SetInt("_MUTEMUSIC", 1);
  BuildMenu();
  // Several frames are stepped so that a late start of the music would be noticed too.
  Step(3);
  EXPECT_TRUE(music->muted);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(ShownImage(), "off");
}

TEST_F(MusicTest, TwoClicksLeaveTheMusicPlayingWithANewlyDrawnTrack) {
  BuildMenu();
  Step();
  std::set<std::string> drawn;
  // With four tracks and even draws, the chance that all 20 rounds pick the same one is 4 ×
  // (1/4)^20, about 4 in a million million, so the check after the loop practically can't fail by
  // bad luck.
  for (int round = 0; round < 20; ++round) {
    mute->btn->Click();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(engine::Prefs::GetInt("_MUTEMUSIC"), 1);
    EXPECT_EQ(ShownImage(), "off");
    mute->btn->Click();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(engine::Prefs::GetInt("_MUTEMUSIC"), 0);
    EXPECT_EQ(ShownImage(), "on");
    drawn.insert(source->clip->name);
  }
  // Each unmute draws again from all the tracks.
  EXPECT_GT(drawn.size(), 1U);
}

TEST_F(MusicTest, NoTracksIsAWarningNotACrash) {
  auto& player = engine::GameObject::Create("Music").AddComponent<RandomMusicMenu>();
  // The player has a source but an empty clip list, so only the draw itself can go wrong.
  player.source = &player.gameObject().AddComponent<engine::AudioSource>();
  Step();
  EXPECT_TRUE(log().Contains("no tracks"));
}

class MusicManagerTest : public testing_support::EngineTest {
 protected:
  // The fields are set after the component is added, and the listing runs in the step that the
  // caller makes. With no permission object the listing goes ahead as if access were granted.
  game::MusicManager& Create(const std::string& dir,
                             std::shared_ptr<services::StoragePermission> permissions = nullptr) {
    engine::GameObject& go = engine::GameObject::Create("Debug");
    label = &go.AddComponent<engine::Text>();
    auto& manager = go.AddComponent<game::MusicManager>();
    manager.debugMusics = label;
    manager.musicDirectory = dir;
    manager.permissions = std::move(permissions);
    return manager;
  }
  engine::Text* label = nullptr;
};

TEST_F(MusicManagerTest, ListsTheAudioFilesOfTheMusicFolder) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Album");
  // All four files hold the same single letter, so the two audio files can only be told apart by
  // their extension. One sits in a subfolder to show that the search goes down into folders.
  for (const char* name : {"b.ogg", "Album/a.mp3", "cover.jpg", "notes.txt"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  Create(dir.path().string());
  Step();
  // Paths are relative to the music folder and sorted, with "Album/a.mp3" before "b.ogg". The
  // total follows the permission text without a line break.
  EXPECT_EQ(label->text(), "Granted PermissionTotal: 2\n---------\nAlbum/a.mp3\nb.ogg\n");
  EXPECT_TRUE(log().Contains("Album/a.mp3\nb.ogg"));
}

TEST_F(MusicManagerTest, MissingMusicFolderShowsTheFailureInTheLabel) {
  testing_support::TempDir dir;
  Create((dir.path() / "nothing-here").string());
  Step();
  // The user sees the failure in the label while the log keeps it as an exception, so both are
  // checked.
  EXPECT_NE(label->text().find("Music folder not found"), std::string::npos) << label->text();
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "Music folder not found"));
}

TEST_F(MusicManagerTest, RefusedPermissionIsAskedForAndNothingIsListed) {
  // Refuses each query and counts the requests for the storage permission. The count lives in the
  // test, since the object itself is handed over to the manager; the variable must outlive it.
  class Refusing final : public services::StoragePermission {
   public:
    explicit Refusing(int& asked) : asked_(asked) {}
    bool HasUserAuthorizedPermission(std::string_view) const override { return false; }
    void RequestUserPermission(std::string_view permission) override {
      if (permission == "android.permission.READ_EXTERNAL_STORAGE") ++asked_;
    }

   private:
    int& asked_;
  };
  int asked = 0;
  testing_support::TempDir dir;
  Create(dir.path().string(), std::make_shared<Refusing>(asked));
  Step();
  // An exact match, so no total or file list may follow the refusal.
  EXPECT_EQ(label->text(), "Has no Permission");
  EXPECT_EQ(asked, 1);
}

// The music folder: the variable, else the user-dirs file, else ~/Music.
TEST(MusicRetriever, FindsTheUsersMusicDirectory) {
  testing_support::TempDir home;
  // Copied into a string because the pointer from getenv may become invalid once HOME is changed.
  const std::string saved = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("XDG_MUSIC_DIR");
  ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  // Neither the variable nor the config file exists yet, so the last fallback applies. The folder
  // itself was never created, so the lookup does not require it to exist.
  EXPECT_EQ(services::MusicRetriever::MusicDirectory(), home.path() / "Music");

  std::filesystem::create_directories(home.path() / "config");
  // The comment and the desktop entry must be skipped, and $HOME inside the quotes must be
  // expanded to the temporary home.
  std::ofstream(home.path() / "config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
  EXPECT_EQ(services::MusicRetriever::MusicDirectory(), home.path().string() + "/Musik");

  ::setenv("XDG_MUSIC_DIR", "/srv/tunes", 1);
  // The config file is still in place, so this shows that the variable takes precedence over it.
  EXPECT_EQ(services::MusicRetriever::MusicDirectory(), "/srv/tunes");
  ::unsetenv("XDG_MUSIC_DIR");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
