// Loads each XML file named on the command line (or one per line on standard input) with this
// project's parser and with libxml2, and compares the element trees: element names and prefixes,
// attributes (name, prefix, value; namespace declarations count as attributes) and texts,
// comments and CDATA sections in order. libxml2's texts first go through this parser's white
// space rule: leading white space dropped, a run of blanks made one blank, white-space-only texts
// gone, and a lone text child taken as its element's value.
//
// Every file falls in one class: agreed; refused by this parser (with its message); refused by
// libxml2 only (then compared with libxml2's recovered tree, for information); or differing (the
// first difference is printed). Exits 1 when a file differs or
// when this parser refuses one without a message.
#include "xml/SimpleXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {

using namespace korvane;

// One node of either tree, in the shape this parser gives.
struct Node {
  std::string kind;  // element, text, comment, cdata
  std::string name;
  std::string prefix;
  std::string value;
  std::vector<std::tuple<std::string, std::string, std::string>> attributes;  // prefix, name, value
  std::vector<Node> children;
};

std::string Str(const xmlChar* text) { return text != nullptr ? reinterpret_cast<const char*>(text) : ""; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// This parser's rule for a text between tags: leading white space skipped, a run of spaces one.
std::string ApplyWhiteSpaceRule(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && IsWhite(text[at])) ++at;
  std::string result;
  for (; at < text.size(); ++at) {
    if (text[at] == ' ' && text[at - 1] == ' ') continue;
    result += text[at];
  }
  return result;
}

void TakeLoneText(Node& element) {
  if (element.children.size() == 1 && element.children[0].kind == "text") {
    element.value = element.children[0].value;
    element.children.clear();
  }
}

Node FromLibxml(xmlNode* element) {
  Node node{"element", Str(element->name), element->ns != nullptr ? Str(element->ns->prefix) : "", {}, {}, {}};
  for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix != nullptr)
      node.attributes.emplace_back("xmlns", Str(ns->prefix), Str(ns->href));
    else
      node.attributes.emplace_back("", "xmlns", Str(ns->href));
  }
  for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
    node.attributes.emplace_back(attr->ns != nullptr ? Str(attr->ns->prefix) : "", Str(attr->name), Str(value));
    xmlFree(value);
  }
  std::sort(node.attributes.begin(), node.attributes.end());
  std::string pendingText;
  bool inText = false;
  auto flushText = [&] {
    if (!inText) return;
    inText = false;
    std::string text = ApplyWhiteSpaceRule(pendingText);
    pendingText.clear();
    if (!text.empty()) node.children.push_back(Node{"text", {}, {}, text, {}, {}});
  };
  for (xmlNode* child = element->children; child != nullptr; child = child->next) {
    switch (child->type) {
      case XML_TEXT_NODE:
        pendingText += Str(child->content);
        inText = true;
        break;
      case XML_ELEMENT_NODE:
        flushText();
        node.children.push_back(FromLibxml(child));
        break;
      case XML_COMMENT_NODE:
        flushText();
        node.children.push_back(Node{"comment", {}, {}, Str(child->content), {}, {}});
        break;
      case XML_CDATA_SECTION_NODE:
        flushText();
        node.children.push_back(Node{"cdata", {}, {}, Str(child->content), {}, {}});
        break;
      default:
        flushText();
        node.children.push_back(Node{"other (libxml2 node type " + std::to_string(child->type) + ")", {}, {}, {}, {}, {}});
        break;
    }
  }
  flushText();
  TakeLoneText(node);
  return node;
}

Node FromOurs(const TSimpleXMLElem& element) {
  const std::type_info& type = typeid(element);
  Node node;
  node.kind = type == typeid(TSimpleXMLElemClassic) ? "element"
              : type == typeid(TSimpleXMLElemText)  ? "text"
              : type == typeid(TSimpleXMLElemComment) ? "comment"
              : type == typeid(TSimpleXMLElemCData)   ? "cdata"
                                                      : "other";
  node.name = element.Name();
  node.prefix = element.Prefix();
  node.value = element.Value();
  if (const TSimpleXMLProps* props = element.PropsIfAny())
    for (int i = 0; i < props->Count(); ++i)
      node.attributes.emplace_back(props->Item(i)->Prefix(), props->Item(i)->Name(), props->Item(i)->Value());
  std::sort(node.attributes.begin(), node.attributes.end());
  for (int i = 0; i < element.ChildCount(); ++i) node.children.push_back(FromOurs(*element.ChildrenIfAny()->Item(i)));
  return node;
}

std::string Quoted(const std::string& text) {
  std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
  for (char& c : shown)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return "'" + shown + "'";
}

// Empty when equal, else where the trees first differ.
std::string Difference(const Node& ours, const Node& theirs, const std::string& where) {
  const std::string here = where + "/" + (ours.kind == "element" ? ours.name : ours.kind);
  if (ours.kind != theirs.kind) return here + ": kind " + ours.kind + " against " + theirs.kind;
  if (ours.name != theirs.name || ours.prefix != theirs.prefix)
    return here + ": name " + ours.prefix + ":" + ours.name + " against " + theirs.prefix + ":" + theirs.name;
  if (ours.value != theirs.value) return here + ": text " + Quoted(ours.value) + " against " + Quoted(theirs.value);
  if (ours.attributes != theirs.attributes) {
    for (std::size_t i = 0; i < std::min(ours.attributes.size(), theirs.attributes.size()); ++i)
      if (ours.attributes[i] != theirs.attributes[i])
        return here + ": attribute " + std::get<1>(ours.attributes[i]) + "=" + Quoted(std::get<2>(ours.attributes[i])) +
               " against " + std::get<1>(theirs.attributes[i]) + "=" + Quoted(std::get<2>(theirs.attributes[i]));
    return here + ": number of attributes";
  }
  for (std::size_t i = 0; i < std::min(ours.children.size(), theirs.children.size()); ++i) {
    std::string difference = Difference(ours.children[i], theirs.children[i], here);
    if (!difference.empty()) return difference;
  }
  if (ours.children.size() != theirs.children.size())
    return here + ": " + std::to_string(ours.children.size()) + " children against " + std::to_string(theirs.children.size());
  return {};
}

void Quiet(void*, const char*, ...) {}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty())
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) files.push_back(line);
  xmlSetGenericErrorFunc(nullptr, Quiet);

  int agreed = 0;
  int differing = 0;
  int theirsOnly = 0;
  int unnamed = 0;
  std::map<std::string, int> refusals;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();

    TSimpleXML ours;
    std::string refusal;
    try {
      ours.ReadFromString(text);
    } catch (const ESimpleXMLError& e) {
      refusal = e.Message();
      if (refusal.empty()) refusal = "(no message)";
    }
    xmlDoc* theirs = xmlReadMemory(text.data(), static_cast<int>(text.size()), file.c_str(), nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!refusal.empty()) {
      ++refusals[refusal];
      if (refusal == "(no message)") ++unnamed;
      std::cout << "refused   " << file << ": " << refusal << (theirs == nullptr ? " (libxml2 refuses it too)" : "") << "\n";
    } else if (theirs == nullptr || xmlDocGetRootElement(theirs) == nullptr) {
      // Malformed for libxml2, taken by this parser: compare with what libxml2 recovers.
      ++theirsOnly;
      if (theirs != nullptr) xmlFreeDoc(theirs);
      theirs = xmlReadMemory(text.data(), static_cast<int>(text.size()), file.c_str(), nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER);
      const std::string difference = theirs == nullptr || xmlDocGetRootElement(theirs) == nullptr
                                         ? "libxml2 recovers nothing"
                                         : Difference(FromOurs(ours.Root()), FromLibxml(xmlDocGetRootElement(theirs)), "");
      std::cout << "libxml2 refuses " << file << "; its recovered tree "
                << (difference.empty() ? "agrees" : "differs: " + difference) << "\n";
    } else {
      const std::string difference =
          Difference(FromOurs(ours.Root()), FromLibxml(xmlDocGetRootElement(theirs)), "");
      if (difference.empty()) {
        ++agreed;
      } else {
        ++differing;
        std::cout << "DIFFERS   " << file << ": " << difference << "\n";
      }
    }
    if (theirs != nullptr) xmlFreeDoc(theirs);
  }
  int refused = 0;
  for (const auto& [reason, count] : refusals) refused += count;
  std::cout << "files " << files.size() << ", agreed " << agreed << ", refused " << refused << ", differing "
            << differing << ", refused by libxml2 only " << theirsOnly << "\n";
  for (const auto& [reason, count] : refusals) std::cout << "  refused " << count << ": " << reason << "\n";
  return differing == 0 && unnamed == 0 ? 0 : 1;
}
