// Block matching over a line list and the command slots of the dispatch.
#include <gtest/gtest.h>

#include "shell/engine.h"
#include "shell/tul_base.h"
#include "script/command_dispatch.h"
#include "script/command_table.h"
#include "script/control_flow.h"

namespace tul {
namespace {

// Lines "1".."n" of a list, as the loader builds them.
struct Lines {
  explicit Lines(std::initializer_list<const char*> texts) {
    int n = 1;
    for (const char* t : texts) list.Append(std::to_string(n++), kKindString).SetText(t);
  }
  LinePos At(int32_t n) {
    ScriptNode* node = list.Head();
    for (int i = 1; i < n && node; ++i) node = node->next;
    return {node, n};
  }
  NodeList list;
};

TEST(BlockSkipTest, MatchesNestedBlocksAndStopsAtElseOnRequest) {
  Lines l({"^if(x)", "^if(y)", "a", "^else", "b", "^endi", "^elif(z)", "c", "^endi"});
  int word = -1;
  // From inside the outer block: the nested if/else/endi is passed over.
  LinePos p = BlockSkip(l.At(2), kCwIf, true, &word);
  EXPECT_EQ(p.line, 7);
  EXPECT_EQ(word, kCwElif);
  p = BlockSkip(l.At(2), kCwIf, false, &word);
  EXPECT_EQ(p.line, 9);
  EXPECT_EQ(word, kCwEndi);
  // From inside the nested block its own else ends the search.
  EXPECT_EQ(BlockSkip(l.At(3), kCwIf, true).line, 4);
}

TEST(BlockSkipTest, OtherPairsAndRunningOffTheEnd) {
  Lines l({"^wh(a)", "^for", "^wh(b)", "^endw", "^endf", "^endw", "^macro", "^endm"});
  EXPECT_EQ(BlockSkip(l.At(2), kCwWh, false).line, 6);
  EXPECT_EQ(BlockSkip(l.At(3), kCwFor, false).line, 5);
  EXPECT_EQ(BlockSkip(l.At(8), kCwMacro, false).line, 8);
  EXPECT_EQ(BlockSkip(l.At(1), kCwMacro, false).node, nullptr);  // the ^macro at 7 is nested: its ^endm is its own
  EXPECT_EQ(BlockSkip(l.At(1), kCwSw, false).node, nullptr);  // no ^ends anywhere
}

TEST(ControlWordsTest, IndexesOfTheTable) {
  struct {
    const char* line;
    int index;
  } cases[] = {{"^jp(x)", kCwJp}, {"^endw", kCwEndw}, {"^for", kCwFor}, {"^endm", kCwEndm}, {"^loop", -1}, {"^", -1}};
  for (auto c : cases) {
    Cursor cur{c.line};
    EXPECT_EQ(ReadControlWord(cur), c.index) << c.line;
  }
}

void Marker(ScriptContext&, ExecContext&, Cursor&) {}

TEST(CommandDispatchTest, EveryTableNamesItsKeywordsAtTheirOpcodes) {
  ScriptState state;
  EXPECT_TRUE(InstallVariableCommands(state));
  EXPECT_TRUE(InstallCommands(state));
  EXPECT_NE(state.commands[138], nullptr);  // wait
  EXPECT_NE(state.commands[224], nullptr);  // wndon
  // A row whose keyword is not at its opcode, or is no keyword at all, fails.
  const CommandRow wrong[] = {{"wait", 139, Marker}};
  EXPECT_FALSE(InstallCommandRows(state, wrong));
  const CommandRow unknown[] = {{"beep", 172, Marker}};
  EXPECT_FALSE(InstallCommandRows(state, unknown));
  EXPECT_EQ(state.commands[172], nullptr);
}

TEST(CommandDispatchTest, CgoffSharesTheHandlerOfBgoff) {
  ScriptState state;
  EXPECT_TRUE(AttachCommand(state, "bgoff", Marker));
  EXPECT_EQ(state.commands[static_cast<size_t>(FindCommand("bgoff"))], &Marker);
  EXPECT_EQ(state.commands[static_cast<size_t>(FindCommand("cgoff"))], &Marker);
  EXPECT_FALSE(AttachCommand(state, "dummy", Marker));
  EXPECT_FALSE(AttachCommand(state, "nosuch", Marker));
  EXPECT_EQ(state.commands[17], nullptr);
}

TEST(CommandDispatchTest, FrameEndingAndScreenKeywords) {
  for (const char* k : {"ef", "ud", "bout", "bin", "wout", "win", "pause", "wait", "wndon", "wndoff"}) {
    EXPECT_TRUE(EndsFrame(k)) << k;
  }
  EXPECT_FALSE(EndsFrame("efex"));
  EXPECT_TRUE(ChangesScreen("cgoff"));
  EXPECT_FALSE(ChangesScreen("ef"));
  EXPECT_TRUE(PresentsScreen("win"));
  EXPECT_FALSE(PresentsScreen("wndon"));
}

}  // namespace
}  // namespace tul
