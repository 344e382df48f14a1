#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace services {

// Lists the music files on this device: the audio files under the user's music directory.
class MusicRetriever {
 public:
  // Lists `directory`; an empty path means MusicDirectory().
  explicit MusicRetriever(std::filesystem::path directory = {});

  // Paths of the audio files (by extension) below the directory, relative to it and sorted.
  // Throws std::runtime_error when the directory is missing or cannot be read.
  std::vector<std::string> retrieveMusicList() const;

  const std::filesystem::path& directory() const { return directory_; }

  // $XDG_MUSIC_DIR; else XDG_MUSIC_DIR from user-dirs.dirs in $XDG_CONFIG_HOME (or
  // ~/.config); else ~/Music. Only a leading $HOME is expanded; nothing is run through a shell.
  static std::filesystem::path MusicDirectory();

 private:
  std::filesystem::path directory_;
};

}  // namespace services
