#pragma once

#include <string_view>

namespace services {

// Runtime permissions of the platform. The desktop has none to ask for: every permission is
// reported granted and a request does nothing. Tests derive from it to refuse.
class StoragePermission {
 public:
  virtual ~StoragePermission() = default;
  virtual bool HasUserAuthorizedPermission(std::string_view permission) const;
  virtual void RequestUserPermission(std::string_view permission);
};

}  // namespace services
