/*
 * Grants whatever permission is named, even an empty or unknown one, without prompting.
 */
#include "services/StoragePermission.h"

namespace services {

bool StoragePermission::HasUserAuthorizedPermission(std::string_view /*permission*/) const {
  return true;
}

void StoragePermission::RequestUserPermission(std::string_view /*permission*/) {}

}  // namespace services
