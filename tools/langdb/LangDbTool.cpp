/*
 * Edits, translates and queries a JSON word database from the command line. Parse separates the
 * --db option from the command, and RunCommand loads or creates the database before it looks at
 * the command's name. The editing commands share one save at the end, translate saves for itself,
 * and lookup and list return without it. The last two steps of real work, translating and looking
 * up, run the game's own components inside an engine. Helpers at any depth report bad input by
 * throwing UsageError, which Run turns into a message, the usage text and exit code 2.
 */
#include "tools/langdb/LangDbTool.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "engine/net/Http.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/i18n/LanguageCodes.h"
#include "game/i18n/LanguageDatabase.h"
#include "game/i18n/LanguageManager.h"
#include "game/i18n/Languages.h"
#include "game/i18n/ProgressBarController.h"
#include "game/i18n/Translate.h"

namespace tools {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kBarWidth = 40;

struct Options {
  // Empty means that DefaultDbPath chooses the file.
  std::string dbPath;
  // The command's name comes first, followed by its arguments. Parse guarantees at least one
  // element.
  std::vector<std::string> command;
};

Options Parse(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // --db counts only before the command. Later it is ordinary text, so "add --db --to en" adds
    // the word "--db". When it is given twice, the last file wins.
    if (args[i] == "--db" && options.command.empty()) {
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--db needs a file");
      options.dbPath = args[++i];
    } else {
      options.command.push_back(args[i]);
    }
  }
  if (options.command.empty()) throw UsageError("no command given");
  return options;
}

std::string DefaultDbPath() {
  if (std::optional<std::filesystem::path> found =
          engine::Resources::Find(game::LanguageDatabase::kAssetName)) {
    return found->string();
  }
  // Reached when the asset does not exist yet. The path built here is where LoadOrCreate will then
  // create it.
  const std::string root = engine::Resources::ContentRoot();
  if (root.empty()) throw UsageError("no content folder found; give the file with --db");
  return root + "/assets/" + std::string(game::LanguageDatabase::kAssetName) + ".json";
}

void Save(const std::string& path, const game::LanguageDatabase& db) {
  // Non-ASCII text is written as it is rather than escaped. The replace handler substitutes
  // invalid UTF-8, where the default handler would throw and nothing would be saved.
  const std::string text =
      engine::ToJson(db).dump(2, ' ', false, engine::Json::error_handler_t::replace) + "\n";
  engine::AtomicFile::Replace(path, text);
}

game::LanguageDatabase LoadOrCreate(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    game::LanguageDatabase empty;
    Save(path, empty);
    std::fprintf(stderr, "corvantel-langdb: created %s\n", path.c_str());
    return empty;
  }
  const std::optional<std::string> text = engine::AtomicFile::ReadAll(path);
  if (!text) throw UsageError("cannot read " + path);
  game::LanguageDatabase db;
  try {
    db = game::LanguageDatabase::FromJson(engine::ParseJsonText(*text));
  } catch (const engine::RecordError& e) {
    throw UsageError(path + " is damaged: " + e.what());
  }
  // The counter may equal the number of words, which means all are done: with 3 words, 0 to 3 pass
  // and 4 is refused. TranslateAll relies on this when it uses the counter as an index into data.
  if (db.successfullDownloaded < 0 ||
      static_cast<std::size_t>(db.successfullDownloaded) > db.data.size()) {
    throw UsageError(path + " is damaged: successfullDownloaded " +
                     std::to_string(db.successfullDownloaded) + " does not fit " +
                     std::to_string(db.data.size()) + " words");
  }
  const auto source = static_cast<std::int32_t>(db.sourceLanguage);
  if (source < 0 || source >= game::kLanguageCount) {
    throw UsageError(path + " is damaged: sourceLanguage " + std::to_string(source));
  }
  return db;
}

// count includes the command's name, so 2 is reported as "takes 1 argument" and 1 as "takes 0
// arguments".
void ExpectArgs(const std::vector<std::string>& command, std::size_t count) {
  if (command.size() != count) {
    throw UsageError("'" + command[0] + "' takes " + std::to_string(count - 1) + " argument" +
                     (count == 2 ? "" : "s"));
  }
}

game::Languages LanguageArg(const std::string& name) {
  const std::optional<game::Languages> language = game::ParseLanguage(name);
  if (!language) throw UsageError("unknown language '" + name + "' (use a name such as French)");
  return *language;
}

// Packs the codes into a mask in which bit n stands for the code with value n: values 0 and 3 give
// 1 | 8 = 9. Repeating a code changes nothing, and an empty list gives 0.
std::int64_t TargetsArg(std::string_view list) {
  std::int64_t bits = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // Without a comma, substr receives npos and takes the whole rest, which the break below treats
    // as the last name.
    const std::string_view name = list.substr(0, comma);
    const std::optional<game::LanguageCodes> code = game::ParseLanguageCode(name);
    if (!code) {
      throw UsageError("unknown language code '" + std::string(name) +
                       "' (use codes such as en, pt_BR, ar)");
    }
    // The one is widened before the shift, because a plain int has no room for codes of 32 and
    // above.
    bits |= std::int64_t{1} << static_cast<int>(*code);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
    // Without this check the loop would simply end, and "en," would pass as "en".
    if (list.empty()) throw UsageError("--to ends with a comma");
  }
  return bits;
}

int IndexArg(const std::string& text) {
  int index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole text has to be consumed, so "3x" is refused. "-1" parses and is refused by its sign,
  // and a number too large for int sets error.
  if (error != std::errc{} || end != text.data() + text.size() || index < 0) {
    throw UsageError("'" + text + "' is not an index (0, 1, 2, ...)");
  }
  return index;
}

// The reverse of TargetsArg: 9 gives the names of codes 0 and 3. They come out in code order, not
// in the order they were typed, and an empty mask shows as "-".
std::string CodesOf(std::int64_t bits) {
  std::string out;
  for (int i = 0; i < game::kLanguageCount; ++i) {
    if (((bits >> i) & 1) == 0) continue;
    if (!out.empty()) out += ',';
    out += game::LanguageCodeName(static_cast<game::LanguageCodes>(i));
  }
  return out.empty() ? "-" : out;
}

void List(const game::LanguageDatabase& db) {
  std::printf("source %s, %d of %zu words translated\n",
              std::string(game::LanguageName(db.sourceLanguage)).c_str(), db.successfullDownloaded,
              db.data.size());
  for (std::size_t i = 0; i < db.data.size(); ++i) {
    const game::LanguageData& entry = db.data[i];
    std::printf("%zu\t%s\t%s\n", i, entry.word.c_str(), CodesOf(entry.translatedTo).c_str());
    for (const game::Word& word : db.database) {
      // Translations are tied to an entry only by the exact text of the word. An entry without a
      // match prints just its own line.
      if (word.word != entry.word) continue;
      for (const game::WordTranslation& t : word.wordTranslation) {
        const auto value = static_cast<std::int32_t>(t.country);
        // LoadOrCreate checks the source language but not these values, so one outside the known
        // range is printed as its number instead of being looked up.
        const std::string language = value >= 0 && value < game::kLanguageCount
                                         ? std::string(game::LanguageName(t.country))
                                         : std::to_string(value);
        std::printf("\t\t%s\t%s\n", language.c_str(), t.meaning.c_str());
      }
    }
  }
}

// Draws the game's own progress bar in the terminal whenever its label changes.
class TerminalBar {
 public:
  // Keeps a reference, so the controller must outlive this object. On a terminal one line is
  // redrawn with a carriage return; in a pipe or file every change gets its own line.
  explicit TerminalBar(const game::ProgressBarController& bar)
      : bar_(bar), redraw_(isatty(fileno(stdout)) != 0) {}

  void Draw() {
    const std::string& label = bar_.progressValue->text();
    if (label.empty() || label == shown_) return;
    shown_ = label;
    // Half full gives 20 '#' and 20 '-'. The clamp keeps both counts from going negative, which
    // std::string would take as a huge length.
    const int filled = std::clamp(
        static_cast<int>(std::lround(bar_.progressbar->fillAmount() * kBarWidth)), 0, kBarWidth);
    std::printf("%s[%s%s] %s%s", redraw_ ? "\r" : "", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '-').c_str(), label.c_str(), redraw_ ? "" : "\n");
    // A redrawn line has no newline, so a line-buffered stdout would hold it back.
    std::fflush(stdout);
  }
  void End() const {
    if (redraw_ && !shown_.empty()) std::printf("\n");
  }

 private:
  const game::ProgressBarController& bar_;
  bool redraw_ = false;
  std::string shown_;
};

// Returns 0 when every word is done and 1 when translation stopped early. It builds the objects
// the game's translator works with, a bar image and a label under one parent, and wires them
// together before the first frame.
int TranslateAll(const std::shared_ptr<game::LanguageDatabase>& db) {
  engine::Engine engine;
  engine::GameObject& object = engine::GameObject::CreateWith<engine::RectTransform>("Translator");
  auto& image = engine::GameObject::CreateWith<engine::RectTransform>("Bar", &object.transform())
                    .AddComponent<engine::Image>();
  auto& label = engine::GameObject::CreateWith<engine::RectTransform>("Value", &object.transform())
                    .AddComponent<engine::Text>();
  auto& bar = object.AddComponent<game::ProgressBarController>();
  bar.progressbar = engine::Ref<engine::Image>(image);
  bar.progressValue = engine::Ref<engine::Text>(label);
  image.SetFillAmount(0.0F);
  auto& translator = object.AddComponent<game::Translate>();
  translator.db = db;
  translator._controller = engine::Ref<game::ProgressBarController>(bar);
  engine.Step(kFrameSeconds);

  bool nothingLeft = false;
  db->Translate([&nothingLeft] { nothingLeft = true; });
  // The flag is read straight after the call, so only a callback made before Translate returns
  // ends the run here.
  if (nothingLeft) {
    std::printf("nothing to translate: %zu of %zu words done\n", db->data.size(), db->data.size());
    return 0;
  }
  TerminalBar terminal(bar);
  // Requests complete on the main thread at the start of a frame: keep stepping until the
  // translator has nothing more in flight.
  while (translator.IsTranslating()) {
    engine.Step(kFrameSeconds);
    terminal.Draw();
    // Gives the processor up between frames instead of spinning while requests are in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  terminal.End();
  engine::Http::Shutdown();
  // The counter is also the index of the word to continue from: with 5 words and 3 done, the
  // message names data[3]. The comparison below keeps that index in range.
  const std::size_t done = static_cast<std::size_t>(db->successfullDownloaded);
  if (done >= db->data.size()) {
    std::printf("translated %zu words\n", db->data.size());
    return 0;
  }
  std::fprintf(stderr,
               "corvantel-langdb: translation stopped at word %zu ('%s'); run again to "
               "continue from it\n",
               done, db->data[done].word.c_str());
  return 1;
}

int RunCommand(const Options& options) {
  const std::string path = options.dbPath.empty() ? DefaultDbPath() : options.dbPath;
  const std::vector<std::string>& command = options.command;
  const std::string& name = command[0];
  // Loading comes before the command is examined, so even list creates a missing file. The pointer
  // is shared because the translator and the language manager are given the database too.
  auto db = std::make_shared<game::LanguageDatabase>(LoadOrCreate(path));
  if (name == "source") {
    ExpectArgs(command, 2);
    db->sourceLanguage = LanguageArg(command[1]);
  } else if (name == "add") {
    // The size is tested first, so command[2] is not read from a shorter command.
    if (command.size() != 4 || command[2] != "--to") throw UsageError("usage: add WORD --to CODES");
    if (command[1].empty()) throw UsageError("add: the word is empty");
    // TargetsArg throws before Add is called, so a bad code leaves the database unchanged and
    // unsaved.
    db->Add(game::LanguageData{command[1], TargetsArg(command[3])});
  } else if (name == "remove") {
    ExpectArgs(command, 2);
    db->Remove(IndexArg(command[1]));
  } else if (name == "translate") {
    ExpectArgs(command, 1);
    const int code = TranslateAll(db);
    // What arrived before a failure is kept: the next run redoes only the unfinished word.
    Save(path, *db);
    return code;
  } else if (name == "lookup") {
    ExpectArgs(command, 3);
    // Parsed before the engine is built, so an unknown language fails early.
    const game::Languages target = LanguageArg(command[2]);
    engine::Engine engine;
    auto& manager =
        engine::GameObject::Create("LanguageManager").AddComponent<game::LanguageManager>();
    manager.SetDatabase(db);
    // One line per lookup: a meaning's own line breaks are printed as \n.
    std::string meaning = manager.GetMeaning(command[1], target);
    // Each line break becomes two characters, a backslash and an n. Searching again from the same
    // position is fine, since neither of them is a line break and the loop still moves on.
    for (std::size_t at = meaning.find('\n'); at != std::string::npos; at = meaning.find('\n', at))
      meaning.replace(at, 1, "\\n");
    std::printf("%s\n", meaning.c_str());
    return 0;
  } else if (name == "list") {
    ExpectArgs(command, 1);
    List(*db);
    return 0;
  } else {
    throw UsageError("unknown command '" + name + "'");
  }
  Save(path, *db);
  return 0;
}

}  // namespace

const char* LangDbTool::Usage() {
  return "usage: corvantel-langdb [--db FILE] COMMAND\n"
         "  source LANGUAGE           set the language the words are written in (English, ...)\n"
         "  add WORD --to CODES       add a word to translate into CODES (en,pt_BR,ar,...)\n"
         "  remove INDEX              remove the word at INDEX\n"
         "  translate                 translate every unfinished word online\n"
         "  lookup TEXT LANGUAGE      print the stored meaning of TEXT in LANGUAGE\n"
         "  list                      print the words and their translations\n"
         "--db defaults to the game's own LanguageDB/LanguageDatabase asset.\n";
}

int LangDbTool::Run(const std::vector<std::string>& args) {
  // Help is recognised only as the first argument. "list --help" reaches ExpectArgs and is refused
  // there.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s", Usage());
    return 0;
  }
  try {
    return RunCommand(Parse(args));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "corvantel-langdb: %s\n%s", e.what(), Usage());
    return 2;
  } catch (const std::exception& e) {
    // Other failures leave out the usage text but share exit code 2, so 1 is left to mean a
    // translation that stopped early.
    std::fprintf(stderr, "corvantel-langdb: %s\n", e.what());
    return 2;
  }
}

}  // namespace tools
