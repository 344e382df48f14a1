/*
 * Gives translator tests a complete scene and a local HTTP server that plays the translation
 * service. The constructor starts the server, puts its address in the environment, builds the
 * objects and steps one frame. Requests are recorded on a server thread under `mutex`, while the
 * test thread steps frames in `RunUntilIdle` and afterwards reads copies. `db` is shared with the
 * translator, so a run sees the words queued through `AddWord`.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/i18n/LanguageDatabase.h"
#include "game/i18n/ProgressBarController.h"
#include "game/i18n/Translate.h"
#include "game/i18n/TranslateEndpoint.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace i18n_testing {

// One request as the fake translation service saw it.
struct SeenRequest {
  std::string target;  // raw path and query
  // These three values are stored decoded, unlike `target`, so tests can check both the escaping
  // and what arrives.
  std::string sl;
  std::string tl;
  std::string q;
};

// A translator scene (database, Translate, progress bar) pointed at a local fake of the
// translation service. The fake answers "<tl>:<q>" unless `answer` says otherwise.
class TranslatorTest : public testing_support::EngineTest {
 protected:
  // Returns the HTTP status and body for a request.
  using Answer = std::function<std::pair<int, std::string>(const SeenRequest&)>;

  TranslatorTest() {
    server.server().Get("/translate_a/single",
                        [this](const httplib::Request& req, httplib::Response& res) {
                          SeenRequest seen{req.target, req.get_param_value("sl"),
                                           req.get_param_value("tl"), req.get_param_value("q")};
                          std::pair<int, std::string> reply;
                          {
                            // Covers the recording and the choice of the answer, as both use
                            // members shared with the test thread.
                            const std::lock_guard lock(mutex);
                            requests.push_back(seen);
                            reply = answer ? answer(seen) : DefaultAnswer(seen);
                          }
                          res.status = reply.first;
                          res.set_content(reply.second, "application/json");
                        });
    server.Start();
    // The address contains the running server's port, and it has to be in place before a test
    // starts a run.
    setenv(game::TranslateEndpoint::kHostVariable,
           ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);

    engine::GameObject& object =
        engine::GameObject::CreateWith<engine::RectTransform>("Translator");
    image = &engine::GameObject::CreateWith<engine::RectTransform>("Bar", &object.transform())
                 .AddComponent<engine::Image>();
    label = &engine::GameObject::CreateWith<engine::RectTransform>("Value", &object.transform())
                 .AddComponent<engine::Text>();
    bar = &object.AddComponent<game::ProgressBarController>();
    bar->progressbar = engine::Ref<engine::Image>(*image);
    bar->progressValue = engine::Ref<engine::Text>(*label);
    image->SetFillAmount(0.0F);
    translator = &object.AddComponent<game::Translate>();
    translator->db = db;
    translator->_controller = engine::Ref<game::ProgressBarController>(*bar);
    Step();
  }
  // The variable would outlive the fixture and send later tests to a server that is gone.
  ~TranslatorTest() override { unsetenv(game::TranslateEndpoint::kHostVariable); }

  // Builds the nested arrays of the real answer: fr and hello give
  // [[["fr:hello","hello",null,null,1]],null,"en"]. The word is pasted in as it is, so it must not
  // contain a quote or a backslash.
  static std::pair<int, std::string> DefaultAnswer(const SeenRequest& r) {
    return {200, R"([[[")" + r.tl + ":" + r.q + R"(",")" + r.q + R"(",null,null,1]],null,"en"])"};
  }

  void AddWord(const std::string& word, std::int64_t bits) {
    db->Add(game::LanguageData{word, bits});
  }

  // Steps frames until the translator is idle; `onFrame` runs after every frame.
  void RunUntilIdle(const std::function<void()>& onFrame = {}) {
    // The limit turns a run that hangs into a failed assertion instead of an endless loop, and the
    // short sleep leaves the server thread time to answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (translator->IsTranslating() && std::chrono::steady_clock::now() < deadline) {
      Step();
      if (onFrame) onFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(translator->IsTranslating()) << "the translation run did not finish";
  }

  std::vector<SeenRequest> Requests() {
    // The copy is made under the lock, so callers can go through it without holding one.
    const std::lock_guard lock(mutex);
    return requests;
  }
  std::vector<std::string> TargetsSent() {
    std::vector<std::string> out;
    for (const SeenRequest& r : Requests())
      out.push_back(r.tl);
    return out;
  }
  // Gives the first matching entry, or null. The pointer leads into `db->database` and must not be
  // kept while entries are added or removed.
  const game::Word* Entry(const std::string& word) const {
    for (const game::Word& w : db->database) {
      if (w.word == word) return &w;
    }
    return nullptr;
  }

  std::mutex mutex;
  std::vector<SeenRequest> requests;
  // Tests set this before they start a run, because the handler reads it on the server's thread.
  // Empty means `DefaultAnswer`.
  Answer answer;
  // Declared after the mutex, the requests and the answer, so it is destroyed before these members
  // that its handler uses.
  testing_support::LocalHttpServer server;
  std::shared_ptr<game::LanguageDatabase> db = std::make_shared<game::LanguageDatabase>();
  engine::Image* image = nullptr;
  engine::Text* label = nullptr;
  game::ProgressBarController* bar = nullptr;
  game::Translate* translator = nullptr;
};

}  // namespace i18n_testing
