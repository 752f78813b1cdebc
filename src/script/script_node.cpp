/*
 * Nodes hold one value of a changeable kind, and a NodeList owns them in a doubly linked chain in
 * order of insertion. Names may repeat: Find gives the oldest match and FindLast the newest. An
 * optional name index speeds up Find, and every change to the chain must keep it pointing at the
 * first node of each name.
 */
#include "script/script_node.h"

#include "script/lexer.h"

namespace tul {

ScriptNode::ScriptNode() = default;
ScriptNode::~ScriptNode() = default;

void ScriptNode::SetInt(int32_t v) {
  kind = kKindInt;
  cell = static_cast<uint32_t>(v);
  text.clear();
  text.shrink_to_fit();
  children.reset();
}

void ScriptNode::SetFloat(float v) {
  // SetInt drops any text and children first; kind and cell must be set after it.
  SetInt(0);
  kind = kKindFloat;
  cell = std::bit_cast<uint32_t>(v);
}

void ScriptNode::SetText(std::string_view v) {
  children.reset();
  kind = kKindString;
  cell = 0;
  text.assign(v);
}

NodeList& ScriptNode::MakeList() {
  SetInt(0);
  kind = kKindList;
  children = std::make_unique<NodeList>();
  return *children;
}

std::string_view NodeName(std::string_view name) {
  if (name.size() <= kMaxNodeName) return name;
  // The cut falls on a character boundary, so a double-byte character is not split. Append and the
  // lookups all shorten names this way, so an overlong name still finds its node.
  return name.substr(0, CharBoundaryAtMost(name, kMaxNodeName));
}

void NodeList::IndexByName() {
  if (by_name_) return;
  by_name_ = std::make_unique<NameIndex>();
  // Walking from the head with try_emplace keeps the first of equal names, the same node the
  // linear search would find.
  for (ScriptNode* n = head_; n; n = n->next) by_name_->try_emplace(n->name, n);
}

void NodeList::Unindex(ScriptNode* node) {
  auto it = by_name_->find(std::string_view(node->name));
  // A later duplicate is not in the index, so its removal changes nothing there.
  if (it == by_name_->end() || it->second != node) return;
  by_name_->erase(it);  // the key is the string of the node that goes
  // The next node of the same name takes over. This needs node->next, so Remove calls here before
  // unlinking.
  for (ScriptNode* n = node->next; n; n = n->next) {
    if (n->name == node->name) {
      by_name_->emplace(n->name, n);
      return;
    }
  }
}

ScriptNode& NodeList::Append(std::string_view name, char kind) {
  auto* node = new ScriptNode;
  node->name.assign(NodeName(name));
  node->kind = kind;
  if (kind == kKindList) node->children = std::make_unique<NodeList>();
  if (kind == kKindBacklog) node->words.assign(kBacklogWords, 0);
  node->previous = tail_;
  if (tail_) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++size_;
  if (by_name_) by_name_->try_emplace(node->name, node);
  return *node;
}

ScriptNode* NodeList::Find(std::string_view name) const {
  name = NodeName(name);
  if (by_name_) {
    auto it = by_name_->find(name);
    return it == by_name_->end() ? nullptr : it->second;
  }
  for (ScriptNode* n = head_; n; n = n->next) {
    if (n->name == name) return n;
  }
  return nullptr;
}

ScriptNode* NodeList::FindLast(std::string_view name) const {
  name = NodeName(name);
  // The index knows only the first of equal names, so this search walks back from the tail.
  for (ScriptNode* n = tail_; n; n = n->previous) {
    if (n->name == name) return n;
  }
  return nullptr;
}

void NodeList::Remove(ScriptNode* node) {
  if (!node) return;
  if (by_name_) Unindex(node);
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  --size_;
  delete node;
}

// For the names A B C B D, cutting back to B removes only D, as the last B is kept. An absent name
// removes nothing.
ScriptNode* NodeList::CutBackTo(std::string_view name) {
  ScriptNode* keep = FindLast(name);
  if (!keep) return nullptr;
  while (tail_ != keep) Remove(tail_);
  return keep;
}

void NodeList::Clear() {
  // Iterative, so that a long list does not recurse through its nodes.
  ScriptNode* n = head_;
  while (n) {
    // The link must be read before its node is deleted.
    ScriptNode* next = n->next;
    delete n;
    n = next;
  }
  head_ = tail_ = nullptr;
  size_ = 0;
  // The index is emptied but stays in use, so later appends fill it again.
  if (by_name_) by_name_->clear();
}

int FindKeyword(const char* const* table, std::string_view word) {
  if (word.empty()) return -1;
  // A null pointer or an empty string ends the table.
  for (int i = 0; table[i] && table[i][0] != '\0'; ++i) {
    if (table[i][0] == word[0] && word == table[i]) return i;
  }
  return -1;
}

}  // namespace tul
