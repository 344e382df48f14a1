/*
 * Checks the storage permission at start and, when it's granted, reads the track names through a
 * retriever, showing them in the label and logging them. Without it, the permission is requested
 * and the list isn't read in that pass.
 */
#include "game/ui/MusicManager.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace game {

void MusicManager::Start() {
  engine::Text& label = *debugMusics;
  label.text() = "teste";
  try {
    // A permissions object set beforehand is kept; this fills in only a missing one.
    if (!permissions) permissions = std::make_shared<services::StoragePermission>();
    musicRetriever_ = std::make_unique<services::MusicRetriever>(musicDirectory);
    if (permissions->HasUserAuthorizedPermission(kStoragePermission)) {
      label.text() = "Granted Permission";
      std::string names;
      for (const std::string& name : GetMusicList())
        names += name + "\n";
      engine::Log::Info(names);
    } else {
      permissions->RequestUserPermission(kStoragePermission);
      label.text() = "Has no Permission";
    }
  } catch (const std::exception& error) {
    // A standard exception from the setup, the permission check or the listing ends here, and its
    // message replaces the label's text.
    engine::Log::Exception(error);
    label.text() = error.what();
  }
}

std::vector<std::string> MusicManager::GetMusicList() {
  // Created on demand so that the list can also be asked for before Start has made the retriever.
  if (!musicRetriever_)
    musicRetriever_ = std::make_unique<services::MusicRetriever>(musicDirectory);
  std::vector<std::string> names = musicRetriever_->retrieveMusicList();
  std::string& label = debugMusics->text();
  label += "Total: " + std::to_string(names.size()) + "\n---------\n";
  for (const std::string& name : names)
    label += name + "\n";
  return names;
}

}  // namespace game
