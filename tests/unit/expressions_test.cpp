/*
 * Checks the script language's integer expressions, conditions, assignments and argument lists,
 * each by its result and by the message boxes it raises. The fixture declares one global of each
 * kind, and its helpers put a cursor on the text and call the evaluator. Many script errors still
 * give a value, so the tables pair a value with the expected boxes. TakeBoxes follows each case so
 * that its boxes are not counted with the next. Argument lists land in slots shared through the
 * engine, which each new list fills again.
 */
#include "script/expressions.h"

#include <limits>

#include "script/variables.h"
#include "script_fixture.h"

namespace tul::test {
namespace {

class ExpressionsTest : public ScriptFixture {
 protected:
  // Every test starts from these values. The list `q` is there to be a variable of a kind that
  // arguments cannot take.
  ExpressionsTest() {
    Globals().Append("i", kKindInt).SetInt(12);
    Globals().Append("n", kKindInt).SetInt(21);
    Globals().Append("f", kKindFloat).SetFloat(2.5f);
    Globals().Append("s", kKindString).SetText("a");
    Globals().Append("q", kKindList);
  }
  NodeList& Globals() { return engine.script.globals; }
  ScriptNode& Var(std::string_view name) { return *engine.script.globals.Find(name); }

  // Passes the text on without S, so the expressions given here are plain ASCII.
  int32_t Eval(std::string_view text) {
    Cursor c{text};
    return EvalIntExpr(engine, c);
  }
  int Cond(std::string_view text) {
    std::string t = S(text);
    Cursor c{t};
    return EvalCondition(engine, c);
  }
  // Without a context the line runs in the script's top one. The first character picks the
  // routine: % for integers, anything else for strings.
  void Run(std::string_view line, ExecContext* ctx = nullptr) {
    std::string t = S(line);
    Cursor c{t};
    ExecContext& context = ctx ? *ctx : engine.script.top;
    if (t[0] == '%') {
      RunIntAssignment(engine, context, c);
    } else {
      RunStringAssignment(engine, context, c);
    }
  }
};

constexpr const char* kZeroDivision = "ゼロ除算エラー|式の記述に誤りがあります。正しい値は返りません。";

TEST_F(ExpressionsTest, EvaluatesIntegerExpressions) {
  struct Case {
    const char* text;
    int32_t value;
    std::vector<std::string> boxes;
  };
  // Operators of one rank run left to right: 6-1-1 is 4. The bar does not rank below plus, so
  // 1|2+1 is 3+1 = 4, and 6^3&1 is 5&1 = 1. A power that is too large stops at the maximum, while
  // 2147483647+1 wraps round. Dividing by zero gives 1 and its remainder 0, so 7%0+5 is 5.
  const Case cases[] = {
      {"1+2*3", 7, {}},
      {"6-1-1", 4, {}},
      {"1|2+1", 4, {}},
      {"(1+2)*3", 9, {}},
      {"6^3&1", 1, {}},
      {"2`10", 1024, {}},
      {"2`-1", 0, {}},
      {"2`40", std::numeric_limits<int32_t>::max(), {}},
      {"-7/2", -3, {}},
      {"-7%2", -1, {}},
      {"%n*2", 42, {}},
      {"!f+1", 3, {}},
      {" ( 4 ) * 2 ", 8, {}},
      {"7/0", 1, {kZeroDivision}},
      {"7%0+5", 5, {kZeroDivision}},
      {"-2147483648/-1", std::numeric_limits<int32_t>::min(), {}},
      {"-2147483648%-1", 0, {}},
      {"2147483647+1", std::numeric_limits<int32_t>::min(), {}},
      {"(1+2", 3, {"文法エラー|閉じカッコが見つかりません。"}},
      {"%none+1", 1, {"デバッグ|変数%noneは宣言されていません。"}},
      {"%s", 0, {"デバッグ|変数%sの型が不正です。"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.text), c.value) << c.text;
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.text;
  }
  // The cursor ends on the first character that is not part of the expression.
  Cursor c{"1+2)x"};
  // The bracket was never opened in this expression, so it is left for the caller to read.
  EvalIntExpr(engine, c);
  EXPECT_EQ(c.Rest(), ")x");
}

TEST_F(ExpressionsTest, EvaluatesConditions) {
  constexpr const char* kBadText = "デバッグ|文字列の関係演算に使えない演算子が使用されています。";
  constexpr const char* kBadNumber = "デバッグ|数値の関係演算に使えない演算子が使用されています。";
  struct Case {
    const char* text;
    int value;
    std::vector<std::string> boxes;
  };
  // Floats are compared without being cut to integers: 2.5<=2 is false, though 2<=2 would be true.
  // ~0 is -1, so -1!=~0 is false. An operator that does not suit the operands gives 0 and a box.
  const Case cases[] = {
      {"%i>=10", 1, {}},
      {"%i<10", 0, {}},
      {"%i == 12", 1, {}},
      {"!f>2", 1, {}},
      {"2<!f", 1, {}},
      {"!f<=2", 0, {}},
      {"-1!=~0", 0, {}},
      {"\"abc\"==\"abc\"", 1, {}},
      {"$s!=\"a\"", 0, {}},
      {"$s<\"b\"", 1, {}},
      {"\"ab\"<\"abc\"", 1, {}},
      {"\"あ\">\"z\"", 1, {}},  // bytes compare unsigned
      {"$s<=\"b\"", 0, {kBadText}},
      {"%i=12", 0, {kBadNumber}},
      {"%i+12", 0, {kBadNumber}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cond(c.text), c.value) << c.text;
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.text;
  }
}

TEST_F(ExpressionsTest, RunsIntegerAssignments) {
  struct Case {
    const char* line;
    int32_t before, after;
    std::vector<std::string> boxes;
  };
  // The compound forms follow the same zero rules: /=0 stores 1 and %=0 stores 0. ~= ignores the
  // old value and stores the complement of the right side, so 0 gives -1. %i+5 changes nothing and
  // raises no box, unlike == and >.
  const Case cases[] = {
      {"%i=7/0", 0, 1, {kZeroDivision}},
      {"%i=7%0", 5, 0, {kZeroDivision}},
      {"%i/=0", 8, 1, {kZeroDivision}},
      {"%i%=0", 8, 0, {kZeroDivision}},
      {"%i+=3*2", 1, 7, {}},
      {"%i-=1", 1, 0, {}},
      {"%i*=3", 2, 6, {}},
      {"%i`=3", 2, 8, {}},
      {"%i&=6", 3, 2, {}},
      {"%i|=4", 3, 7, {}},
      {"%i^=1", 3, 2, {}},
      {"%i~=0", 3, -1, {}},
      {"%i=%n", 3, 21, {}},
      {"%i+5", 3, 3, {}},
      {"%i==5", 3, 3, {"TUL|不正なオペレータ【==】が指定されています。"}},
      {"%i>5", 3, 3, {"TUL|不正なオペレータ【>】が指定されています。"}},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since the line before may have changed it.
    Var("i").SetInt(c.before);
    Run(c.line);
    EXPECT_EQ(Var("i").Int(), c.after) << c.line;
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.line;
  }
  Run("%none=1");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|変数%noneは宣言されていません。"});
}

TEST_F(ExpressionsTest, RunsStringAssignments) {
  Run("$s=\"ab\"+\"cd\"");
  EXPECT_EQ(Var("s").text, "abcd");
  Run("$s+=\"e\"");
  EXPECT_EQ(Var("s").text, "abcde");
  // ALL is a named constant of value -1, and an integer joins a string as its decimal text.
  Run("$s=$s+ALL+\"!\"");
  EXPECT_EQ(Var("s").text, "abcde-1!");
  // Strings have no subtraction: the value stays and no box appears.
  Run("$s-=\"x\"");
  EXPECT_EQ(Var("s").text, "abcde-1!");
  EXPECT_TRUE(TakeBoxes().empty());
  // An unknown constant is reported, yet the assignment still happens and leaves the variable
  // empty.
  Run("$s=NOPE");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|名前付き定数 NOPE は定義されていません。"});
  EXPECT_EQ(Var("s").text, "");

  // Appending stops at the working size.
  Var("s").SetText(std::string(kMaxAssignedText - 1, 'x'));
  // One byte is free, so "y" goes in and "z" is dropped without an error.
  Run("$s+=\"yz\"");
  EXPECT_EQ(Var("s").text.size(), kMaxAssignedText);
}

TEST_F(ExpressionsTest, AssignmentsLookInTheRunningContextFirst) {
  // Has its own `s` and `i`, which hide the globals of the same names.
  ExecContext macro;
  macro.top_level = false;
  macro.locals.Append("s", kKindString).SetText("local");
  macro.locals.Append("i", kKindInt).SetInt(100);
  Run("$s=$s+\"!\"", &macro);
  Run("%i+=1", &macro);
  EXPECT_EQ(macro.locals.Find("s")->text, "local!");
  EXPECT_EQ(macro.locals.Find("i")->Int(), 101);
  EXPECT_EQ(Var("s").text, "a");
  // Expressions see the globals only.
  Run("%i=%i", &macro);
  // The target is the local, but the integer right side took the global 12, not 101. The string
  // line above did read its local on the right.
  EXPECT_EQ(macro.locals.Find("i")->Int(), 12);
}

TEST_F(ExpressionsTest, ReadsArgumentLists) {
  // A literal opened with a single quote still ends at a double quote.
  std::string line = S("(%i, !f, $s, 'lit\", \"二\", -3, ALL, 7, 8, 9)");
  Cursor c{line};
  ReadArgList(engine, c);
  // A reference to the engine's slots, so after every later ReadArgList it shows the new list.
  ArgSlots& a = engine.script.args;
  // A slot keeps its kind as the sign used in scripts: % integer, ! float, $ string. 0 marks an
  // empty slot.
  EXPECT_EQ(a[0].kind, '%');
  EXPECT_EQ(a[0].Int(), 12);
  EXPECT_EQ(a[1].kind, '!');
  EXPECT_EQ(a[1].Float(), 2.5f);
  EXPECT_EQ(a[2].text, "a");
  EXPECT_EQ(a[3].kind, '$');
  EXPECT_EQ(a[3].text, "lit");
  EXPECT_EQ(U(a[4].text), "二");
  EXPECT_EQ(a[5].Int(), -3);
  // A named constant arrives as its value, with the kind of that value.
  EXPECT_EQ(a[6].kind, '%');
  EXPECT_EQ(a[6].Int(), -1);
  EXPECT_EQ(a[9].Int(), 9);
  // Exactly ten items are all kept and still reported.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|パラメータが多すぎます。以降のパラメータは捨てられます。"});
  EXPECT_TRUE(c.AtEnd());

  // The eleventh item is dropped, the tenth stays, and there is still just one box.
  Cursor eleven{"(0,1,2,3,4,5,6,7,8,9,10)"};
  ReadArgList(engine, eleven);
  EXPECT_EQ(a[9].Int(), 9);
  EXPECT_EQ(TakeBoxes().size(), 1u);

  Cursor few{"(1,2)rest"};
  ReadArgList(engine, few);
  EXPECT_EQ(a[1].Int(), 2);
  // The list before filled this slot, so 0 shows that old arguments are cleared. The cursor stops
  // right behind the closing bracket.
  EXPECT_EQ(a[2].kind, 0);
  EXPECT_EQ(few.Rest(), "rest");
  EXPECT_TRUE(TakeBoxes().empty());

  // With no opening bracket nothing is read, but the slots are still emptied.
  Cursor none{"rest"};
  ReadArgList(engine, none);
  EXPECT_EQ(a[0].kind, 0);
}

TEST_F(ExpressionsTest, ReportsBadArgumentItems) {
  // A bad variable leaves its slot empty and reading goes on, so 5 keeps its place in the third
  // slot.
  Cursor vars{"(%none,%q,5)"};
  ReadArgList(engine, vars);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"デバッグ|引数リスト中の変数%noneは宣言されていません。",
                                                   "デバッグ|引数リスト中の変数%qの型が不正です。"}));
  EXPECT_EQ(engine.script.args[0].kind, 0);
  EXPECT_EQ(engine.script.args[1].kind, 0);
  EXPECT_EQ(engine.script.args[2].Int(), 5);

  // A constant that exists but holds a list, which no slot can take.
  engine.script.constants.Append("LISTY", kKindList);
  // A bad constant ends the list instead: 1 is kept, 5 is never stored, and the cursor still moves
  // to the end of the text.
  for (const char* text : {"(1,NOPE,5)", "(1,LISTY,5)"}) {
    Cursor c{text};
    ReadArgList(engine, c);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(engine.script.args[0].Int(), 1);
    EXPECT_EQ(engine.script.args[2].kind, 0) << text;
  }
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"デバッグ|名前付き定数 NOPE は定義されていません。",
                                                   "デバッグ|名前付き定数 LISTY の値が不正です。"}));

  // A long string variable is cut to the slot's 255 bytes.
  Var("s").SetText(std::string(1000, 'z'));
  Cursor c{"($s)"};
  ReadArgList(engine, c);
  EXPECT_EQ(engine.script.args[0].text, std::string(255, 'z'));
}

}  // namespace
}  // namespace tul::test
