/*
 * Drives the built language database tool as a child process on a JSON file in a temporary
 * directory, and checks its output, its exit codes and the file afterwards. Each command is a new
 * process, so state passes from one to the next only through that file. LangDbTool supplies the
 * runner and the file helpers; LangDbTranslate adds a local HTTP server that answers the
 * translation requests. The tests expect exit code 0 for success, 1 for a translation that stopped
 * and 2 for bad arguments or a damaged file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Record.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::RunResult;

class LangDbTool : public ::testing::Test {
 protected:
  // Runs the built tool on the test's own file with `args` (a trusted, test-written string).
  RunResult Run(const std::string& args, const std::string& env = "") const {
    // env is placed before the binary as NAME=value, so the shell sets it for this one command
    // only; when empty it adds just a space.
    const std::string command = "CORVANTEL_DATA_DIR='" + dir.str() + "' " + env + " '" +
                                CORVANTEL_LANGDB_BINARY "' --db '" + db + "' " + args;
    return testing_support::RunCommand(command);
  }
  std::string FileText() const {
    std::ifstream in(db);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Parses the file afresh on each call, so a value kept from before a command does not show that
  // command's changes.
  engine::Json File() const { return engine::ParseJsonText(FileText()); }
  void Write(const std::string& text) const { std::ofstream(db) << text; }

  // dir must stay declared before db, whose initializer uses it.
  testing_support::TempDir dir;
  std::string db = dir.str() + "/LanguageDatabase.json";
};

TEST_F(LangDbTool, EditsTheFileOneCommandAtATime) {
  const RunResult created = Run("list");
  ASSERT_EQ(created.exitCode, 0) << created.output;
  EXPECT_NE(created.output.find("source English, 0 of 0 words"), std::string::npos)
      << created.output;
  EXPECT_EQ(File()["data"], engine::Json::array()) << "a missing file is created empty";

  ASSERT_EQ(Run("source Portuguese").exitCode, 0);
  ASSERT_EQ(Run("add ola --to en,pt_BR").exitCode, 0);
  ASSERT_EQ(Run("add carro --to fr").exitCode, 0);
  ASSERT_EQ(Run("add ola --to ar,ur").exitCode, 0);  // moves to the end with the new set
  engine::Json file = File();
  EXPECT_EQ(file["sourceLanguage"], 11);
  ASSERT_EQ(file["data"].size(), 2U);
  EXPECT_EQ(file["data"][0]["word"], "carro");
  // One bit per target language: bits 0 and 15 give 1 + 32768 = 32769. Equality also proves that
  // the targets of the first "add ola" were replaced, not merged.
  EXPECT_EQ(file["data"][1]["translatedTo"], (1 << 0) | (1 << 15));
  const RunResult listed = Run("list");
  // The fields are index, word and target codes, separated by tabs. The index is the one that
  // remove takes: removing 0 below drops carro and leaves ola.
  EXPECT_NE(listed.output.find("1\tola\tar,ur"), std::string::npos) << listed.output;

  ASSERT_EQ(Run("remove 0").exitCode, 0);
  file = File();
  ASSERT_EQ(file["data"].size(), 1U);
  EXPECT_EQ(file["data"][0]["word"], "ola");
  EXPECT_FALSE(std::ifstream(db + ".tmp").good()) << "written through a temporary file";
}

TEST_F(LangDbTool, LooksUpAStoredMeaningOnOneLine) {
  // The target mask 32 is 1 << 5, matching country 5 in the stored meanings. Inside the raw
  // string, \n is a JSON escape, so the parsed meaning holds a real line break.
  Write(R"({"data":[{"word":"hello","translatedTo":32}],"database":[{"word":"hello",)"
        R"("wordTranslation":[{"country":5,"meaning":"bonjour"},)"
        R"({"country":3,"meaning":"hi\nthere"}]}],)"
        R"("successfullDownloaded":1,"sourceLanguage":3})");
  EXPECT_EQ(Run("lookup Hello French").output, "bonjour\n");
  // There is no German meaning here, so the word itself comes back, in lower case although it was
  // typed as Hello.
  EXPECT_EQ(Run("lookup Hello German").output, "hello\n");
  // The line break is printed as a backslash and an n, which keeps the answer on one line.
  EXPECT_EQ(Run("lookup Hello English").output, "hi\\nthere\n");
}

TEST_F(LangDbTool, BadArgumentsUnknownLanguagesAndDamagedFilesExitTwo) {
  // Creates a valid file first, so that the comparison after the loop has real content to protect.
  ASSERT_EQ(Run("add hello --to en").exitCode, 0);
  const std::string before = FileText();
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"", "no command"},
      {"fly", "unknown command 'fly'"},
      {"source Klingon", "unknown language 'Klingon'"},
      {"lookup hello Elvish", "unknown language 'Elvish'"},
      {"add hello --to en,xx", "unknown language code 'xx'"},
      {"add hello --to en,", "ends with a comma"},
      {"add hello en", "usage: add WORD --to CODES"},
      {"remove -1", "not an index"},
      {"remove 1x", "not an index"},
      {"list extra", "takes 0 arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_EQ(FileText(), before) << "nothing written on a usage error";

  // Three kinds of damage: text that is not JSON, a list field of the wrong type, and a download
  // count of 4 with no words. The command itself is valid, so only the file can cause the refusal,
  // and the file must keep its exact bytes.
  for (const char* damaged : {"{not json", R"({"data":"x","database":[]})",
                              R"({"data":[],"database":[],"successfullDownloaded":4})"}) {
    SCOPED_TRACE(damaged);
    Write(damaged);
    const RunResult r = Run("add car --to fr");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("is damaged"), std::string::npos) << r.output;
    EXPECT_EQ(FileText(), damaged);
  }
}

// The request handler runs on the server's thread and uses the fields below. server is declared
// last, so it is destroyed first and its thread is joined before the mutex and strings go away.
class LangDbTranslate : public LangDbTool {
 protected:
  LangDbTranslate() {
    server.server().Get(
        "/translate_a/single", [this](const httplib::Request& req, httplib::Response& res) {
          const std::string tl = req.get_param_value("tl");
          const std::lock_guard lock(mutex);
          targets.push_back(tl);
          if (tl == failing) {
            res.status = 500;
            return;
          }
          // The reply carries the target code and the word, for example [[["fr:hello"]]], so a
          // stored meaning shows which request produced it.
          res.set_content(R"([[[")" + tl + ":" + req.get_param_value("q") + R"("]]])",
                          "application/json");
        });
    server.Start();
  }
  std::string Env() const {
    return "CORVANTEL_TRANSLATE_HOST=http://127.0.0.1:" + std::to_string(server.port());
  }

  std::mutex mutex;
  std::vector<std::string> targets;
  std::string failing;
  testing_support::LocalHttpServer server;
};

TEST_F(LangDbTranslate, RunsTheWholeTranslationWithAProgressBar) {
  ASSERT_EQ(Run("add hello --to fr,pt_BR").exitCode, 0);
  ASSERT_EQ(Run("add car --to de").exitCode, 0);
  const RunResult r = Run("translate", Env());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Progress counts words, not requests: three requests are made, but the bar stands at 50% after
  // the first of two words.
  EXPECT_NE(r.output.find("[####################--------------------] 50%"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("] 100%"), std::string::npos) << r.output;
  const engine::Json file = File();
  EXPECT_EQ(file["successfullDownloaded"], 2);
  // Entry 1 is the second target of hello. The code typed as pt_BR goes out in the request as
  // pt-BR.
  EXPECT_EQ(file["database"][0]["wordTranslation"][1]["meaning"], "pt-BR:hello");
  EXPECT_EQ(file["database"][1]["wordTranslation"][0]["meaning"], "de:car");
  // The exact order matters: words are taken in file order, and one word's targets are finished
  // before the next word starts.
  EXPECT_EQ(targets, (std::vector<std::string>{"fr", "pt-BR", "de"}));

  // A second run finds both words counted as done and must succeed without work.
  const RunResult again = Run("translate", Env());
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.output.find("nothing to translate"), std::string::npos) << again.output;
}

TEST_F(LangDbTranslate, AFailedRequestKeepsWhatArrivedAndExitsOne) {
  ASSERT_EQ(Run("add hello --to ar,fr,de").exitCode, 0);
  // The server answers 500 for this target only, so the first request, for ar, succeeds and the
  // second fails.
  failing = "fr";
  const RunResult r = Run("translate", Env());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("stopped at word 0 ('hello')"), std::string::npos) << r.output;
  const engine::Json file = File();
  // The count covers finished words, so it stays 0 although the ar meaning was saved. The size of
  // 1 shows that nothing was stored for fr or for de after it.
  EXPECT_EQ(file["successfullDownloaded"], 0);
  ASSERT_EQ(file["database"][0]["wordTranslation"].size(), 1U);
  EXPECT_EQ(file["database"][0]["wordTranslation"][0]["meaning"], "ar:hello");
}

}  // namespace
