#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "services/MusicRetriever.h"
#include "services/StoragePermission.h"

namespace game {

// Diagnostic: lists the music files on the device in a label.
class MusicManager : public engine::Component {
 public:
  engine::Ref<engine::Text> debugMusics;
  // The platform's permissions (the desktop stand-in grants everything when none is set).
  std::shared_ptr<services::StoragePermission> permissions;
  // Where the music list is read; empty = the user's music directory.
  std::string musicDirectory;

  static constexpr const char* kStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";

  // Appends the count and the names to the label and returns the names.
  std::vector<std::string> GetMusicList();

 protected:
  void Start() override;

 private:
  std::unique_ptr<services::MusicRetriever> musicRetriever_;
};

}  // namespace game
