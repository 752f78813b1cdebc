/*
 * Runs the script commands for variables, constants, queues, stacks and the persistent store, and
 * checks the values and messages they leave. Each test feeds Run a keyword and its argument text;
 * the handler from the command table then changes the lists in engine.script. Commands that yield
 * a value put it in the variable "reg", whose kind changes with the value. Script errors do not
 * stop a command sequence but appear as message boxes, which TakeBoxes hands over and clears, so
 * each check sees just the messages since the last one.
 */
#include "shell/engine.h"
#include "script/variable_commands.h"

#include "script/command_table.h"
#include "script/lexer.h"
#include "script/persistent_store.h"
#include "script/variables.h"
#include "script_fixture.h"

namespace tul::test {
namespace {

namespace fs = std::filesystem;

class VariableCommandsTest : public ScriptFixture {
 protected:
  // Runs a command as the interpreter does: keyword, then its argument text.
  void Run(std::string_view keyword, std::string_view args_utf8) {
    // The table index of the keyword is also the index of its handler. Since ASSERT_GE returns
    // from Run alone, the calling test goes on after an unknown keyword.
    int op = FindCommand(keyword);
    ASSERT_GE(op, 0) << keyword;
    // Scripts hold CP932 text, so the UTF-8 argument is converted first. The string is a named
    // local because the cursor works on it until the handler returns.
    std::string text = S(args_utf8);
    Cursor c{text};
    CommandHandler handler = engine.script.commands[static_cast<size_t>(op)];
    // An empty slot is a known keyword that does nothing.
    if (handler) handler(engine, engine.script.top, c);
  }
  // Yields null for an unknown name, so a test that dereferences the result relies on the
  // declaration having worked.
  ScriptNode* Var(std::string_view name) { return engine.script.globals.Find(name); }
  ScriptNode& Reg() { return tul::Reg(engine.script); }
};

TEST_F(VariableCommandsTest, StartsWithRegDbgBgmAndTheConstants) {
  ScriptNode* head = engine.script.globals.Head();
  ASSERT_EQ(engine.script.globals.Size(), 3u);
  EXPECT_EQ(head->name, "reg");
  EXPECT_EQ(head->kind, '$');
  EXPECT_EQ(head->next->name, "dbg");
  EXPECT_EQ(head->next->kind, '%');
  EXPECT_EQ(head->next->next->name, "bgm");
  EXPECT_EQ(engine.script.constants.Size(), 49u);
  const std::pair<const char*, int32_t> samples[] = {
      {"ALL", -1}, {"MEMBER", 3}, {"MOD", 10}, {"OL_WB", 18}, {"EF_RRL", 17}, {"LEFT", 65520}, {"NON", 65523}};
  for (const auto& [name, value] : samples) EXPECT_EQ(engine.script.constants.Find(name)->Int(), value) << name;
}

TEST_F(VariableCommandsTest, CommandTableHasItsKeywords) {
  const std::pair<const char*, int> samples[] = {
      {"nop", 0},    {"global", 16}, {"dummy", 17},  {"title", 128}, {"wbl", 159},  {"cv", 171},
      {"bgmon", 176}, {"movie", 185}, {"cls", 192},  {"readal", 209}, {"wndon", 224}, {"filter", 253},
      {"wait", 138}, {"none", -1},   {"", -1},
  };
  for (const auto& [word, op] : samples) EXPECT_EQ(FindCommand(word), op) << word;
  // "dummy" fills more than one slot, and a search for it stops at the first, 17. Slot 255 is an
  // empty string, yet searching for an empty word gives -1.
  EXPECT_STREQ(COMMAND_KEYWORDS[254], "dummy");
  EXPECT_STREQ(COMMAND_KEYWORDS[255], "");
}

TEST_F(VariableCommandsTest, DeclaresVariables) {
  // One command declares several variables, and the sign before each name sets its kind. The bad
  // '#' is reported while the three before it stay declared.
  Run("var", "%a,!b,$c,#d");
  EXPECT_EQ(Var("a")->kind, '%');
  EXPECT_EQ(Var("b")->kind, '!');
  EXPECT_EQ(Var("c")->kind, '$');
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|変数#dの宣言に不正な識別子が使用されています。"});
  // A redeclaration is reported and appended; the older node answers.
  Var("a")->SetInt(5);
  Run("var", "%a");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|変数 a が再宣言されました。"});
  // Three built-in variables, then a, b and c, and the second a; the refused d is not there.
  EXPECT_EQ(engine.script.globals.Size(), 7u);
  EXPECT_EQ(Var("a")->Int(), 5);

  Run("def", "MAXHP100");
  Run("def", "NAME\"太郎\"");
  EXPECT_EQ(Var("MAXHP100")->Int(), 0);  // the identifier runs on through the digits
  EXPECT_EQ(U(Var("NAME")->text), "太郎");
  // A minus sign cannot belong to a name, so it ends the identifier and the number after it is
  // read.
  Run("def", "N-5");
  EXPECT_EQ(Var("N")->Int(), -5);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(VariableCommandsTest, DefRefusesExistingNames) {
  // The whole of dbg1 is the name, so it does not collide with the built-in dbg and the first
  // definition passes.
  Run("def", "dbg1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  Run("def", "dbg1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|定数 dbg1 が再宣言されているか、同じ名前の変数が存在します。"});
}

TEST_F(VariableCommandsTest, GlobalQueriesAndSetsThePersistentStore) {
  const fs::path file = dir.path() / "save" / "global.dat";
  fs::create_directories(file.parent_path());
  // Decodes the file afresh on each call, so the checks see what was written to disk and not the
  // list in memory.
  auto stored = [&] {
    auto bytes = ReadFileBytes(file);
    return persistence::DecodeGlobalRecords(bytes);
  };
  // For an integer the value -1 asks instead of storing. Nothing is known under this name yet, so
  // "reg" becomes -1 and no file is made.
  Run("global", "(%seen,-1)");
  EXPECT_EQ(Reg().kind, '%');
  EXPECT_EQ(Reg().Int(), -1);
  EXPECT_FALSE(fs::exists(file));
  Run("global", "(%seen,1)");
  // A call that stores also answers with the value from before it: -1 for a new name here, then 1
  // when 2 replaces it.
  EXPECT_EQ(Reg().Int(), -1);
  EXPECT_EQ(stored(), (std::vector<persistence::GlobalRecord>{{"seen", '%', 1, ""}}));
  Run("global", "(%seen,2)");
  EXPECT_EQ(Reg().Int(), 1);
  Run("global", "(%seen,-1)");
  EXPECT_EQ(Reg().Int(), 2);
  // A value taken from an integer variable; a missing one counts as 0.
  Run("var", "%v");
  Var("v")->SetInt(7);
  Run("global", "(%other,%v)");
  // The missing variable is reported, but 0 is stored all the same, while "reg" gets the 7 that
  // was there.
  Run("global", "(%other,%missing)");
  EXPECT_EQ(Reg().Int(), 7);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|globalコマンドの引数変数が存在しません。"});
  // Texts: without a value the call is a query.
  Run("global", "($name,\"花子\")");
  Run("global", "($name)");
  EXPECT_EQ(Reg().kind, '$');
  EXPECT_EQ(U(Reg().text), "花子");
  // No value for '%' sets 0; a float from an integer variable keeps its bits.
  Run("global", "(%zero)");
  Run("global", "(!bits,%v)");
  // The records stand in the order in which their names were first stored, and storing a new value
  // does not move them. The 7 under "bits" is the integer's bit pattern, not the float 7.0.
  EXPECT_EQ(stored(), (std::vector<persistence::GlobalRecord>{{"seen", '%', 2, ""},
                                                              {"other", '%', 0, ""},
                                                              {"name", '$', 0, S("花子")},
                                                              {"zero", '%', 0, ""},
                                                              {"bits", '!', 7, ""}}));
  Run("global", "(name)");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|グローバル変数nameの宣言に型識別子がありません。"});
  // The text after the name is neither a comma nor the closing parenthesis, and nothing is stored.
  Run("global", "(%x+1)");
  EXPECT_FALSE(engine.script.persistent.Find("x"));

  // A fresh engine reads the store back from the file.
  Engine again(host, EngineConfig{dir.path(), dir.path() / "save"});
  LoadPersistentStore(again);
  ASSERT_TRUE(again.script.persistent.Find("name"));
  EXPECT_EQ(U(again.script.persistent.Find("name")->text), "花子");
  EXPECT_EQ(again.script.persistent.Find("bits")->kind, '!');
}

TEST_F(VariableCommandsTest, QueuesAndStacks) {
  Run("var", "%n,$t");
  Var("n")->SetInt(9);
  Var("t")->SetText("text");
  Run("que", "(q, 1)");
  // Integer and text variables, a literal and a named constant can be mixed in one call. The
  // elements join in argument order behind the 1 from the declaration.
  Run("enque", "(q, %n, $t, \"lit\", ALL)");
  Run("deque", "(q)");
  EXPECT_EQ(Reg().kind, '%');
  EXPECT_EQ(Reg().Int(), 1);
  Run("deque", "(q)");
  EXPECT_EQ(Reg().Int(), 9);
  Run("deque", "(q)");
  EXPECT_EQ(Reg().kind, '$');
  EXPECT_EQ(Reg().text, "text");
  // Five elements went in and three came out, which leaves the literal and the constant.
  EXPECT_EQ(Var("q")->children->Size(), 2u);
  EXPECT_EQ(Var("q")->children->Head()->name, "que");
  EXPECT_TRUE(TakeBoxes().empty());

  Run("stack", "(\"s\")");
  // The last argument ends on top, so the pops give 3, 2 and 1.
  Run("push", "(s, 1, 2, 3)");
  Run("pop", "(s)");
  EXPECT_EQ(Reg().Int(), 3);
  Run("pop", "(s)");
  Run("pop", "(s)");
  EXPECT_EQ(Reg().Int(), 1);
  // Empty: reported, "reg" unchanged.
  Run("pop", "(s)");
  EXPECT_EQ(Reg().Int(), 1);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|スタック変数 s は空です。"});
}

TEST_F(VariableCommandsTest, ContainerMessages) {
  struct Case {
    const char* keyword;
    const char* args;
    std::string box;
  };
  // The cases share one engine and run in order, so later ones build on what earlier ones left
  // behind.
  Run("que", "(q)");
  Run("var", "%plain");
  const Case cases[] = {
      {"que", "(q, 1)", "デバッグ|キュー変数 q が再宣言されました。"},
      {"stack", "(q)", "デバッグ|スタック変数 q が再宣言されました。"},
      {"pool", "(q)", "デバッグ|プール変数 q が再宣言されました。"},
      {"que", "(r, %nothing)", "デバッグ|キュー変数 r の初期値を示す変数 %nothing は未定義です。"},
      {"stack", "(r, $nothing)", "デバッグ|スタック変数 r の初期値を示す変数 $nothing は未定義です。"},
      {"pool", "(r, NOPE)", "デバッグ|プール変数 r の初期値を示す変数 NOPE は未定義です。"},
      {"enque", "(r, 1)", "デバッグ|キュー変数 r が宣言されていません。"},
      {"push", "(plain, 1)", "デバッグ|スタック変数 plain が宣言されていません。"},
      {"deque", "(r)", "デバッグ|キュー変数 r が宣言されていません。"},
      // The element before the missing variable is kept, the one after it is not.
      {"enque", "(q, 1, %nothing, 2)", "デバッグ|変数 %nothing が宣言されていません。"},
      {"deque", "(q)", ""},
      {"deque", "(q)", "デバッグ|キュー変数 q は空です。"},
  };
  // A declaration with an undefined initial value creates nothing, which is why r is still
  // undeclared in the later cases. The name plain exists, but as an integer, so push does not
  // accept it as a stack.
  for (const Case& c : cases) {
    Run(c.keyword, c.args);
    auto boxes = TakeBoxes();
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
        << c.keyword << c.args;
  }
  EXPECT_FALSE(Var("r"));
  // This is the 1 queued before the missing variable; the failed deque after it did not change
  // "reg".
  EXPECT_EQ(Reg().Int(), 1);
}

TEST_F(VariableCommandsTest, DebugShowsValuesWhenEnabled) {
  Run("debug", "(\"hidden\")");
  EXPECT_TRUE(TakeBoxes().empty());
  Var("dbg")->SetInt(1);
  Run("var", "%i,!f,$s");
  Var("i")->SetInt(-4);
  Var("f")->SetFloat(2.5f);
  Var("s")->SetText(S("文字"));
  Run("que", "(q)");
  // A bare number is shown from the first argument slot. Presetting it to 77 shows that the 12 in
  // the last case is not what gets displayed.
  engine.script.args[0].cell = 77;
  struct Case {
    const char* args;
    const char* text;
  };
  // A quoted text is shown as it stands, so its %s is not taken as a format. Floats get six
  // decimals, and a container is named but not listed.
  const Case cases[] = {
      {"(\"hello %s\")", "hello %s"},
      {"(%i)", "整数変数 i の値は -4 です。"},
      {"(!f)", "整数変数 f の値は 2.500000 です。"},
      {"($s)", "文字列変数 s の値は 文字 です。"},
      {"(%q)", "q は表示できません。"},
      {"(%none)", "変数 none は宣言されていません。"},
      {"(12)", "77"},
  };
  for (const Case& c : cases) {
    Run("debug", c.args);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string("debugコマンド実行|") + c.text}) << c.args;
  }
  Run("debug", "\"no parenthesis\"");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(VariableCommandsTest, RegChangesKindWithItsStorage) {
  // The reference stays good through the deque below, which refills this node instead of replacing
  // it.
  ScriptNode& reg = Reg();
  reg.SetText(std::string(100, 'x'));
  reg.SetInt(5);
  EXPECT_EQ(reg.kind, '%');
  EXPECT_TRUE(reg.text.empty());
  Run("que", "(q, \"abc\")");
  Run("deque", "(q)");
  EXPECT_EQ(reg.kind, '$');
  EXPECT_EQ(reg.text, "abc");
}

TEST_F(VariableCommandsTest, KeywordsWithoutEffectAreAccepted) {
  for (const char* word : {"nop", "pick", "insp", "delp", "swap"}) {
    int op = FindCommand(word);
    ASSERT_GE(op, 0);
    EXPECT_FALSE(engine.script.commands[static_cast<size_t>(op)]) << word;
  }
  Run("array", "(1,NOPE)");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|名前付き定数 NOPE は定義されていません。"});
  // The arguments before the unknown constant have already been stored when it is reported.
  EXPECT_EQ(engine.script.args[0].Int(), 1);
}

}  // namespace
}  // namespace tul::test
