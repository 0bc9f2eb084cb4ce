// Random path texts through the reads, writes, removals and listings of an XML storage that hands
// one branch of its tree to a second XML storage (a sub-storage), checked step by step against a
// plain model: the normalising join, the routing to the sub-storage, element names that ignore
// ASCII case, white space replacement, names the file could not give back, and the text round
// trip of the whole document. Any difference, crash or unexpected exception is a finding.
#include "xmlstorage/AppXMLStorage.h"

#include "tests/xml/WriterRoundTripSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace korvane;

// Aborts rather than throws, so that no catch clause in the loop below can take a finding for an
// expected refusal.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "storage and model differ: %s\n", what.c_str());
  std::abort();
}

// Folds ASCII letters only. Bytes from 0x80 up stay as they are, so "\xE9" matches nothing but
// itself.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The cast matters where char is signed: without it bytes from 0x80 up would be negative and count
// as blank. Control characters do count, so "\x01" is blank here though WhiteSpace does not cover
// it.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// True for an empty text as well.
bool AllBlank(std::string_view text) {
  for (char c : text)
    if (!Blank(c)) return false;
  return true;
}
bool WhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Keeps empty pieces: "\\a" gives "" and "a", and an empty path gives one empty piece. ModelJoin
// relies on dropping them itself.
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    pieces.emplace_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// The join as the storage documents it: the last absolute part discards the ones before it, empty
// segments vanish, n full stops step back n - 1 segments, an all-blank result is empty.
std::vector<std::string> ModelJoin(const std::vector<std::string_view>& parts) {
  // Starts at the first part and moves on to each later part with a leading backslash; there is no
  // break, so the last such part wins.
  std::size_t start = 0;
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (!parts[i].empty() && parts[i].front() == '\\') start = i;
  std::vector<std::string> segments;
  for (std::size_t i = start; i < parts.size(); ++i) {
    for (std::string& piece : Split(parts[i])) {
      if (piece.empty()) continue;
      if (piece.find_first_not_of('.') == std::string::npos) {
        // A piece of n full stops pops n - 1 segments: "." pops none, "..." pops two. Stepping
        // back beyond the root stops at the empty list, so "a\\...\\b" gives just "b".
        for (std::size_t back = piece.size() - 1; back > 0 && !segments.empty(); --back) segments.pop_back();
        continue;
      }
      segments.push_back(std::move(piece));
    }
  }
  std::string text;
  for (const std::string& s : segments) text += s;
  // Only a single blank segment is dropped. Two blank ones stay, because the backslash that joins
  // them is not blank.
  if (segments.size() == 1 && AllBlank(text)) segments.clear();
  return segments;
}

std::string Joined(const std::vector<std::string>& segments) {
  std::string text;
  for (const std::string& s : segments) {
    // The address test puts a separator before each segment but the first, even when the text so
    // far is empty because the first segment was.
    if (!text.empty() || &s != &segments.front()) text += '\\';
    text += s;
  }
  return text;
}

// An element of the model tree. The same node can be a folder and a value at once, as in the
// document. Children are held by pointer, so a Node* stays valid while the list around it grows,
// until that node is removed.
struct Node {
  std::string name;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;

  // Searches from the end, as the XML library's lookup by name does. ForceValue adds a child only
  // after this lookup has failed, so the model never holds two siblings whose names differ only in
  // case.
  Node* Child(std::string_view n) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (SameName((*it)->name, n)) return it->get();
    return nullptr;
  }
  // Matches by identity, not by name, and destroys the whole subtree. It must return straight
  // after the erase, which invalidates the iterator.
  void Remove(const Node* child) {
    for (auto it = children.begin(); it != children.end(); ++it)
      if (it->get() == child) {
        children.erase(it);
        return;
      }
  }
};

// Thrown by the model where the storage is expected to raise. It is not derived from Exception, so
// the handlers around the storage calls cannot mix the two up.
struct NameError {};

// One storage and its model.
struct Side {
  // Not owned; also compared with the target that ResolvePath reports.
  TAppXMLFileStorage* storage;
  Node root;
  std::string replacement;

  // White space replaced, or NameError without a replacement.
  std::string Valid(std::string_view name) const {
    // Works character by character: with "_" as the replacement, "x y" becomes "x_y" and two
    // blanks become two underscores.
    std::string result;
    for (char c : name) {
      if (!WhiteSpace(c)) {
        result += c;
      } else {
        if (replacement.empty()) throw NameError{};
        result += replacement;
      }
    }
    return result;
  }
  // Whether a new element may get this name: "a:b", "!x" and "<" are refused, while "&amp" and
  // "c\"d" are taken.
  static bool Fits(std::string_view name) {
    if (name.empty() || name.front() == '!' || name.front() == '?') return false;
    return name.find_first_of("<>/:") == std::string_view::npos;
  }

  // The folder for the first count segments (the path below the root element).
  Node* FindFolder(const std::vector<std::string>& segments, std::size_t count) {
    Node* node = &root;
    for (std::size_t i = 0; i < count && node != nullptr; ++i) {
      std::string name;
      try {
        // A folder name that cannot be made valid counts as a folder that is not there; only the
        // last segment of a value's path raises on lookup.
        name = Valid(segments[i]);
      } catch (const NameError&) {
        return nullptr;
      }
      node = node->Child(name);
    }
    return node;
  }
  // The value's node; throws NameError where the storage raises.
  Node* FindValue(const std::vector<std::string>& segments) {
    // Comes before the folder lookup, so a bad value name raises even when the folder is missing.
    // The segments must not be empty.
    const std::string valueName = Valid(segments.back());
    Node* folder = FindFolder(segments, segments.size() - 1);
    return folder != nullptr ? folder->Child(valueName) : nullptr;
  }
  Node& ForceValue(const std::vector<std::string>& segments) {
    const std::string valueName = Valid(segments.back());
    // Tested before the walk, so a value name that is refused leaves no new folders behind.
    if (!Fits(valueName)) {
      Node* folder = FindFolder(segments, segments.size() - 1);
      if (Node* value = folder != nullptr ? folder->Child(valueName) : nullptr) return *value;
      throw NameError{};
    }
    Node* node = &root;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      // A refusal in mid-walk keeps the folders already made: writing "a\\!x\\v" throws at "!x"
      // but leaves "a" in the tree. The storage has to do the same, or the final comparison fails.
      const std::string name = Valid(segments[i]);
      Node* child = node->Child(name);
      if (child == nullptr) {
        if (!Fits(name)) throw NameError{};
        node->children.push_back(std::make_unique<Node>(Node{name, {}, {}}));
        child = node->children.back().get();
      }
      node = child;
    }
    // An existing element is reused and keeps the spelling of its first write: writing "A" after
    // "a" changes the text of "a".
    if (Node* value = node->Child(valueName)) return *value;
    node->children.push_back(std::make_unique<Node>(Node{valueName, {}, {}}));
    return *node->children.back();
  }
};

// Compares names byte for byte and children in order, which is stricter than the lookups that
// ignore case. The count is checked first, since the loop indexes both lists with it.
void CompareTree(const Node& model, const TSimpleXMLElem& element, const std::string& where) {
  if (model.name != element.Name()) Fail(where + ": name '" + std::string(element.Name()) + "', model '" + model.name + "'");
  if (model.text != element.Value()) Fail(where + ": text '" + std::string(element.Value()) + "', model '" + model.text + "'");
  if (static_cast<int>(model.children.size()) != element.ChildCount()) Fail(where + ": number of children");
  for (int i = 0; i < element.ChildCount(); ++i)
    CompareTree(*model.children[static_cast<std::size_t>(i)], *element.ChildrenIfAny()->Item(i), where + "\\" + model.name);
}

// Whether the document text of the model reads back as the same tree: names the storage takes
// and the reader ends nowhere inside, values the reader keeps as they are; without value encoding
// a value may not hold '<'.
bool TextRoundTrips(const Node& node, bool encoded) {
  // Looks at the children only. The root needs no check of its own text, because the model sets
  // texts only on nodes below it.
  for (const auto& child : node.children) {
    if (!Side::Fits(child->name) || child->name.find_first_of(" \t\r\n") != std::string::npos) return false;
    // An element with both text and children is ruled out, so the value test that follows concerns
    // leaves alone.
    if (!child->children.empty() && !child->text.empty()) return false;
    if (child->children.empty() && (!roundtrip::IsRepresentableElementValue(child->text) ||
                                    (!encoded && child->text.find('<') != std::string::npos)))
      return false;
    if (!TextRoundTrips(*child, encoded)) return false;
  }
  return true;
}

// Half the picks come from a list of special cases: case twins, runs of full stops, blanks and
// names that are refused. The random ones may hold a backslash and so turn into several segments.
std::string Segment(FuzzedDataProvider& data) {
  static const char* const kPieces[] = {"a",    "A",  "b",  "Configuration", "Sub", "sub", ".", "..", "...", "",
                                        " ",    "x y", "Count", "Item0",     "<",   "a:b", "!x", "?y", "\x01", "\xE9t\xE9",
                                        "&amp", "c\"d"};
  if (data.ConsumeBool()) return kPieces[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
  return data.ConsumeRandomLengthString(6);
}

std::string PathText(FuzzedDataProvider& data) {
  std::string path;
  // Makes the path absolute, so that the join discards the current path. An empty first segment
  // followed by another has the same effect.
  if (data.ConsumeBool()) path += '\\';
  const int count = data.ConsumeIntegralInRange(1, 5);
  for (int i = 0; i < count; ++i) {
    if (i > 0) path += '\\';
    path += Segment(data);
  }
  return path;
}

std::string ValueText(FuzzedDataProvider& data) {
  static const char* const kValues[] = {"", "1", "x y", " lead", "two  blanks", "<tag>", "a&b", "\xE9"};
  if (data.ConsumeBool()) return kValues[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kValues) - 1)];
  return data.ConsumeRandomLengthString(12);
}

}  // namespace

// The first bytes choose the options, the rest feed a loop of operations. In the reads, writes and
// value removals the model first says whether the storage should refuse; then the storage is
// called and the two outcomes are compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  TAppXMLFileStorage outer;
  TAppXMLFileStorage inner;
  inner.SetRootNodeName("Inner");
  // Both storages and both models get the same replacement, as a path may be routed to either.
  const std::string replacement = data.ConsumeBool() ? "_" : "";
  outer.StorageOptions().SetWhiteSpaceReplacement(replacement);
  inner.StorageOptions().SetWhiteSpaceReplacement(replacement);
  const bool encoded = data.ConsumeBool();
  outer.StorageOptions().SetAutoEncodeValue(encoded);
  inner.StorageOptions().SetAutoEncodeValue(encoded);
  // With the two-segment root path, "Sub\\a" matches only in part and must stay in the outer
  // storage.
  const std::vector<std::string> rootPath = data.ConsumeBool() ? std::vector<std::string>{"Sub"}
                                                               : std::vector<std::string>{"Sub", "Deep"};
  TAppSubStorage& item = outer.SubStorages().Add();
  item.SetRootPath(Joined(rootPath));
  item.SetAppStorage(&inner);

  // The order counts: index 0 is the outer storage, index 1 the sub-storage. The outer one was
  // given no root name, so its default is expected to be "Configuration".
  Side sides[2] = {{&outer, Node{"Configuration", {}, {}}, replacement}, {&inner, Node{"Inner", {}, {}}, replacement}};
  std::string currentPath;

  while (data.remaining_bytes() > 0) {
    const int op = data.ConsumeIntegralInRange(0, 8);
    if (op == 7) {
      const std::string path = PathText(data);
      outer.ChangeCurrentPath(path);
      // The current path carries over to later steps, where it is joined in front of each new
      // path.
      currentPath = Joined(ModelJoin({currentPath, path}));
      if (outer.CurrentPath() != currentPath) Fail("current path '" + outer.CurrentPath() + "', model '" + currentPath + "'");
      continue;
    }
    if (op == 8) {
      // The whole document as text and back, when the model says the text can carry it.
      Side& side = sides[data.ConsumeBool() ? 1 : 0];
      if (!TextRoundTrips(side.root, encoded)) continue;
      const std::string text = side.storage->GetStoreText();
      try {
        // Replaces the tree in the storage with the one read back, so the later steps also test a
        // document that came from text.
        side.storage->SetStoreText(text);
      } catch (const Exception& e) {
        Fail("the document text does not read back: " + e.Message() + "\n" + text);
      }
      CompareTree(side.root, side.storage->XmlDocument().Root(), "after the text round trip");
      continue;
    }

    const std::string path = PathText(data);
    // The route: the sub-storage takes paths below its root path; the root path itself stays here.
    std::vector<std::string> segments = ModelJoin({currentPath, path});
    const std::string joined = Joined(segments);
    Side* side = &sides[0];
    bool invalidPath = false;
    // Strictly longer, since a path equal to the root path is not routed. With the root path
    // "Sub\\Deep", "sub\\DEEP\\Count" goes to the inner storage as "Count".
    if (segments.size() > rootPath.size()) {
      bool below = true;
      for (std::size_t i = 0; i < rootPath.size(); ++i) below = below && SameName(segments[i], rootPath[i]);
      if (below) {
        side = &sides[1];
        segments.erase(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(rootPath.size()));
        invalidPath = AllBlank(Joined(segments));
      }
    }
    const std::string what = "path '" + path + "' (" + joined + ")";
    // An empty path leads to the root element itself, which the storage treats in ways of its own:
    // such paths are only walked, not compared.
    const bool unmodelled = segments.empty();

    try {
      TCustomAppStorage* target = nullptr;
      std::string targetPath;
      outer.ResolvePath(path, target, targetPath);
      // Reached only when ResolvePath did not raise, so an invalid path that gets this far is a
      // finding.
      if (invalidPath) Fail(what + ": routed although the rest is blank");
      if (target != side->storage) Fail(what + ": routed to the other storage");
      switch (op) {
        case 0:
        case 1: {  // write
          const std::string value = ValueText(data);
          if (unmodelled) break;
          bool refused = false;
          Node* node = nullptr;
          try {
            // A refused write can still have added folders to the model. The node's text is set
            // only after both sides agree on the outcome.
            node = &side->ForceValue(segments);
          } catch (const NameError&) {
            refused = true;
          }
          bool raised = false;
          try {
            // Goes through the outer storage with the unresolved path, so the routing inside the
            // write is tested too.
            outer.WriteString(path, value);
          } catch (const Exception&) {
            raised = true;
          }
          if (raised != refused) Fail(what + (raised ? ": write refused" : ": write taken"));
          if (node != nullptr) node->text = value;
          break;
        }
        case 2:
        case 3: {  // read and existence
          if (unmodelled) {
            try {
              (void)outer.ReadString(path, "?");
            } catch (const Exception&) {
            }
            break;
          }
          // Keeps a missing value apart from an empty one. An element made only as a folder counts
          // as a value with empty text: after a write to "a\\b", reading "a" must give "" and not
          // the default.
          std::optional<std::string> expected;
          bool refused = false;
          try {
            if (Node* node = side->FindValue(segments)) expected = node->text;
          } catch (const NameError&) {
            refused = true;
          }
          std::string got;
          bool has = false;
          bool raised = false;
          try {
            got = outer.ReadString(path, "\x7F default");
            has = outer.HasValue(path);
          } catch (const Exception&) {
            raised = true;
          }
          if (raised != refused) Fail(what + (raised ? ": read refused" : ": read taken"));
          if (raised) break;
          if (got != expected.value_or("\x7F default")) Fail(what + ": read '" + got + "', model '" + expected.value_or("(none)") + "'");
          if (has != expected.has_value()) Fail(what + ": HasValue " + std::to_string(has));
          break;
        }
        case 4: {  // remove a value
          if (unmodelled) break;
          Node* folder = nullptr;
          Node* node = nullptr;
          bool refused = false;
          try {
            node = side->FindValue(segments);
            // FindValue has already thrown if the value name is bad, and a node that was found
            // implies that its folder is found here.
            folder = side->FindFolder(segments, segments.size() - 1);
          } catch (const NameError&) {
            refused = true;
          }
          bool raised = false;
          try {
            target->RemoveValue(targetPath);
          } catch (const Exception&) {
            raised = true;
          }
          if (raised != refused) Fail(what + (raised ? ": removal refused" : ": removal taken"));
          // The element goes with everything below it, even when it also served as a folder.
          if (node != nullptr) folder->Remove(node);
          break;
        }
        case 5: {  // remove a folder: the element the whole path leads to
          Node* parent = nullptr;
          Node* node = &side->root;
          for (std::size_t i = 0; i < segments.size() && node != nullptr; ++i) {
            parent = node;
            try {
              node = node->Child(side->Valid(segments[i]));
            } catch (const NameError&) {
              node = nullptr;
            }
          }
          // Has no handler of its own: removing a folder that is missing or whose name is not
          // valid must pass quietly, and an EQuilAppStorageError raised here ends in Fail below.
          target->RemoveFolder(targetPath);
          if (node == nullptr) break;
          // An empty path never enters the walk, so parent is null; the root element then stays
          // and loses its children.
          if (parent != nullptr)
            parent->Remove(node);
          else
            node->children.clear();
          break;
        }
        case 6: {  // list the children
          Node* node = &side->root;
          for (std::size_t i = 0; i < segments.size() && node != nullptr; ++i) {
            try {
              node = node->Child(side->Valid(segments[i]));
            } catch (const NameError&) {
              node = nullptr;
            }
          }
          TStringList list;
          bool raised = false;
          try {
            target->ListFolders(targetPath, list);
          } catch (const Exception&) {
            raised = true;
          }
          // Unlike the removal of a folder, listing one that does not exist must raise.
          if (raised != (node == nullptr)) Fail(what + (raised ? ": listing refused" : ": listing of nothing"));
          if (raised) break;
          // Names are expected in document order and in their stored spelling; the count has to
          // agree before the loop indexes the model's children.
          if (list.Count() != static_cast<int>(node->children.size())) Fail(what + ": number of listed names");
          for (int i = 0; i < list.Count(); ++i)
            if (list.Strings(i) != node->children[static_cast<std::size_t>(i)]->name) Fail(what + ": listed '" + list.Strings(i) + "'");
          break;
        }
        default:
          break;
      }
    } catch (const EQuilAppStorageError& e) {
      // The only storage error accepted here is "Invalid path", and only when the model predicted
      // it.
      if (!invalidPath || e.Message() != "Invalid path") Fail(what + ": " + e.Message());
    }
  }
  // Catches what the single steps do not look at, such as folders left by refused writes or a
  // change made in the wrong storage.
  CompareTree(sides[0].root, outer.XmlDocument().Root(), "outer");
  CompareTree(sides[1].root, inner.XmlDocument().Root(), "inner");
  return 0;
}
