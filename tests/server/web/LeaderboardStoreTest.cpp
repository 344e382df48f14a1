/*
 * The store is tested directly, on a database file in a temporary directory, without the service
 * around it. A helper records runs and remembers the key each name received, so tests can submit
 * again as the same player. The tests cover ranking by kind, the ten-row limit of the table, and
 * the ownership of names through keys of which only a hash is stored.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "server/web/LeaderboardStore.h"
#include "tests/support/TempDir.h"

namespace {

using server::LeaderboardRun;
using server::LeaderboardStore;

class LeaderboardStoreTest : public ::testing::Test {
 protected:
  // Records a run under the name's own key (claiming it the first time).
  LeaderboardStore::Accepted Run(const std::string& event, const std::string& kind,
                                 const std::string& player, float result, bool completed = true) {
    // For a new player keys[player] creates an empty entry, and an empty key is what claims a free
    // name. Later calls pass the key stored below.
    auto accepted = store.Record({event, kind, player, "Hatch01", completed, result}, keys[player],
                                 "2027-01-04");
    EXPECT_TRUE(accepted) << player;
    if (!accepted) return {};
    // Only the first accepted run brings a key. Storing the empty one of a later run would lock
    // the player out of their own name.
    if (!accepted->key.empty()) keys[player] = accepted->key;
    return *accepted;
  }
  std::vector<std::string> Names(const std::string& event) {
    std::vector<std::string> names;
    for (const server::LeaderboardRow& row : store.Top(event))
      names.push_back(row.name + "=" + std::to_string(static_cast<int>(row.result)));
    return names;
  }

  // The order of these members matters: path is built from dir and store opens path, and on
  // destruction the store goes before its directory.
  testing_support::TempDir dir;
  std::string path = dir.str() + "/web.db";
  LeaderboardStore store{path};
  std::map<std::string, std::string> keys;
};

// Points rank highest first, seconds lowest first; a race or delivery that did not finish is
// not ranked; each player has one row, their best; equal results go to who set them first.
TEST_F(LeaderboardStoreTest, EachKindRanksItsOwnWayWithOneBestRowPerPlayer) {
  Run("zona", "drift", "ana", 900);
  Run("zona", "drift", "bia", 1500);
  EXPECT_EQ(Run("zona", "drift", "ana", 700).best, false) << "a worse run keeps the best";
  const auto improved = Run("zona", "drift", "ana", 2000);
  EXPECT_TRUE(improved.best);
  EXPECT_EQ(improved.rank, 1);
  Run("zona", "drift", "caio", 1500);  // ties with bia, set later
  EXPECT_EQ(Names("zona"), (std::vector<std::string>{"ana=2000", "bia=1500", "caio=1500"}));

  for (const char* kind : {"race", "delivery"}) {
    SCOPED_TRACE(kind);
    const std::string event = std::string(kind) + "-1";
    Run(event, kind, "ana", 70);
    Run(event, kind, "bia", 55);
    // 10 seconds would beat both others if it counted, so a missing check for completion would
    // show up here.
    const auto unfinished = Run(event, kind, "caio", 10, /*completed=*/false);
    EXPECT_FALSE(unfinished.rank) << "an unfinished run is not ranked";
    EXPECT_FALSE(unfinished.best);
    EXPECT_EQ(Run(event, kind, "bia", 60).best, false);
    // 50 replaces ana's own 70 and passes bia's 55, while bia's 60 just before changed nothing.
    EXPECT_EQ(Run(event, kind, "ana", 50).rank, 1);
    EXPECT_EQ(Names(event), (std::vector<std::string>{"ana=50", "bia=55"}));
    EXPECT_FALSE(store.Find(event, "caio"));
    ASSERT_TRUE(store.Find(event, "bia"));
    EXPECT_EQ(store.Find(event, "bia")->rank, 2);
    EXPECT_EQ(store.KindOf(event), kind);
  }
  EXPECT_EQ(store.KindOf("nowhere"), "");
  EXPECT_TRUE(store.Top("nowhere").empty());
}

TEST_F(LeaderboardStoreTest, TheTopHoldsTenAndTheRankCountsEveryone) {
  // The times fall from 100 for p0 to 87 for p13. Lowest first, the table runs from p13 to p4, and
  // p0 comes 14th, outside the table but still found with its true rank.
  for (int i = 0; i < 14; ++i)
    Run("corrida", "race", "p" + std::to_string(i), 100.0F - static_cast<float>(i));
  const auto top = store.Top("corrida");
  ASSERT_EQ(top.size(), 10U);
  EXPECT_EQ(top.front().name, "p13");
  EXPECT_EQ(top.back().rank, 10);
  EXPECT_EQ(top.front().date, "2027-01-04");
  ASSERT_TRUE(store.Find("corrida", "p0"));
  EXPECT_EQ(store.Find("corrida", "p0")->rank, 14);
}

// The first run claims the name; later runs need its key, which the file never holds.
TEST_F(LeaderboardStoreTest, ANameBelongsToTheKeyItsFirstRunGot) {
  const auto first = Run("zona", "drift", "ana", 900);
  ASSERT_EQ(first.key.size(), 48U);
  EXPECT_NE(first.key, LeaderboardStore::NewKey()) << "keys are random";
  EXPECT_EQ(store.CheckName("ana", first.key), LeaderboardStore::NameCheck::kOwner);
  EXPECT_EQ(store.CheckName("ana", ""), LeaderboardStore::NameCheck::kTaken);
  // Of the right length but not the key, so a check of the form alone would not be enough.
  EXPECT_EQ(store.CheckName("ana", std::string(48, '0')), LeaderboardStore::NameCheck::kTaken);
  EXPECT_EQ(store.CheckName("bia", ""), LeaderboardStore::NameCheck::kFree);
  EXPECT_FALSE(store.Record({"zona", "drift", "ana", "Hatch01", true, 5000}, "", "2027-01-05"));
  EXPECT_FALSE(
      store.Record({"zona", "drift", "ana", "Hatch01", true, 5000}, "wrong", "2027-01-05"));
  // 5000 would have led the table had either refused run been written.
  EXPECT_EQ(store.Top("zona").front().result, 900.0F) << "a refused run changes nothing";
  const auto again = Run("zona", "drift", "ana", 1000);
  EXPECT_TRUE(again.key.empty()) << "the owner is not given another key";
  EXPECT_TRUE(again.best);

  // Only the key's SHA-256 is kept, in the database and its write-ahead log.
  for (const std::string& file : {path, path + "-wal"}) {
    // Read as raw bytes rather than through SQLite, so a key left anywhere in the file would be
    // found, not just one in a live row.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(first.key), std::string::npos) << file;
  }
  // The well-known SHA-256 test value for abc, in lower-case hex. It pins the plain, unsalted
  // hash: changing the format would leave stored names unmatched by their owners' keys.
  EXPECT_EQ(LeaderboardStore::HashKey("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
