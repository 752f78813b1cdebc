/*
 * Exercises the linked list that holds script values: appending, lookup by name from either end,
 * cutting back, removal, and the change of a node's kind. Names may repeat, so most tests turn on
 * which duplicate answers. The optional name index is checked by driving an indexed and a plain
 * list through the same operations and comparing them after each step.
 */
#include "script/script_node.h"

#include <gtest/gtest.h>

namespace tul {
namespace {

std::string Names(const NodeList& list) {
  std::string out;
  for (ScriptNode* n = list.Head(); n; n = n->next) out += n->name + (n->next ? "," : "");
  return out;
}

// Find gives the oldest node of a name and FindLast the newest, so after a=1, b, a=2 they answer 1
// and 2. Case counts: "A" is not "a".
TEST(ScriptNodeTest, OldestNameWinsAndNewestIsFoundFromTheTail) {
  NodeList list;
  list.Append("a", kKindInt).SetInt(1);
  list.Append("b", kKindInt);
  list.Append("a", kKindInt).SetInt(2);
  EXPECT_EQ(list.Find("a")->Int(), 1);
  EXPECT_EQ(list.FindLast("a")->Int(), 2);
  EXPECT_EQ(list.Find("A"), nullptr);
  EXPECT_EQ(list.Tail()->previous->name, "b");
}

TEST(ScriptNodeTest, RemovesCutsBackAndClears) {
  NodeList list;
  for (const char* name : {"top", "wh", "gsb", "wh", "jsb"}) list.Append(name, kKindInt);
  // Cuts to the newest "wh", which itself stays as the tail; only "jsb" behind it goes, and the
  // older "wh" is not reached.
  ScriptNode* kept = list.CutBackTo("wh");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept, list.Tail());
  EXPECT_EQ(Names(list), "top,wh,gsb,wh");
  // No node of that name: nothing is freed.
  EXPECT_EQ(list.CutBackTo("for"), nullptr);
  EXPECT_EQ(list.Size(), 4u);
  list.Remove(list.Head());
  EXPECT_EQ(Names(list), "wh,gsb,wh");
  EXPECT_EQ(list.Head()->previous, nullptr);
  list.Remove(list.Tail());
  list.Remove(list.Tail());
  list.Remove(list.Tail());
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Tail(), nullptr);
  list.Append("x", kKindList).children->Append("inner", kKindString);
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
}

// The index answers as the walk does through every change of the list:
// duplicates (the oldest answers, then the next oldest once it goes), cuts,
// removals from anywhere and clears.
TEST(ScriptNodeTest, IndexedListAnswersAsTheWalkDoes) {
  NodeList walked, indexed;
  indexed.IndexByName();
  const char* names[] = {"a", "b", "c", "reg", "dbg"};
  // A fixed seed gives the same 5000 steps in every run, so a failing step number can be
  // reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // The two lists own different nodes, so pointers cannot be compared; the place in the list
  // stands in for them. A null node gives -1, which makes two failed lookups equal.
  auto position = [](const NodeList& list, const ScriptNode* node) {
    int i = 0;
    for (const ScriptNode* n = list.Head(); n; n = n->next, ++i) {
      if (n == node) return i;
    }
    return -1;
  };
  for (int step = 0; step < 5000; ++step) {
    const char* name = names[next(5)];
    // Of ten draws two remove, one cuts, one may clear (1 in 20) and six append, so the list keeps
    // growing again after cuts and duplicates are common.
    switch (next(10)) {
      case 0:
      case 1: {  // remove the node at one position from both
        // Must come before the draw below, since next(0) would divide by zero.
        if (walked.Empty()) break;
        uint32_t at = next(static_cast<uint32_t>(walked.Size()));
        ScriptNode* w = walked.Head();
        ScriptNode* x = indexed.Head();
        for (uint32_t i = 0; i < at; ++i) w = w->next, x = x->next;
        walked.Remove(w);
        indexed.Remove(x);
        break;
      }
      case 2:
        walked.CutBackTo(name);
        indexed.CutBackTo(name);
        break;
      case 3:
        if (next(20) == 0) {
          walked.Clear();
          indexed.Clear();
        }
        break;
      default:
        walked.Append(name, kKindInt).SetInt(step);
        indexed.Append(name, kKindInt).SetInt(step);
    }
    ASSERT_EQ(Names(indexed), Names(walked)) << step;
    for (const char* probe : names) {
      ASSERT_EQ(position(indexed, indexed.Find(probe)), position(walked, walked.Find(probe))) << step << probe;
    }
  }
}

TEST(ScriptNodeTest, CutsLongNamesAlikeOnStoreAndLookUp) {
  NodeList list;
  // Find has to shorten its argument just as Append does, or a name of 300 bytes could be stored
  // but never found again.
  std::string longer(300, 'n');
  list.Append(longer, kKindInt).SetInt(3);
  EXPECT_EQ(list.Head()->name.size(), kMaxNodeName);
  EXPECT_EQ(list.Find(longer)->Int(), 3);
  // A double-byte character across the limit is dropped whole.
  std::string wide = std::string(241, 'w') + "\x82\xA0";
  // The name has 243 bytes; keeping the lead byte 0x82 without its partner would leave half a
  // character, so 241 remain.
  EXPECT_EQ(list.Append(wide, kKindInt).name.size(), 241u);
}

// A node holds the storage of its present kind only: each setter drops what the former kind left,
// text or child list, and a backlog node has its words from the start.
TEST(ScriptNodeTest, KindChangesReplaceTheStorage) {
  NodeList list;
  ScriptNode& n = list.Append("reg", kKindString);
  n.SetText("long text");
  n.SetFloat(1.5f);
  EXPECT_EQ(n.kind, kKindFloat);
  EXPECT_TRUE(n.text.empty());
  EXPECT_EQ(n.Float(), 1.5f);
  n.MakeList().Append("e", kKindInt);
  EXPECT_EQ(n.kind, kKindList);
  n.SetInt(4);
  EXPECT_EQ(n.children, nullptr);
  EXPECT_EQ(list.Append("b", kKindBacklog).words.size(), kBacklogWords);
}

TEST(ScriptNodeTest, FindsKeywordsUpToTheEmptyEntry) {
  // The empty entry ends the table, so "after" is out of reach, and an empty word does not match
  // the end mark itself.
  const char* const table[] = {"jp", "go", "", "after"};
  EXPECT_EQ(FindKeyword(table, "go"), 1);
  EXPECT_EQ(FindKeyword(table, "after"), -1);
  EXPECT_EQ(FindKeyword(table, ""), -1);
}

}  // namespace
}  // namespace tul
