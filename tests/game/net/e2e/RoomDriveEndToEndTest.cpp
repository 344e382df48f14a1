#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/server/RoomServerProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace game::testing {
namespace {

struct Car {
  std::string model;
  std::string paint;  // "#RRGGBB"; empty in the summary lines
  double x = 0.0, y = 0.0, z = 0.0;
};

double Distance(const Car& a, const Car& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// What one headless drive printed: its id, its own car and the others' at the end (summary),
// and the last of its once-a-second log lines for each car (own as "own").
struct Drive {
  std::string clientId;
  Car own;
  std::map<std::string, Car> remoteAtEnd;
  int remoteCount = -1;
  std::map<std::string, Car> lastLogged;
  std::map<std::string, double> lastLoggedAt;  // s since the epoch, when the line was written
  double quitAt = 0.0;                         // s since the epoch, when the process had ended
};

Drive Read(const std::string& output) {
  Drive drive;
  const std::regex connected(R"(conectou ao servidor: (\S+))");
  const std::regex logged(R"(room car (\S+) (\S+) (#[0-9A-F]{6}) at (\S+) (\S+) (\S+))");
  const std::regex own(R"(^own car: (\S+) at (\S+) (\S+) (\S+))");
  const std::regex remote(R"(^remote car (\S+): (\S+) at (\S+) (\S+) (\S+))");
  const std::regex count(R"(^remote cars seen: (\d+))");
  const std::regex stamp(R"(^@(\d+\.\d+) )");
  const std::regex quit(R"(^quit at (\d+\.\d+))");
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // Lines that went through the stamping pipe carry their wall-clock time in front.
    double at = 0.0;
    if (std::regex_search(line, m, stamp)) {
      at = std::stod(m[1]);
      line = m.suffix();
    }
    if (std::regex_search(line, m, quit)) drive.quitAt = std::stod(m[1]);
    if (std::regex_search(line, m, connected)) drive.clientId = m[1];
    if (std::regex_search(line, m, logged)) {
      drive.lastLogged[m[1]] = Car{m[2], m[3], std::stod(m[4]), std::stod(m[5]), std::stod(m[6])};
      drive.lastLoggedAt[m[1]] = at;
    }
    if (std::regex_search(line, m, own))
      drive.own = Car{m[1], "", std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    if (std::regex_search(line, m, remote))
      drive.remoteAtEnd[m[1]] = Car{m[2], "", std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
    if (std::regex_search(line, m, count)) drive.remoteCount = std::stoi(m[1]);
  }
  return drive;
}

TEST(RoomDriveEndToEndTest, TwoDriversInOneRoomSeeEachOthersCarWhereItIsAndSeeItGo) {
  testing_support::RoomServerProcess rooms;
  ASSERT_TRUE(rooms.started()) << rooms.problem();
  const testing_support::TempDir dataA;
  const testing_support::TempDir dataB;
  // B drives the catalog's second car, A the first.
  std::ofstream(dataB.str() + "/prefs.json") << R"({"int":{"SelectedCar":1}})";
  // Both drive the demo's route towards the car shop for 3.5 s, one setting off 2 s after the
  // other, and then stand (by 7 s). A stops after 9 s of frames; B goes on for 10 s more.
  // Loading the city takes each its own time on a busy machine, so the departure is checked on
  // the wall clock: when A's process had ended, and when B last logged A's car (B's log lines
  // are stamped as they are written).
  const std::string drive = std::string(CORVANTEL_BINARY) +
                            " --headless --realtime --scene Gameplay --room-url '" + rooms.Url() +
                            "' --room-join --frames ";
  const std::string outA = dataA.str() + "/out.txt";
  const std::string outB = dataB.str() + "/out.txt";
  const std::string stampLines =
      "python3 -u -c 'import sys, time\nfor line in sys.stdin: print(\"@%.3f %s\" % "
      "(time.time(), line), end=\"\")'";
  const testing_support::RunResult run = testing_support::RunCommand(
      "(CORVANTEL_DATA_DIR=" + dataA.str() + " " + drive + "540 > " + outA +
      " 2>&1; echo \"quit at $(date +%s.%N)\" >> " + outA + ") & " +
      "CORVANTEL_DATA_DIR=" + dataB.str() + " " + drive + "1140 2>&1 | " + stampLines + " > " +
      outB + "; wait; cat " + outA + "; echo ==== ; cat " + outB);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t split = run.output.find("====");
  ASSERT_NE(split, std::string::npos);
  const Drive a = Read(run.output.substr(0, split));
  const Drive b = Read(run.output.substr(split));
  ASSERT_FALSE(a.clientId.empty()) << run.output;
  ASSERT_FALSE(b.clientId.empty()) << run.output;
  ASSERT_TRUE(a.lastLogged.count("own") && b.lastLogged.count("own")) << run.output;
  const Car& ownA = a.lastLogged.at("own");
  const Car& ownB = b.lastLogged.at("own");
  EXPECT_NE(ownA.model, ownB.model);
  EXPECT_GT(Distance(ownA, ownB), 3.0) << "the two cars ended apart, so a view can be told apart";

  // At A's end B's car stood where B says it stands, in B's model.
  ASSERT_EQ(a.remoteCount, 1) << run.output;
  ASSERT_EQ(a.remoteAtEnd.count(b.clientId), 1U) << run.output;
  const Car& bSeenByA = a.remoteAtEnd.at(b.clientId);
  EXPECT_EQ(bSeenByA.model, b.own.model);
  EXPECT_LT(Distance(bSeenByA, b.own), 1.5) << run.output;
  ASSERT_EQ(a.lastLogged.count(b.clientId), 1U);
  EXPECT_EQ(a.lastLogged.at(b.clientId).paint, ownB.paint) << "in B's body colour";

  // B's last sight of A's car, taken while A stood at its end, matches where A ended.
  ASSERT_EQ(b.lastLogged.count(a.clientId), 1U) << run.output;
  const Car& aSeenByB = b.lastLogged.at(a.clientId);
  EXPECT_EQ(aSeenByB.model, a.own.model);
  EXPECT_EQ(aSeenByB.paint, ownA.paint) << "in A's body colour";
  EXPECT_LT(Distance(aSeenByB, a.own), 1.5) << run.output;
  // A's car is gone for B within 5 s of A quitting, and B was still looking then.
  ASSERT_GT(a.quitAt, 0.0) << run.output;
  ASSERT_GT(b.lastLoggedAt.at("own"), a.quitAt + 5.0)
      << "B ended too soon after A to tell whether A's car went\n"
      << run.output;
  EXPECT_LT(b.lastLoggedAt.at(a.clientId), a.quitAt + 5.0) << run.output;
  EXPECT_EQ(b.remoteCount, 0) << run.output;
  EXPECT_TRUE(b.remoteAtEnd.empty());
  EXPECT_EQ(rooms.Stop(), 0) << rooms.Output();
}

}  // namespace
}  // namespace game::testing
