/*
 * Checks the room list from HTTP answer to displayed entries, and two smaller pieces of the room
 * UI. A local server answers /rooms with the fixture's `status` and `body`; a test sets these,
 * lets a browser ask, steps frames until the request is done and reads the entries under the grid.
 * The server's handler and the test share those two fields, so both take the mutex. The room item
 * and name form tests need no request: they set fields, step a frame and read the widgets.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/net/GameManagerws.h"
#include "game/net/RoomEntry.h"
#include "game/net/RoomItem.h"
#include "game/net/RoomsBrowser.h"
#include "tests/game/net/RoomClientFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace game::testing {
namespace {

// Builds in code what a prefab would hold. The function runs for each entry made, so each has its
// own title, occupancy text and button.
engine::Prefab EntryTemplate() {
  return engine::Prefab{
      "Entry", [](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& root = engine::GameObject::Create("Entry", parent);
        auto& entry = root.AddComponent<RoomEntry>();
        entry.title =
            engine::GameObject::Create("Title", &root.transform()).AddComponent<engine::Text>();
        entry.roomInfo =
            engine::GameObject::Create("Info", &root.transform()).AddComponent<engine::Text>();
        entry.button = root.AddComponent<engine::Button>();
        return root;
      }};
}

class RoomsBrowserTest : public RoomClientTest {
 protected:
  void SetUp() override {
    http.server().Get("/rooms", [this](const httplib::Request&, httplib::Response& res) {
      // The handler runs on a server thread while the test thread may be changing the answer.
      const std::scoped_lock lock(mutex);
      res.status = status;
      res.set_content(body, "application/json");
    });
    http.Start();
  }
  // A browser whose request has ended.
  RoomsBrowser& Browse(const std::string& address) {
    engine::GameObject& grid = engine::GameObject::Create("Grid");
    auto& browser = engine::GameObject::Create("Browser").AddComponent<RoomsBrowser>();
    // The fields are filled before the first frame runs, so the browser's first request already
    // uses them.
    browser.ip = address;
    browser.roomEntry = EntryTemplate();
    browser.grid = engine::Ref<engine::Transform>(grid.transform());
    // Listed() reads the grid of the latest browser. Each call makes a new grid, so entries from
    // an earlier case are not counted.
    gridObject = &grid;
    EXPECT_TRUE(StepUntil([&] { return browser.done(); }));
    Step();
    return browser;
  }
  // The title and occupancy of each entry listed.
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (engine::Transform* child : gridObject->transform().children()) {
      const RoomEntry* entry = child->gameObject().GetComponent<RoomEntry>();
      // A room "A" with 3 of 8 places taken comes out as "A 3/8".
      out.push_back(entry->title->text() + " " + entry->roomInfo->text());
    }
    return out;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(http.port()) + "/rooms"; }

  testing_support::LocalHttpServer http;
  std::mutex mutex;
  int status = 200;
  std::string body = "[]";
  engine::GameObject* gridObject = nullptr;
};

TEST_F(RoomsBrowserTest, ListsEachRoomWithItsOccupancy) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::string> listed;
    std::size_t rooms;
  };
  // Room B has neither capacity nor count and shows 0/0. The fifth body starts with a valid empty
  // list, but the text after it makes the whole invalid, so X must not be listed.
  const std::vector<Case> cases{
      {200, "[]", {}, 0},
      {200, R"([{"name":"A","capacity":8,"count":3},{"name":"B"}])", {"A 3/8", "B 0/0"}, 2},
      // An error status is read like a list; a body that is no list gives no entries.
      {500, R"([{"name":"C","capacity":2,"count":2}])", {"C 2/2"}, 1},
      {200, R"({"name":"A"})", {}, 0},
      {200, R"([], "extra": [{"name":"X"}])", {}, 0},
      {404, "not found", {}, 0},
  };
  for (const Case& c : cases) {
    {
      // The lock ends with this block, before Browse(). Held any longer it would block the
      // handler, and the request could not finish while the test waits for it.
      const std::scoped_lock lock(mutex);
      status = c.status;
      body = c.body;
    }
    log().Clear();
    RoomsBrowser& browser = Browse(Address());
    EXPECT_EQ(Listed(), c.listed) << c.body;
    // The parsed list must agree with the display: a rejected body leaves no rooms behind either.
    EXPECT_EQ(browser.server.rooms.size(), c.rooms) << c.body;
  }
}

TEST_F(RoomsBrowserTest, EachShowingAndEachRefreshAsksAgainAndListsOnlyTheNewAnswer) {
  RoomsBrowser& browser = Browse(Address());
  EXPECT_TRUE(Listed().empty());
  const auto answer = [this](const std::string& rooms) {
    const std::scoped_lock lock(mutex);
    body = rooms;
  };
  // Waits for the answer and then for the old entries to go; without the extra frame Listed()
  // could still count them.
  const auto settle = [&] {
    EXPECT_TRUE(StepUntil([&] { return browser.done(); }));
    Step();  // the replaced entries go at the end of the frame
  };

  answer(R"([{"name":"Centro","capacity":8,"count":1}])");
  browser.gameObject().SetActive(false);  // the panel closes...
  browser.gameObject().SetActive(true);   // ...and opens again
  // Checked before any frame runs, so the request must have been started by SetActive(true)
  // itself.
  EXPECT_FALSE(browser.done()) << "the opening asks again";
  settle();
  EXPECT_EQ(Listed(), std::vector<std::string>{"Centro 1/8"});

  answer(R"([{"name":"Centro","capacity":8,"count":2},{"name":"Porto","capacity":4,"count":4}])");
  browser.Refresh();
  settle();
  // Centro appears once, with its new count: the entries are replaced, not added to.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Centro 2/8", "Porto 4/4"}));
  EXPECT_EQ(browser.server.rooms.size(), 2U);

  // Two presses in a row: one list, the latest.
  answer("[]");
  browser.Refresh();
  browser.Refresh();
  // The earlier entries, Centro and Porto, must be gone as well, whichever of the two requests
  // ends first.
  settle();
  EXPECT_TRUE(Listed().empty());
}

TEST_F(RoomsBrowserTest, ANetworkFailureIsLoggedWithTheListName) {
  // Taken while the server runs. After Stop() nothing listens on this port, so the request fails
  // at the connection and no HTTP status comes back.
  const int port = http.port();
  http.Stop();
  RoomsBrowser& browser = Browse("127.0.0.1:" + std::to_string(port) + "/rooms");
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "rooms: Error: ")) << browser.ip;
  EXPECT_TRUE(Listed().empty());
}

TEST_F(RoomsBrowserTest, AnEmptyAddressTakesTheRoomSetting) {
  RoomsBrowser& browser = Browse("");
  EXPECT_EQ(browser.ip, "127.0.0.1:22835/rooms");
  EXPECT_EQ(RoomsBrowser::RequestUrl(browser.ip), "http://127.0.0.1:22835/rooms");
}

TEST_F(RoomsBrowserTest, RoomItemsShowCountOverLimitRedWhenFull) {
  struct Case {
    int roomID;
    int count;
    int limit;
    const char* text;
    engine::Color colour;
  };
  // Neither black nor red, so a colour that was left alone can be told from one that was set.
  const engine::Color unchanged{0.2F, 0.3F, 0.4F, 1.0F};
  for (const Case& c :
       {Case{0, 10, 10, "9/10", unchanged}, Case{1, 10, 10, "10/10", engine::Color::Red()},
        Case{0, 3, 8, "3/8", engine::Color::Black()},
        Case{2, 12, 10, "12/10", engine::Color::Red()}}) {
    engine::GameObject& go = engine::GameObject::Create("Item");
    auto& item = go.AddComponent<RoomItem>();
    item.name_txt = "Sala";
    item.roomID = c.roomID;
    item.count = c.count;
    item.limit = c.limit;
    item.roomName = engine::GameObject::Create("Name").AddComponent<engine::Text>();
    item.players = engine::GameObject::Create("Players").AddComponent<engine::Text>();
    // Set before Step(), so the comparison below shows what the item did with it. Room 0 at 10 of
    // 10 shows 9/10 and keeps this colour, 3 of 8 turns black, and the other rooms at or over
    // their limit turn red.
    item.players->color() = unchanged;
    Step();
    EXPECT_EQ(item.roomName->text(), "Sala");
    EXPECT_EQ(item.players->text(), c.text);
    EXPECT_EQ(item.players->color(), c.colour) << c.text;
  }
}

TEST_F(RoomsBrowserTest, TheConnectButtonWantsARoomNameOfThreeCharacters) {
  engine::GameObject& go = engine::GameObject::Create("Form");
  // One form serves all the cases, so the button must also switch off again, as it does from "abc"
  // to "ab".
  auto& form = go.AddComponent<GameManagerws>();
  form.inputSala = engine::GameObject::Create("Input").AddComponent<engine::InputField>();
  form.btnConectar = engine::GameObject::Create("Conectar").AddComponent<engine::Button>();
  struct Case {
    const char* typed;
    bool enabled;
  };
  // Characters, not bytes: two accented letters are four bytes.
  for (const Case c : {Case{"abc", true}, Case{"ab", false}, Case{"çã", false}, Case{"ção", true},
                       Case{"", false}}) {
    // "ção" is three characters in five bytes and enables the button; "çã" would pass too if bytes
    // were counted.
    form.inputSala->SetText(c.typed);
    Step();
    EXPECT_EQ(form.btnConectar->interactable(), c.enabled) << c.typed;
  }
}

}  // namespace
}  // namespace game::testing
