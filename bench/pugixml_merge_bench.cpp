// Reference filter list merge for the tovu comparison: the same job done with pugixml and a hash
// set, writing the same bytes the tool writes for lists in its own layout (the generated inputs of
// tovu_merge_bench.sh). Usage: pugixml_merge_bench <old-list> <new-list> <list-file>
// The list file is replaced as the tool replaces it: a new file, synced, renamed over the old.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#ifdef KORVANE_HAVE_PUGIXML
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Element children by name (the last of equal names wins, as in the tool's storage).
using ChildIndex = std::unordered_map<std::string_view, pugi::xml_node>;

ChildIndex IndexChildren(pugi::xml_node parent) {
  ChildIndex index;
  std::size_t children = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) ++children;
  index.reserve(children);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) index[child.name()] = child;
  }
  return index;
}

// The name an entry element has after loading (see PrefixDigitNamesInPlace).
std::string EntryKey(long index) {
  char buffer[24];
  const int length = std::snprintf(buffer, sizeof buffer, "_%ld", index);
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool FileExists(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// pugixml takes no element name that begins with a digit, and the entries are named 0, 1, ...
// Such names get a leading '_' (dropped again on writing). Where the tag follows white space
// (the tool's layout) the tag moves left by one byte in place; otherwise the text is copied.
bool PrefixDigitNamesInPlace(char* text, std::size_t size) {
  for (char* p = static_cast<char*>(std::memchr(text, '<', size)); p;
       p = static_cast<char*>(std::memchr(p + 1, '<', size - static_cast<std::size_t>(p + 1 - text)))) {
    const std::size_t rest = size - static_cast<std::size_t>(p - text);
    const bool start = rest > 1 && IsDigit(p[1]);
    const bool end = rest > 2 && p[1] == '/' && IsDigit(p[2]);
    if (!start && !end) continue;
    if (p == text || !IsBlank(p[-1])) return false;
    p[-1] = '<';
    if (end) {
      p[0] = '/';
      p[1] = '_';
    } else {
      p[0] = '_';
    }
  }
  return true;
}

std::string PrefixDigitNamesCopy(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '<') continue;
    if (i + 1 < text.size() && IsDigit(text[i + 1])) out += '_';
    if (i + 2 < text.size() && text[i + 1] == '/' && IsDigit(text[i + 2])) {
      out.push_back('/');
      out.push_back('_');
      ++i;
    }
  }
  return out;
}

char* Allocate(std::size_t size) { return static_cast<char*>(pugi::get_memory_allocation_function()(size + 1)); }

bool Load(pugi::xml_document& doc, const char* name) {
  if (!FileExists(name)) return true;
  std::FILE* file = std::fopen(name, "rb");
  if (!file) return false;
  struct stat info {};
  ::fstat(::fileno(file), &info);
  char* buffer = Allocate(static_cast<std::size_t>(info.st_size));
  std::size_t size = std::fread(buffer, 1, static_cast<std::size_t>(info.st_size), file);
  std::fclose(file);
  // The in-place pass leaves what it changed in a form the copying pass passes through.
  if (!PrefixDigitNamesInPlace(buffer, size)) {
    const std::string copy = PrefixDigitNamesCopy(std::string_view(buffer, size));
    pugi::get_memory_deallocation_function()(buffer);
    buffer = Allocate(copy.size());
    std::memcpy(buffer, copy.data(), copy.size());
    size = copy.size();
  }
  // No entity decoding and no end-of-line rewriting: values pass through as the tool passes them.
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace_own(buffer, size, pugi::parse_minimal | pugi::parse_declaration);
  if (!result) std::fprintf(stderr, "%s: %s\n", name, result.description());
  return static_cast<bool>(result);
}

// The element's name as the file has it.
std::string_view FileName(pugi::xml_node node) {
  std::string_view name = node.name();
  if (name.size() > 1 && name[0] == '_' && IsDigit(name[1])) name.remove_prefix(1);
  return name;
}

pugi::xml_node Root(pugi::xml_document& doc) {
  pugi::xml_node root = doc.document_element();
  return root ? root : doc.append_child("Filters");
}

std::string_view Text(pugi::xml_node entry, const char* name) {
  return entry ? std::string_view(entry.child_value(name)) : std::string_view();
}

struct Entry {
  std::string_view name, include, exclude;
};

class Output {
public:
  explicit Output(pugi::xml_node root) : root_(root), index_(IndexChildren(root)) {}

  void Write(long index, const Entry& e) {
    const std::string key = EntryKey(index);
    pugi::xml_node node;
    auto found = index_.find(key);
    if (found != index_.end()) {
      node = found->second;
    } else {
      node = root_.append_child(key.c_str());
      index_[node.name()] = node;
    }
    Set(node, "Name", e.name);
    Set(node, "Include", e.include);
    Set(node, "Exclude", e.exclude);
  }

  void SetCount(long count) {
    auto found = index_.find("Count");
    pugi::xml_node node = found != index_.end() ? found->second : root_.append_child("Count");
    Set1(node, std::to_string(count));
  }

private:
  static void Set1(pugi::xml_node node, std::string_view value) {
    pugi::xml_node text = node.first_child();
    if (!text) text = node.append_child(pugi::node_pcdata);
    text.set_value(std::string(value).c_str());
  }
  static void Set(pugi::xml_node entry, const char* name, std::string_view value) {
    pugi::xml_node node = entry.child(name);  // three children: a scan is fine
    if (!node) node = entry.append_child(name);
    Set1(node, value);
  }

  pugi::xml_node root_;
  ChildIndex index_;
};

// The tool's layout: declaration, two blanks per level, CR LF, empty values as empty-element tags.
void WriteElement(std::string& out, pugi::xml_node node, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  bool hasChildElements = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) hasChildElements = true;
  }
  out += '<';
  out += FileName(node);
  if (hasChildElements) {
    out += ">\r\n";
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) WriteElement(out, c, depth + 1);
    }
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "</";
    out += FileName(node);
    out += ">\r\n";
    return;
  }
  const std::string_view value = node.child_value();
  if (value.empty()) {
    out += "/>\r\n";
    return;
  }
  out += '>';
  out += value;
  out += "</";
  out += FileName(node);
  out += ">\r\n";
}

std::string Serialize(pugi::xml_document& doc) {
  std::string out;
  pugi::xml_node decl = doc.first_child();
  if (decl.type() == pugi::node_declaration) {
    out += "<?xml version=\"";
    out += decl.attribute("version").value();
    out += "\" encoding=\"";
    out += decl.attribute("encoding").value();
    out += "\"?>\r\n";
  } else {
    out += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
  }
  WriteElement(out, doc.document_element(), 0);
  return out;
}

bool ReplaceFile(const std::string& name, const std::string& content) {
  const std::string temp = name + ".tmp-ref";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(temp.c_str(), name.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

long Count(pugi::xml_node root) {
  const char* text = root.child_value("Count");
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return (end == text || *end != '\0') ? -1 : count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <old-list> <new-list> <list-file>\n", argv[0]);
    return 2;
  }
  pugi::xml_document oldDoc, newDoc, listDoc;
  if (!Load(oldDoc, argv[1]) || !Load(listDoc, argv[3]) || !Load(newDoc, argv[2])) return 1;

  Output out(Root(listDoc));
  long written = 0;
  const pugi::xml_node oldRoot = Root(oldDoc);
  const ChildIndex oldEntries = IndexChildren(oldRoot);
  const long oldCount = Count(oldRoot);
  const pugi::xml_node newRoot = Root(newDoc);
  const ChildIndex newEntries = IndexChildren(newRoot);
  const long newCount = Count(newRoot);
  // Names are views into the three documents, which outlive the set.
  std::unordered_set<std::string_view> known;
  known.reserve(oldEntries.size() + newEntries.size());

  for (long i = 0; i < oldCount; ++i) {
    const auto found = oldEntries.find(EntryKey(i));
    const pugi::xml_node entry = found != oldEntries.end() ? found->second : pugi::xml_node();
    const Entry e{Text(entry, "Name"), Text(entry, "Include"), Text(entry, "Exclude")};
    known.insert(e.name);
    out.Write(written++, e);
  }

  for (long i = 0; i < newCount; ++i) {
    const auto found = newEntries.find(EntryKey(i));
    const pugi::xml_node entry = found != newEntries.end() ? found->second : pugi::xml_node();
    const Entry e{Text(entry, "Name"), Text(entry, "Include"), Text(entry, "Exclude")};
    if (e.name.empty() || !known.insert(e.name).second) continue;
    out.Write(written++, e);
  }
  out.SetCount(written);

  if (!ReplaceFile(argv[3], Serialize(listDoc))) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  return 0;
}

#else
int main() {
  std::fprintf(stderr, "pugixml is not installed: run bench/setup.sh\n");
  return 1;
}
#endif
