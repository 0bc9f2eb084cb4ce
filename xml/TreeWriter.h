#pragma once
// Writes elements and their subtrees without recursion: the open elements are kept on an
// explicit stack, so a tree of any depth is written with a flat loop.

#include "xml/ElementKind.h"
#include "xml/SimpleXml.h"
#include "xml/WriterOutput.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace korvane::xmldetail {

// Raises the error of a write that would change an attribute's value: one that holds both quote
// characters and goes out unencoded, so that no quoting lets a reader end it where it ends and the
// "&quot;" it would need is never decoded. Element is the attribute's element (a declaration or a
// stylesheet instruction for their pseudo-attributes).
[[noreturn]] void RefuseAttribute(const TSimpleXMLElem& Element, std::string_view Prefix, std::string_view Name);

// Whether Value can be written unencoded: it holds at most one kind of quote character.
inline bool QuotableAsIs(std::string_view Value) {
  return Value.find('"') == std::string_view::npos || Value.find('\'') == std::string_view::npos;
}

// Raises RefuseAttribute's error for the first attribute of the prolog or of Root's tree that
// the writer would refuse, without writing anything: for a write whose target must stay untouched
// unless the whole document can go out.
void CheckWritable(const TSimpleXMLElemsProlog& Prolog, const TSimpleXMLElem& Root);

class TTreeWriter {
public:
  // Progress is reported to Document when one is given.
  TTreeWriter(TWriterOutput& Out, TSimpleXML* Document) : out_(Out), progress_(Document) {}

  // Writes Element as the given kind, with its subtree.
  void WriteElement(TSimpleXMLElem& Element, Kind AsKind, std::string_view Indent);
  // Writes every element of the list in order.
  void WriteList(TSimpleXMLElems& List, std::string_view Indent);
  // Adds a declaration to an empty prolog, then writes every entry at the start of a line.
  void WriteProlog(TSimpleXMLElemsProlog& Prolog);

  // How the names and values of Document's tree go out (none: of an element outside a tree).
  struct Encoding {
    TSimpleXML* document = nullptr;  // set when the document's hook must be called
    xmldetail::EncodeMode mode = xmldetail::EncodeMode::None;
  };
  static Encoding ChooseEncoding(TSimpleXML* Document);

private:
  // An element with children whose end tag is still to come.
  struct Frame {
    TSimpleXMLElem* element;
    TSimpleXML* document;   // the element's OwnerDocument
    int next;               // the next child to write
    std::size_t indent;     // length of the element's own indent in indent_
    std::size_t childIndent;
    std::size_t nameStart;  // where this element's part of names_ begins
    std::size_t tagLength;  // of its tag name in names_, at nameStart
    bool tagInNames;        // else the tag name is the element's own name
    bool named;             // whether it wrote a start tag and so owes an end tag
    bool plain;             // its document's names and values go out by mode, with no hook
    EncodeMode mode;
  };

  Encoding EncodingOf(TSimpleXML* Document);
  void AppendValue(std::string_view Value, const Encoding& Enc);
  void AppendAttributes(TSimpleXMLElem& Element, const Encoding& Enc);
  // Value, already encoded, in the quotes that let the reader end it where it ends.
  void AppendQuoted(std::string_view Value);
  // Value, which no encoding touched, in quotes; refuses a value that holds both quotes (see
  // RefuseAttribute): what has been gathered is dropped, so none of it reaches the stream.
  void AppendUnencoded(std::string_view Value, const TSimpleXMLElem& Element, std::string_view Prefix,
                       std::string_view Name) {
    if (!QuotableAsIs(Value)) {
      out_.Drop();
      RefuseAttribute(Element, Prefix, Name);
    }
    AppendQuoted(Value);
  }

  void Dispatch(TSimpleXMLElem& Element, TSimpleXML* Document);
  void Visit(TSimpleXMLElem& Element, Kind AsKind, TSimpleXML* Document);
  void OpenClassic(TSimpleXMLElem& Element, TSimpleXML* Document);
  bool WritePlain(TSimpleXMLElem& Element, TSimpleXML* Document, std::size_t IndentLength, EncodeMode Mode);
  void PushFrame(TSimpleXMLElem& Element, TSimpleXML* Document, std::size_t NameStart, std::string_view Tag,
                 bool TagInNames, bool Named, const Encoding& Enc);
  void Drain();
  void Notify() {
    // Asked of the handler at every element, as NotifySaveProgress does, but without a call.
    if (progress_ != nullptr && progress_->OnSaveProgress()) progress_->NotifySaveProgress();
  }

  TWriterOutput& out_;
  TSimpleXML* progress_;
  std::string indent_;  // the current indent; each open element's indent is a prefix of it
  std::string names_;   // the encoded tag names of the open elements, end to end
  std::string scratch_;
  std::string quoted_;
  std::vector<Frame> stack_;
  bool encodingKnown_ = false;
  TSimpleXML* encodingFor_ = nullptr;
  Encoding encoding_;
};

}  // namespace korvane::xmldetail
