#pragma once

#include <string>

#include "tests/support/TempDir.h"

namespace testing_support {

// A fresh self-signed certificate for 127.0.0.1 and its private key, as PEM files in a
// temporary directory. No system store trusts it, so a verifying client must refuse it.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate();

  std::string certificatePath() const { return (dir_.path() / "cert.pem").string(); }
  std::string keyPath() const { return (dir_.path() / "key.pem").string(); }

 private:
  TempDir dir_;
};

}  // namespace testing_support
