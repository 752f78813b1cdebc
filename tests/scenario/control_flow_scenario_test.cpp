// Control flow played headless: blocks, switches, loops, calls and returns.
#include <gtest/gtest.h>

#include "scenario/scenario_support.h"
#include "script/control_flow.h"
#include "script/interpreter.h"
#include "shell/main_loop.h"

namespace tul::test {
namespace {

// START runs from the second line after its label; every script here puts a
// spare line there.
std::string Game(const std::string& body) {
  return "::START\nnop\nvar %r,%n,%i,%j\n" + body + "\n^ret\n::END\n";
}

struct FlowCase {
  const char* name;
  std::string body;
  int expected_r;
};

class ControlFlowScenario : public testing::TestWithParam<FlowCase> {};

TEST_P(ControlFlowScenario, ComputesTheExpectedResult) {
  ScenarioGame game(Scripts{{"START", Game(GetParam().body)}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), GetParam().expected_r);
  // The closing ^ret has no call: it ends the script with its message and nothing else is shown.
  ASSERT_EQ(game.Messages().size(), 1u) << game.Messages()[0];
  EXPECT_NE(game.Messages()[0].find("^ret"), std::string::npos);
  EXPECT_TRUE(game.Ended());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ControlFlowScenario,
    testing::Values(
        FlowCase{"IfTrue", "%n=1\n^if(%n==1)\n%r=10\n^else\n%r=20\n^endi\n%r+=1", 11},
        FlowCase{"IfFalseElse", "^if(%n==1)\n%r=10\n^else\n%r=20\n^endi\n%r+=1", 21},
        FlowCase{"IfFalseNoElse", "^if(%n==1)\n%r=10\n^endi\n%r+=1", 1},
        // A nested ^if ... ^else ... ^endi inside a false branch is passed over as a whole.
        FlowCase{"NestedInFalseBranch",
                 "^if(%n==1)\n^if(%n==0)\n%r=1\n^else\n%r=2\n^endi\n%r=3\n^else\n%r=40\n^endi", 40},
        FlowCase{"ElifTrueThenElseSkipped",
                 "%n=2\n^if(%n==1)\n%r=1\n^elif(%n==2)\n%r=2\n^elif(%n==2)\n%r=3\n^else\n%r=4\n^endi\n%r+=100", 102},
        FlowCase{"AllFalseReachesElse", "%n=5\n^if(%n==1)\n%r=1\n^elif(%n==2)\n%r=2\n^else\n%r=3\n^endi", 3},
        FlowCase{"IntSwitchNoFallThrough",
                 "%n=2\n^sw(%n)\n^case(1)\n%r=1\n^case(2)\n%r=2\n^case(3)\n%r=3\n^df\n%r=9\n^ends\n%r+=10", 12},
        FlowCase{"IntSwitchDefault", "%n=7\n^sw(%n)\n^case(1)\n%r=1\n^df\n%r=9\n^ends", 9},
        FlowCase{"IntSwitchNoMatchNoDefault", "%n=7\n^sw(%n)\n^case(1)\n%r=1\n^ends\n%r+=5", 5},
        // A nested switch in an earlier case does not stop the outer scan.
        FlowCase{"NestedSwitchPassedOver",
                 "%n=3\n%i=1\n^sw(%n)\n^case(1)\n^sw(%i)\n^case(1)\n%r=50\n^ends\n^case(3)\n%r=3\n^ends", 3},
        FlowCase{"NestedSwitchTaken",
                 "%n=1\n%i=2\n^sw(%n)\n^case(1)\n^sw(%i)\n^case(1)\n%r=1\n^case(2)\n%r=2\n^ends\n%r+=10\n^case(3)\n%r=3\n^ends", 12},
        FlowCase{"WhileCounts", "^wh(%i<5)\n%i+=1\n%r+=2\n^endw", 10},
        // Far more statements than one frame pumps the host after: the same result.
        FlowCase{"LongLoopInOneFrame", "^wh(%i<20000)\n%i+=1\n%r+=2\n^endw", 40000},
        FlowCase{"WhileFalseOnEntry", "%i=9\n^wh(%i<5)\n%r=1\n^endw\n%r+=7", 7},
        // The inner loop is false on entry: execution goes on after its own ^endw.
        FlowCase{"NestedWhileFalseOnEntry",
                 "^wh(%i<3)\n%i+=1\n%j=9\n^wh(%j<3)\n%r=100\n^endw\n%r+=1\n^endw", 3},
        FlowCase{"BreakLeavesInnerLoopOnly",
                 "^wh(%i<3)\n%i+=1\n%j=0\n^wh(%j<10)\n%j+=1\n^if(%j==2)\n^brk\n^endi\n%r+=1\n^endw\n%r+=100\n^endw", 303},
        FlowCase{"ContinueSkipsRest",
                 "^wh(%i<6)\n%i+=1\n^if(%i==3)\n^cont\n^endi\n%r+=1\n^endw", 5},
        FlowCase{"ContinueInInnerLoop",
                 "^wh(%i<2)\n%i+=1\n%j=0\n^wh(%j<3)\n%j+=1\n^if(%j==2)\n^cont\n^endi\n%r+=1\n^endw\n%r+=10\n^endw", 24},
        FlowCase{"ContinueOnLastRoundLeaves", "^wh(%i<2)\n%i+=1\n^cont\n%r=99\n^endw\n%r+=4", 4},
        FlowCase{"JsbReturnsAfterCall", "^jsb(sub)\n%r+=1\n^jsb(sub)\n%r+=1\n^jp(done)\n:sub\n%r+=10\n^ret\n:done", 22},
        FlowCase{"JpToLocalLabel", "^jp(skip)\n%r=1\n:skip\n%r+=2", 2},
        // A jump or call inside a macro moves the top level; the macro's body goes on to its end.
        FlowCase{"JpInsideAMacro", "^macro(\"m\")\n%r+=1\n^jp(there)\n%r+=10\n^endm\nm\n%r+=100\n:there\n%r+=1000", 1011},
        FlowCase{"JsbInsideAMacro",
                 "^macro(\"m\")\n^jsb(sub)\n%r+=10\n^endm\nm\n%r+=100\n^jp(done)\n:sub\n%r+=1\n^ret\n:done", 111}),
    [](const testing::TestParamInfo<FlowCase>& p) { return p.param.name; });

TEST(ControlFlowScenarioTest, StringSwitchTakesTheMatchingCase) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nvar %r,$s\n$s=\"b\"\n^sw($s)\n^case(\"a\")\n%r=1\n^case(\"b\")\n%r=2\n"
                                "^case(\"c\")\n%r=3\n^ends\n^ret\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), 2);
}

TEST(ControlFlowScenarioTest, AnEndlessLoopEndsOnAConfirmedQuit) {
  ScenarioGame game(Scripts{{"START", Game("^wh(1==1)\n%r+=1\n^endw")}});
  game.Start();
  using platform::InputEvent;
  game.host().AddEvents({InputEvent{game.host().NowMs() + 100, InputEvent::kQuit}});
  int iterations = 0;
  while (RunIteration(game.engine())) ++iterations;
  // The close message was answered inside the loop's frame; the run ends as a quit does.
  EXPECT_LT(iterations, 10);
  EXPECT_EQ(game.engine().app_state, APP_DESTROYED);
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_NE(game.Messages()[0].find("終了してもよろしいですか"), std::string::npos) << game.Messages()[0];
  EXPECT_GT(game.Int("r"), 1000);  // the loop ran until then
  EXPECT_FALSE(game.Ended());
}

TEST(ControlFlowScenarioTest, HeadlessEveryRepeatedMessageIsLogged) {
  // A drawn box offers to hide a message seen three times in a row; the log keeps them all.
  ScenarioGame game(Scripts{{"START", Game("^wh(%i<6)\n%i+=1\nvar %r\n^endw")}});
  game.Start();
  game.RunUntilBlocked();
  ASSERT_EQ(game.Messages().size(), 7u);  // six redeclarations and the closing ^ret
  for (int i = 1; i < 6; ++i) EXPECT_EQ(game.Messages()[i], game.Messages()[0]);
}

TEST(ControlFlowScenarioTest, ReturnIntoAFileThatDefinesMacros) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nvar %r\n^macro(\"m\")\n%r+=1\n^endm\nm\n^gsb(SUB.S)\n%r+=10\n"
                                       "pause\n::END\n"},
                            {"SUB", "::START\nnop\n::S\n%r+=100\n^ret\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), 111);  // the return lands after the ^gsb, which runs once
  EXPECT_EQ(game.engine().text.wait_state, PND_PAUSE);
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

TEST(ControlFlowScenarioTest, GsbIntoAnotherFileAndBack) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nvar %r\n^gsb(SUB.WORK)\n%r+=1\n^gsb(SUB)\n%r+=1\n^ret\n::END\n"},
                     {"SUB", "::START\n%r+=100\n^ret\n::WORK\n%r+=10\n^jsb(inner)\n^ret\n:inner\n%r+=1000\n^ret\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  // WORK: +10 +1000, back +1; START of SUB: +100, back +1.
  EXPECT_EQ(game.Int("r"), 1112);
  EXPECT_EQ(game.engine().script.file_name, "START");
  EXPECT_EQ(game.Messages().size(), 1u);  // only the final ^ret without a call
}

TEST(ControlFlowScenarioTest, TargetsQuotedOrInVariables) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nvar %r,$t\n$t=\"OTHER.B\"\n^gsb($t)\n$t=\"lab\"\n^jsb($t)\n"
                                       "^go(\"OTHER\")\n:lab\n%r+=1\n^ret\n::END\n"},
                            {"OTHER", "::START\n%r+=100\npause\n::B\n%r+=10\n^ret\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), 111);
  EXPECT_EQ(game.engine().script.file_name, "OTHER");
  EXPECT_TRUE(game.Messages().empty());
}

TEST(ControlFlowScenarioTest, GoCutsTheCallStack) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nvar %r\n^jsb(a)\n%r=5\n^ret\n:a\n^wh(%r<1)\n^go(.NEXT)\n^endw\n"
                                "::NEXT\n%r=7\n^ret\n%r=8\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), 7);
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0],
            "デバッグ|^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。");
  EXPECT_EQ(game.engine().script.call_stack.Size(), 1u);
  // Nothing runs after the message until a restart.
  for (int i = 0; i < 10; ++i) game.RunFrame();
  EXPECT_EQ(game.Int("r"), 7);
}

TEST(ControlFlowScenarioTest, JsbAndRetMarkers) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\n^jsb(sub)\npause\n^ret\n:sub\n^if(%dbg==0)\n^endi\n^ret\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  ScriptState& s = game.engine().script;
  // Back after the ^jsb with the marker cleared; the pause holds the script there.
  EXPECT_EQ(s.marker, "");
  EXPECT_EQ(s.top.line, 4);
  EXPECT_EQ(s.call_stack.Size(), 1u);
}

// A call that calls itself with no wait between is refused at the depth limit
// with one message; the script goes on after it and the calls all return.
TEST(ControlFlowScenarioTest, SelfCallingSubroutineStopsAtTheDepthLimit) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {
           Case{"::START\nnop\nvar %r\n^jsb(a)\npause\n^ret\n:a\n%r+=1\n^jsb(a)\n^ret\n::END\n",
                "デバッグ|^jsb の呼び出しが深すぎます。"},
           Case{"::START\nnop\nvar %r\n^gsb(.SUB)\npause\n^ret\n::SUB\n%r+=1\n^gsb(.SUB)\n^ret\n::END\n",
                "デバッグ|^gsb の呼び出しが深すぎます。"},
       }) {
    SCOPED_TRACE(c.message);
    ScenarioGame game(Scripts{{"START", c.script}});
    game.Start();
    game.RunUntilBlocked();
    EXPECT_EQ(game.Int("r"), static_cast<int>(kMaxCallDepth) - 1);  // "top" holds the first place
    EXPECT_EQ(game.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(game.engine().script.call_stack.Size(), 1u);
    EXPECT_EQ(game.engine().text.wait_state, PND_PAUSE);
  }
}

struct BadCase {
  const char* name;
  std::string body;
  const char* message;
};

class ControlFlowBadInput : public testing::TestWithParam<BadCase> {};

// Malformed statements show their message and are ignored; the script goes on.
TEST_P(ControlFlowBadInput, ReportsAndContinues) {
  ScenarioGame game(Scripts{{"START", Game(GetParam().body + "\n%r=1")}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("r"), 1);
  std::vector<std::string> m = game.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ControlFlowBadInput,
    testing::Values(
        BadCase{"GoTargetMalformed", "^go(FILE,X)", "スクリプトエラー|^go のジャンプ先指定が間違っています。"},
        BadCase{"GsbTargetMalformed", "^gsb(A+B)", "スクリプトエラー|^gsb のジャンプ先指定が間違っています。"},
        BadCase{"JpMissingLabel", "^jp(nowhere)", "スクリプトエラー|「 nowhere 」ラベルは存在しません。"},
        BadCase{"JsbMissingLabel", "^jsb(nowhere)", "スクリプトエラー|「 nowhere 」ラベルは存在しません。"},
        BadCase{"GoMissingSection", "^go(.NOWHERE)", "スクリプトエラー|「 NOWHERE 」ラベルは存在しません。"},
        BadCase{"EndwWithoutLoop", "^endw", "スクリプトエラー|^wh のない ^endw が発行されました。"},
        BadCase{"BrkWithoutLoop", "^brk", "スクリプトエラー|^wh のない ^brk が発行されました。"},
        BadCase{"ContWithoutLoop", "^cont", "スクリプトエラー|^wh のない ^cont が発行されました。"},
        BadCase{"IfWithoutEndi", "^if(%r==1)\n%r=5", "スクリプトエラー|^if に対応する ^endi が見つかりません。"},
        BadCase{"WhWithoutEndw", "%i=5\n^wh(%i<1)", "スクリプトエラー|^wh に対応する ^endw が見つかりません。"}),
    [](const testing::TestParamInfo<BadCase>& p) { return p.param.name; });

}  // namespace
}  // namespace tul::test
