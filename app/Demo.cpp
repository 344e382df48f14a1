#include "app/Demo.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/AudioOut.h"
#include "app/DemoAdNetwork.h"
#include "app/DemoDrive.h"
#include "app/DemoWebService.h"
#include "app/UiDriver.h"
#include "content/BuildList.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StateHash.h"
#include "engine/net/Http.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/replay/ReplayRecorder.h"
#include "game/store/CarShopUI.h"
#include "game/store/Codiguin.h"
#include "game/store/StoreUI.h"
#include "game/ui/MenuUI.h"

namespace app {

namespace {

// A fixed day for the game's wall clock, so the daily reward's schedule in the save is the
// same on every run.
constexpr std::int64_t kStartTicks = engine::Clock::FromCivil(2026, 6, 15, 12, 0, 0);
// Passed through the environment in Run, so the id is the same on every run.
constexpr const char* kDeviceId = "corvantel-demo-device";
// The step by which Run's frame callback moves both the game clock and the ad network.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Files of the data directory that say how the run went rather than what the player has.
constexpr std::array<const char*, 3> kUnhashedFiles = {"corvantel.log", ".lock", "device-id"};

// The session's own data directory, removed with everything in it at the end.
class TempDataDir {
 public:
  TempDataDir() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, and the
    // finished path is copied to path_ only afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvantel-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw DemoError("cannot make a temporary data dir");
    path_ = pattern;
  }
  ~TempDataDir() {
    // The error_code overload reports a failed removal here instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the directory while the other object still used it.
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The signal that asked the session to stop, or 0. The handler only notes it; the session
// ends at the next frame and unwinds, so the temporary data directory goes with it.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
  gStopSignal = signal;
}

// Ctrl-C or a TERM while the demo runs: stop cleanly. SA_RESETHAND lets a second one end the
// process at once, for a session stuck where frames no longer run.
class StopOnSignals {
 public:
  StopOnSignals() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~StopOnSignals() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;
  // Throws out of the session's frame when a signal came.
  static void Check() {
    if (gStopSignal != 0) {
      throw DemoError(std::string("stopped by ") + (gStopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
    }
  }
  static int Signal() { return static_cast<int>(gStopSignal); }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

bool InScene(const char* name) {
  return engine::SceneManager::GetActiveScene().name() == name;
}

// Gives an empty string both for a missing object and for one without a Text, so callers can't
// tell the two apart.
std::string TextOf(std::string_view path) {
  engine::GameObject* object = UiDriver::Find(path);
  if (object == nullptr) return {};
  if (auto* text = object->GetComponent<engine::Text>()) return text->text();
  return {};
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// What the seed decides: which affordable car the player buys and the colour it is painted.
struct Choices {
  int storeSteps = 1;  // presses of "next" from the first car: 1 or 2
  float hue = 0.6F;    // where on the hue bar the paint is picked, 0..1
  static Choices From(int seed) {
    // Seeding comes first and the draws follow in a fixed order. Swapping them, or adding one in
    // front, would change what a given seed picks.
    engine::Random::InitState(seed);
    Choices choices;
    choices.storeSteps = engine::Random::Range(1, 3);
    choices.hue = engine::Random::Range(0.05F, 0.95F);
    return choices;
  }
};

class Session {
 public:
  Session(engine::Engine& engine, DemoReport& report, Choices choices,
          std::function<void()> everyFrame)
      : engine_(engine), report_(report), choices_(choices), ui_(engine, std::move(everyFrame)) {}

  // coinsAfter is read even when a step has failed, so a stopped session still reports its closing
  // balance.
  void Run() {
    Step("the menu", [this] { OpenMenu(); });
    Step("the daily reward", [this] { ClaimDailyReward(); });
    Step("the redeem code", [this] { RedeemCode(); });
    Step("the store", [this] { BuyAndSelectCar(); });
    Step("the paint shop", [this] { PaintCar(); });
    Step("the drive", [this] { Drive(); });
    report_.coinsAfter = game::Save::coins();
  }

 private:
  // Once failure is set, later steps return at once, so the report keeps the first problem. The
  // text joins step and reason, as in "the store: the car did not reach the garage".
  template <class F>
  void Step(const char* name, F&& body) {
    if (!report_.failure.empty()) return;
    try {
      body();
    } catch (const std::exception& error) {
      report_.failure = std::string(name) + ": " + error.what();
    }
  }

  // A full-screen ad of the stand-in may follow a popup; the player closes it.
  void CloseAnyAd() {
    if (ui_.CloseAd()) ++report_.adsClosed;
  }

  void OpenMenu() {
    engine_.LoadFirstScene("Menu");
    ui_.Seconds(1.5);  // past the opening shot
    report_.coinsBefore = game::Save::coins();
    // The login panel is optional here, but the home panel is required below, as the later steps
    // click through its buttons.
    if (UiDriver::Find("LoginPanel") != nullptr) ui_.Click("LoginPanel/Guest");
    ui_.Seconds(0.5);
    UiDriver::Require("Home");
  }

  void ClaimDailyReward() {
    ui_.Click("Home/RewardsBadge");
    ui_.Seconds(0.6);
    // Read just before the claim, so the difference afterwards is the reward alone and not a
    // change from earlier in the session.
    const int before = game::Save::coins();
    ui_.Click("DailyRewards/Foreground/Claim");
    ui_.Seconds(0.5);
    report_.dailyRewardCoins = game::Save::coins() - before;
    if (report_.dailyRewardCoins <= 0) {
      throw DemoError("claiming paid nothing (" + TextOf("DailyRewards/Foreground/Time") + ")");
    }
    ui_.Click("DailyRewards/Foreground/Close");
    // Closing shows an interstitial once the stand-in has filled it.
    ui_.Seconds(DemoAdNetwork::kLoadSeconds + 0.5);
    // The wait above is 1.5 + 0.5 = 2 seconds, or 120 frames, so an ad requested as the panel
    // closed has had time to fill.
    CloseAnyAd();
  }

  void RedeemCode() {
    ui_.Click("Home/RedeemCodeButton");
    ui_.Frames(2);
    ui_.Click("RedeemCode/Box/Input");
    ui_.Type(Demo::kCode);
    const int before = game::Save::coins();
    ui_.Click("RedeemCode/Box/Redeem");
    auto* codes = engine::FindObjectOfType<game::Codiguin>();
    // Lowercase to match the key under which Run registers the code with the web service. The
    // pending check uses the same spelling.
    const std::string sent = Lower(Demo::kCode);
    ui_.Settle(1.0, [codes, sent] { return codes != nullptr && codes->IsPending(sent); });
    // Success is judged by the text the player would see. Any other message, or none, stops the
    // step and is quoted in the failure.
    const std::string alert = TextOf("RedeemCode/Box/Alert");
    if (alert != game::Codiguin::kRedeemedText) throw DemoError("the panel said \"" + alert + "\"");
    report_.redeemedCode = sent;
    report_.redeemedCoins = game::Save::coins() - before;
    ui_.Click("RedeemCode/Box/Close");
    ui_.Frames(2);
  }

  void BuyAndSelectCar() {
    ui_.Click("Home/StoreButton");
    ui_.Seconds(0.6);
    // Starting from the first car, two presses end on the third.
    for (int i = 0; i < choices_.storeSteps; ++i) {
      ui_.Click("StorePanel/Next");
      ui_.Seconds(0.3);
    }
    // Name and price are taken while the offer is still on show, before the purchase changes the
    // panel. atoi turns a missing or non-numeric price into 0.
    report_.carBought = TextOf("StorePanel/NameBox/CarName");
    report_.carPrice = std::atoi(TextOf("StorePanel/BuyOption/Price").c_str());
    const std::size_t owned = game::Save::cars().size();
    ui_.Click("StorePanel/BuyOption/Comprar");
    ui_.Seconds(0.5);
    ui_.Click("Aviso/Foreground/OK");
    ui_.Seconds(0.6);
    // Exactly one more car is expected. This also guarantees that the back() call below has a car
    // to return.
    if (game::Save::cars().size() != owned + 1) throw DemoError("the car did not reach the garage");
    if (UiDriver::Find("UnlockPanel") != nullptr) {
      ui_.Click("UnlockPanel/Foreground/Close");
      ui_.Seconds(0.6);
    }
    CloseAnyAd();
    ui_.Click("StorePanel/BoughtOption/Selecionar");
    auto* store = engine::FindObjectOfType<game::StoreUI>(true);
    // Compares the stored selection with the last car in the garage, taken to be the one just
    // bought. A mismatch only shows up in the report and does not stop the session.
    report_.carSelected = store != nullptr && engine::Prefs::GetInt("SelectedCar", 0) ==
                                                  game::Save::cars().back().storeIndex;
    ui_.Click("StorePanel/Back");
    ui_.Seconds(0.6);
  }

  void PaintCar() {
    ui_.Click("Home/PaintShop");
    ui_.Seconds(0.6);
    // The shop may open on the body colour already; else the body button brings the picker.
    if (UiDriver::Find("PaintPanel/Box/ColorPicker") == nullptr) {
      ui_.Click("PaintPanel/Box/Body");
      ui_.Seconds(0.6);
    }
    // Only the hue comes from the seed. The points clicked in the square and on the rim control
    // are the same on every run.
    ui_.ClickAt("PaintPanel/Box/ColorPicker/Hue", choices_.hue, 0.5F);
    ui_.ClickAt("PaintPanel/Box/ColorPicker/Square", 0.85F, 0.8F);
    ui_.ClickAt("PaintPanel/Box/RimModel", 0.9F, 0.5F);
    const std::string tag = PaintFileOfShopCar();
    ui_.Click("PaintPanel/Save");
    game::Files::Flush();
    // The flush comes before this lookup. An empty tag, meaning no shop or no car on the stand,
    // counts as not painted without asking Files.
    report_.carPainted = !tag.empty() && game::Files::Exits(tag);
    if (auto* shop = engine::FindObjectOfType<game::CarShopUI>()) {
      const engine::Color paint = shop->shopItems().colors.paint;
      // Three short numbers, such as "0.20 0.40 0.60", fit easily, and snprintf would cut off
      // anything longer.
      char colour[64];
      std::snprintf(colour, sizeof colour, "%.2f %.2f %.2f", paint.r, paint.g, paint.b);
      report_.paint = colour;
    }
    if (!report_.carPainted) throw DemoError("saving wrote no paint file for the selected car");
    ui_.Click("PaintPanel/Back");
    ui_.Seconds(0.6);
  }

  // The paint file of the car on the paint shop's stand.
  static std::string PaintFileOfShopCar() {
    auto* shop = engine::FindObjectOfType<game::CarShopUI>();
    if (shop == nullptr || shop->currentCar.Get() == nullptr) return {};
    return shop->currentCar->savetag();
  }

  void Drive() {
    ui_.Click("Home/Play");
    ui_.Seconds(0.6);
    // The menu asks where to start (the lit place stays) or only whether to go.
    if (UiDriver::Find("DrivePanel") != nullptr) {
      ui_.Click("DrivePanel/Foreground/Drive");
    } else {
      ui_.Click("Aviso/Foreground/OK");
    }
    if (!ui_.WaitFor([] { return InScene(game::MenuUI::kGameplayScene); }, 30.0)) {
      throw DemoError("the loading screen never reached the city");
    }
    // The drive may open with an interstitial once the stand-in has filled it.
    ui_.Seconds(DemoAdNetwork::kLoadSeconds + 0.5);
    CloseAnyAd();
    // Works on the same UI driver and report, so facts gathered before a failure are kept. Its
    // last click is on the pause screen's menu button, which is why the menu scene is awaited
    // next.
    DemoDrive drive(ui_, report_);
    drive.Run();
    if (!ui_.WaitFor([] { return InScene("Menu"); }, 30.0)) {
      throw DemoError("the drive never came back to the menu");
    }
    ui_.Seconds(2.0);  // the returning player's load event comes a second after loading
    // Stored before the throw so that the summary can still say no.
    report_.backInMenu = UiDriver::Find("Home") != nullptr;
    if (!report_.backInMenu) throw DemoError("the menu came back without its home panel");
  }

 private:
  // Engine and report are references and must outlive the session. Run declares both before it.
  engine::Engine& engine_;
  DemoReport& report_;
  Choices choices_;
  UiDriver ui_;
};

// Binary mode keeps the bytes as stored. A file that can't be opened reads as empty.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the player has at the end, in a form that is the same wherever the session ran: the
// save files (their bytes, scrambled as stored) and preferences, the wallet and the garage,
// and where the drive left the cars.
std::uint64_t HashState(const std::filesystem::path& dataDir, const DemoReport& report) {
  engine::StateHash hash;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
    const std::string name = entry.path().filename().string();
    const bool skipped =
        std::find(kUnhashedFiles.begin(), kUnhashedFiles.end(), name) != kUnhashedFiles.end();
    if (entry.is_regular_file() && !skipped) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    hash.Add("file " + file.filename().string());
    hash.Add(ReadAll(file));
  }
  hash.Add("coins " + std::to_string(game::Save::coins()));
  hash.Add("ruby " + std::to_string(game::Save::ruby()));
  for (const game::Car& car : game::Save::cars()) {
    hash.Add("car " + std::to_string(car.databaseIndex) + " " + std::to_string(car.storeIndex));
  }
  hash.Add("selected " + std::to_string(engine::Prefs::GetInt("SelectedCar", -1)));
  std::vector<std::string> facts = report.SummaryLines();
  facts.pop_back();  // the hash's own line
  for (const std::string& fact : facts)
    hash.Add(fact);
  for (const std::string& position : report.positions)
    hash.Add(position);
  return hash.value();
}

void SetEnv(const char* name, const std::string& value) {
  // The 1 makes setenv replace a value inherited from the shell.
  setenv(name, value.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): before any thread reads it
}

}  // namespace

void DemoReport::AddEventLines(std::vector<std::string>& lines) const {
  lines.push_back("events completed: " + std::to_string(eventsCompleted));
  for (const std::string& result : eventResults)
    lines.push_back("  " + result);
  lines.push_back("event medals: +" + std::to_string(eventCoins) + " coins");
}

std::vector<std::string> DemoReport::SummaryLines() const {
  std::vector<std::string> lines;
  lines.push_back("coins before: " + std::to_string(coinsBefore));
  lines.push_back("daily reward: +" + std::to_string(dailyRewardCoins) + " coins");
  lines.push_back("code redeemed: " + (redeemedCode.empty() ? std::string("none") : redeemedCode) +
                  " (+" + std::to_string(redeemedCoins) + " coins)");
  lines.push_back("car bought: " + (carBought.empty() ? std::string("none") : carBought) + " for " +
                  std::to_string(carPrice) + " coins" + (carSelected ? ", selected" : ""));
  lines.push_back(std::string("car painted: ") +
                  (carPainted ? "yes, body " + paint + ", saved" : std::string("no")));
  lines.push_back("tutorial pages tapped: " + std::to_string(tutorialPages));
  lines.push_back("score runs banked: " + std::to_string(scoreRunsBanked) + " (+" +
                  std::to_string(scoreCoins) + " coins)");
  lines.push_back("police that noticed the player: " + std::to_string(policeNoticed) + " of " +
                  std::to_string(policeTotal));
  lines.push_back("traffic cars met: " + std::to_string(trafficMet));
  lines.push_back("busted: " + std::to_string(busted));
  lines.push_back("escaped: " + std::to_string(escaped));
  lines.push_back("escape bonus: +" + std::to_string(escapeCoins) + " coins");
  lines.push_back("time of day: " + timeOfDay);
  if (gpsArrived) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", gpsArrivalSeconds);
    lines.push_back(std::string("GPS arrival: yes, after ") + seconds + " s");
  } else {
    lines.push_back("GPS arrival: no");
  }
  lines.push_back(std::string("car shop entered: ") + (carShopEntered ? "yes" : "no"));
  AddEventLines(lines);
  lines.push_back(std::string("back in the menu: ") + (backInMenu ? "yes" : "no"));
  lines.push_back("ads closed: " + std::to_string(adsClosed));
  lines.push_back("coins after: " + std::to_string(coinsAfter));
  lines.push_back("errors logged: " + std::to_string(errorsLogged));
  if (!failure.empty()) lines.push_back("stopped at " + failure);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(driveStateHash));
  lines.push_back(std::string("drive state hash: ") + hex);
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(stateHash));
  lines.push_back(std::string("state hash: ") + hex);
  return lines;
}

DemoReport Demo::Run() {
  DemoReport report;
  // Before the directory exists, and gone only after it is removed.
  const StopOnSignals stopOnSignals;
  const TempDataDir dataDir;
  SetEnv("CORVANTEL_DATA_DIR", dataDir.path().string());
  SetEnv("CORVANTEL_DEVICE_ID", kDeviceId);
  DemoWebService service({{Lower(kCode), kCodeCoins}});
  if (!service.Start()) throw DemoError("the local web service could not start");
  SetEnv(game::Codiguin::kHostVariable, service.base());

  engine::Clock::SetManual(kStartTicks);
  const Choices choices = Choices::From(options_.seed);
  engine::Platform::screen().width = 1920;  // canvas pixels are screen pixels
  engine::Platform::screen().height = 1080;
  const engine::LogCapture log;
  engine::Log::SetStderr(false);
  const auto ads = std::make_shared<DemoAdNetwork>();
  services::AdNetwork::SetCurrent(ads);
  {
    engine::Engine engine;
    content::RegisterBuildList();
    if (!options_.audioOut.empty() && !InstallAudioOut(engine, options_.audioOut)) {
      throw DemoError("the audio output file could not be written");
    }
    auto& recorder = engine.Module<game::ReplayRecorder>();
    recorder.alsoWriteTo = options_.replayOut;
    recorder.onDriveEnded = [&report](std::uint64_t hash, const std::string&) {
      report.driveStateHash = hash;
    };
    Session session(engine, report, choices, [ads] {
      StopOnSignals::Check();
      engine::Clock::AdvanceSeconds(kFrameSeconds);
      ads->Advance(kFrameSeconds);
    });
    session.Run();
    game::Files::Flush();
    engine::Prefs::Save();
    report.errorsLogged = 0;
    for (const engine::LogEntry& entry : log.Entries()) {
      if (entry.level == engine::LogLevel::kError || entry.level == engine::LogLevel::kException)
        ++report.errorsLogged;
    }
    report.stateHash = HashState(dataDir.path(), report);
  }
  report.stopSignal = StopOnSignals::Signal();
  engine::Http::Shutdown();
  services::AdNetwork::SetCurrent(nullptr);
  engine::Log::SetStderr(true);
  // The whole log with CORVANTEL_DEMO_LOG set; else only what went wrong.
  const bool wholeLog = std::getenv("CORVANTEL_DEMO_LOG") != nullptr;
  for (const engine::LogEntry& entry : log.Entries()) {
    if (entry.level == engine::LogLevel::kInfo && !wholeLog) continue;
    std::fprintf(stderr, "[%s] %s\n", engine::LogLevelName(entry.level), entry.text.c_str());
  }
  return report;
}

}  // namespace app
