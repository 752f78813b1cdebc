// The one list structure of the script subsystem: lines, labels, variables,
// constants, macros, call frames, read marks and the backlog are all ordered,
// doubly linked lists of named, typed nodes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tul {

// Kind bytes of a node.
constexpr char kKindInt = '%';
constexpr char kKindFloat = '!';
constexpr char kKindString = '$';
constexpr char kKindList = '*';
constexpr char kKindBacklog = '@';

// A node name holds at most this many bytes; longer names are cut, on storing
// and on looking up alike, so that a cut name still finds its node.
constexpr size_t kMaxNodeName = 242;
constexpr size_t kBacklogWords = 13;

class NodeList;

struct ScriptNode {
  ScriptNode();
  ~ScriptNode();
  ScriptNode(const ScriptNode&) = delete;
  ScriptNode& operator=(const ScriptNode&) = delete;

  std::string name;
  char kind = kKindInt;
  // '%' and '!' share one 4-byte cell: a float read from an integer takes its
  // 32 bits as they stand, as stored files and saves do.
  uint32_t cell = 0;
  std::string text;                   // '$' and the text of '@'
  std::unique_ptr<NodeList> children; // '*'
  std::vector<int32_t> words;         // '@': kBacklogWords words; a macro: each body line's file line

  ScriptNode* previous = nullptr;
  ScriptNode* next = nullptr;

  int32_t Int() const { return static_cast<int32_t>(cell); }
  float Float() const { return std::bit_cast<float>(cell); }
  bool IsValue() const { return kind == kKindInt || kind == kKindFloat || kind == kKindString; }

  // Each setter changes the kind and releases the storage of the old kind.
  void SetInt(int32_t v);
  void SetFloat(float v);
  void SetText(std::string_view v);
  NodeList& MakeList();  // kind '*', an empty nested list
};

// The cut form of a name (whole double-byte characters only).
std::string_view NodeName(std::string_view name);

class NodeList {
 public:
  NodeList() = default;
  ~NodeList() { Clear(); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  ScriptNode* Head() const { return head_; }
  ScriptNode* Tail() const { return tail_; }
  size_t Size() const { return size_; }
  bool Empty() const { return head_ == nullptr; }

  // Keeps an index by name from now on, for lists searched by name at every
  // statement and grown by scripts (variables, constants): Find then takes
  // constant time. The answers are those of the walk.
  void IndexByName();

  // Links a new zero-filled node at the tail.
  ScriptNode& Append(std::string_view name, char kind);
  // The oldest node of that name (byte-wise, case-sensitive), or null.
  ScriptNode* Find(std::string_view name) const;
  // The node of that name nearest to the tail, or null.
  ScriptNode* FindLast(std::string_view name) const;
  // Unlinks and frees a node of this list with its payload.
  void Remove(ScriptNode* node);
  // Frees nodes from the tail until one of that name is the tail, and returns
  // it. When no node has the name nothing is freed and the answer is null.
  ScriptNode* CutBackTo(std::string_view name);
  void Clear();

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Name (the node's own string) -> the oldest node of that name.
  using NameIndex = std::unordered_map<std::string_view, ScriptNode*, NameHash, std::equal_to<>>;

  // After `node` is unlinked: the next node of its name answers for it.
  void Unindex(ScriptNode* node);

  ScriptNode* head_ = nullptr;
  ScriptNode* tail_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<NameIndex> by_name_;  // null: Find walks the list
};

// Index of the first table entry equal to word, or -1. An empty entry ends
// the table.
int FindKeyword(const char* const* table, std::string_view word);

}  // namespace tul
