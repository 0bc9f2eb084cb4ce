// The writer's output buffer and the walk over the tree that produces the text layout.
#include "xml/TreeWriter.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Inline.h"
#include "platform/Prefetch.h"


namespace korvane::xmldetail {

// ---------------------------------------------------------------------------------------------
// Output

TWriterOutput::TWriterOutput(TStream& Stream, TLendingTarget* Lender) : stream_(Stream), lender_(Lender) {
  if (lender_ == nullptr) {
    own_ = std::make_unique_for_overwrite<char[]>(kBlockSize + kSlack);
    block_ = own_.get();
    capacity_ = kBlockSize;
  }
  // A lender's room is asked for when the first text comes.
}

void TWriterOutput::MakeRoom() {
  Flush();
  if (lender_ != nullptr) {
    block_ = lender_->Lend(capacity_);
    used_ = 0;
  }
}

void TWriterOutput::AppendLarge(std::string_view Text) {
  Flush();
  if (Text.size() >= kBlockSize) {
    WriteOut(Text.data(), Text.size());
  } else {
    MakeRoom();
    std::memcpy(block_, Text.data(), Text.size());
    used_ = Text.size();
  }
}

void TWriterOutput::AppendEncoded(std::string_view Text, xmldetail::EncodeMode Mode) {
  if (!NeedsEncoding(Text, Mode)) return Append(Text);
  std::size_t length = xmldetail::EncodedLength(Text, Mode);
  if (length <= kBlockSize) {
    char* at = Room(length);
    Advance(xmldetail::EncodeTo(at, Text, Mode));
  } else {
    Flush();
    std::string encoded;
    xmldetail::AppendEncoded(encoded, Text, Mode);
    WriteOut(encoded.data(), encoded.size());
  }
}

void TWriterOutput::OpenGate() {
  void (*gate)(void*) = gate_;
  gate_ = nullptr;
  try {
    gate(gateContext_);
  } catch (...) {
    Drop();  // the write is refused: what was gathered must not follow
    throw;
  }
}

void TWriterOutput::Flush() {
  if (gate_ != nullptr) OpenGate();
  if (lender_ != nullptr) {
    // The room goes back with the text in it; the next is lent when text comes, so that what
    // is written to the stream directly meanwhile follows this text.
    if (block_ != nullptr) lender_->Keep(used_);
    block_ = nullptr;
    capacity_ = 0;
    used_ = 0;
    return;
  }
  if (used_ == 0) return;
  WriteOut(block_, used_);
  used_ = 0;
}

void TWriterOutput::FlushAfterError() noexcept {
  if (streamFailed_ || used_ == 0) return;
  try {
    Flush();
  } catch (...) {
    // The error already propagating is the one the caller must see.
  }
}

void TWriterOutput::WriteOut(const char* Data, std::size_t Count) {
  streamFailed_ = true;
  // A stream that takes fewer bytes than offered has run out of room (a full disk): the text
  // would be cut short, so this is an error, not a partial success.
  if (stream_.Write(Data, Count) != Count) throw EWriteError("Stream write error");
  streamFailed_ = false;
}

// ---------------------------------------------------------------------------------------------
// TreeWriter

TTreeWriter::Encoding TTreeWriter::EncodingOf(TSimpleXML* Document) {
  // Nearly every element of a write has the same document: its choice is worked out once.
  if (encodingKnown_ && Document == encodingFor_) return encoding_;
  encodingKnown_ = true;
  encodingFor_ = Document;
  encoding_ = ChooseEncoding(Document);
  return encoding_;
}

TTreeWriter::Encoding TTreeWriter::ChooseEncoding(TSimpleXML* Document) {
  Encoding result;
  if (Document == nullptr) return result;
  // A plain document without a handler encodes straight into the output; a handler, or a
  // class that overrides EncodeValue, is called value by value.
  if (Document->OnEncodeValue() || !IsOwnDocument(*Document)) {
    result.document = Document;
  } else if (Document->Options().Contains(sxoAutoEncodeValue)) {
    result.mode = xmldetail::EncodeMode::XmlText;
  } else if (Document->Options().Contains(sxoAutoEncodeEntity)) {
    result.mode = xmldetail::EncodeMode::Entities;
  }
  return result;
}

void TTreeWriter::AppendValue(std::string_view Value, const Encoding& Enc) {
  if (Enc.document != nullptr) {
    scratch_.assign(Value);
    Enc.document->EncodeValue(scratch_);
    out_.Append(scratch_);
  } else {
    out_.AppendEncoded(Value, Enc.mode);
  }
}

void TTreeWriter::AppendAttributes(TSimpleXMLElem& Element, const Encoding& Enc) {
  const TElemExtras* extras = Element.body_.Extras();  // where attributes live, if any
  TSimpleXMLProps* props = extras != nullptr ? extras->props.get() : nullptr;
  if (props == nullptr) return;
  for (int i = 0, count = props->Count(); i < count; ++i) {
    const TSimpleXMLProp& prop = *props->Item(i);
    out_.Append(' ');
    if (!prop.Prefix().empty()) {
      out_.Append(prop.Prefix());
      out_.Append(':');
    }
    out_.Append(prop.Name());
    out_.Append('=');
    if (Enc.document == nullptr && Enc.mode != xmldetail::EncodeMode::None) {
      // Both encoders replace either quote: the encoded text never holds one.
      out_.Append('"');
      out_.AppendEncoded(prop.Value(), Enc.mode);
      out_.Append('"');
    } else if (Enc.document != nullptr) {
      scratch_.assign(prop.Value());
      Enc.document->EncodeValue(scratch_);
      AppendQuoted(scratch_);
    } else {
      AppendUnencoded(prop.Value(), Element, prop.Prefix(), prop.Name());
    }
  }
}

void RefuseAttribute(const TSimpleXMLElem& Element, std::string_view Prefix, std::string_view Name) {
  std::string attribute(Prefix);
  if (!attribute.empty()) attribute += ':';
  attribute += Name;
  std::string owner;
  if (dynamic_cast<const TSimpleXMLElemHeader*>(&Element) != nullptr)
    owner = "the XML declaration";
  else if (dynamic_cast<const TSimpleXMLElemSheet*>(&Element) != nullptr)
    owner = "the stylesheet instruction";
  else
    owner = "'" + Element.FullName() + "'";
  const char* why = Element.OwnerDocument() != nullptr
                        ? "which needs sxoAutoEncodeValue or sxoAutoEncodeEntity"
                        : "and values outside a document's tree are never encoded";
  throw ESimpleXMLError(Format("Cannot write the attribute '%s' of %s: its value holds both quote characters, %s",
                               {attribute, owner, why}));
}

void TTreeWriter::AppendQuoted(std::string_view Value) {
  std::string_view inner;
  const char quote = xmldetail::QuoteAttributeValue(Value, quoted_, inner);
  out_.Append(quote);
  out_.Append(inner);
  out_.Append(quote);
}

void TTreeWriter::WriteElement(TSimpleXMLElem& Element, Kind AsKind, std::string_view Indent) {
  indent_.assign(Indent);
  Visit(Element, AsKind, Element.OwnerDocument());
  Drain();
}

void TTreeWriter::WriteList(TSimpleXMLElems& List, std::string_view Indent) {
  // Elements of one list nearly always share a parent, and with it the document.
  const TSimpleXMLElem* parent = nullptr;
  TSimpleXML* document = nullptr;
  for (int i = 0, count = List.Count(); i < count; ++i) {
    TSimpleXMLElem& element = *List.Item(i);
    if (i == 0 || element.Parent() != parent) {
      parent = element.Parent();
      document = element.OwnerDocument();
    }
    indent_.assign(Indent);
    Dispatch(element, document);
    Drain();
  }
}

void TTreeWriter::WriteProlog(TSimpleXMLElemsProlog& Prolog) {
  Prolog.FindDeclaration();
  for (int i = 0, count = Prolog.Count(); i < count; ++i) {
    TSimpleXMLElem& element = *Prolog.Item(i);
    indent_.clear();
    Dispatch(element, element.OwnerDocument());
    Drain();
  }
}

void TTreeWriter::Dispatch(TSimpleXMLElem& Element, TSimpleXML* Document) {
  Kind kind = KindOf(Element);
  if (kind != Kind::Other) return Visit(Element, kind, Document);
  // A class of its own writes itself; what was gathered so far must reach the stream first.
  out_.Flush();
  Element.WriteToStream(out_.Stream(), indent_, progress_);
}

void TTreeWriter::Visit(TSimpleXMLElem& Element, Kind AsKind, TSimpleXML* Document) {
  switch (AsKind) {
    case Kind::Classic:
      return OpenClassic(Element, Document);  // reports progress when its subtree is done
    case Kind::Text:
      if (!Element.Value().empty()) {
        out_.Append(indent_);
        AppendValue(Element.Value(), EncodingOf(Document));
        out_.AppendLineEnd();
      }
      break;
    case Kind::Comment:
      out_.Append(indent_);
      out_.Append("<!--");
      out_.Append(Element.Value());
      out_.Append("-->\r\n");
      break;
    case Kind::CData:
      out_.Append(indent_);
      out_.Append("<![CDATA[");
      out_.Append(Element.Value());
      out_.Append("]]>\r\n");
      break;
    case Kind::Header: {
      const auto& header = static_cast<const TSimpleXMLElemHeader&>(Element);
      out_.Append(indent_);
      out_.Append("<?xml version=");
      AppendUnencoded(header.Version(), Element, {}, "version");
      if (!header.Encoding().empty()) {
        out_.Append(" encoding=");
        AppendUnencoded(header.Encoding(), Element, {}, "encoding");
      }
      if (header.Standalone()) out_.Append(" standalone=\"yes\"");
      out_.Append("?>\r\n");
      break;
    }
    case Kind::DocType:
      // Always at the start of its line, whatever the indent.
      out_.Append("<!DOCTYPE ");
      out_.Append(Element.Value());
      out_.Append(">\r\n");
      break;
    case Kind::Sheet:
      out_.Append(indent_);
      out_.Append("<?xml-stylesheet");
      AppendAttributes(Element, EncodingOf(Document));
      out_.Append("?>\r\n");
      break;
    case Kind::Other:
      out_.Flush();
      Element.WriteToStream(out_.Stream(), indent_, progress_);
      return;  // it reported its own progress
  }
  Notify();
}

void TTreeWriter::OpenClassic(TSimpleXMLElem& Element, TSimpleXML* Document) {
  const Encoding enc = EncodingOf(Document);
  const std::string_view name = Element.Name();
  const bool named = !name.empty();
  const std::size_t nameStart = names_.size();
  // The tag name is encoded once and kept for the end tag, so both match byte for byte. Most
  // names need no encoding and no prefix: then the element's own name is the tag.
  std::string_view tag = name;
  bool tagInNames = false;
  if (named) {
    const std::string_view prefix = Element.Prefix();
    if (enc.document != nullptr) {
      // The full name, built where the hook takes it.
      scratch_.assign(prefix);
      if (!prefix.empty()) scratch_ += ':';
      scratch_ += name;
      enc.document->EncodeValue(scratch_);
      names_ += scratch_;
      tagInNames = true;
    } else if (!prefix.empty() || NeedsEncoding(name, enc.mode)) {
      if (!prefix.empty()) {
        xmldetail::AppendEncoded(names_, prefix, enc.mode);
        names_ += ':';
      }
      xmldetail::AppendEncoded(names_, name, enc.mode);
      tagInNames = true;
    }
    if (tagInNames) tag = std::string_view(names_).substr(nameStart);
    out_.Append(indent_);
    out_.Append('<');
    out_.Append(tag);
    AppendAttributes(Element, enc);
  }

  TSimpleXMLElems* children = Element.ChildrenIfAny();
  if (children == nullptr || children->Count() == 0) {
    // An unnamed element without children writes nothing at all, not even its value.
    if (named) {
      if (Element.Value().empty()) {
        out_.Append(std::string_view("/>\r\n", 4));
      } else {
        out_.Append('>');
        AppendValue(Element.Value(), enc);
        out_.Append(std::string_view("</", 2));
        out_.Append(tag);
        out_.Append(std::string_view(">\r\n", 3));
      }
    }
    names_.resize(nameStart);
    Notify();
    return;
  }

  // With children the element's own value is not written.
  if (named) out_.Append(std::string_view(">\r\n", 3));
  PushFrame(Element, Document, nameStart, tag, tagInNames, named, enc);
}

void TTreeWriter::PushFrame(TSimpleXMLElem& Element, TSimpleXML* Document, std::size_t NameStart, std::string_view Tag,
                            bool TagInNames, bool Named, const Encoding& Enc) {
  const std::size_t ownIndent = indent_.size();
  if (Document != nullptr && Document->Options().Contains(sxoAutoIndent)) indent_ += Document->IndentString();
  stack_.push_back(Frame{&Element, Document, 0, ownIndent, indent_.size(), NameStart, Tag.size(), TagInNames, Named,
                         Enc.document == nullptr, Enc.mode});
}

// The common case in one piece: an element of the library's own ordinary class with a name,
// no attributes and no prefix (nothing in the extras), whose name and value the document's
// encoding (Mode, without a hook) leaves as they are. Returns false, having written nothing, for
// any other element.
KORVANE_ALWAYS_INLINE bool TTreeWriter::WritePlain(TSimpleXMLElem& Element, TSimpleXML* Document,
                                                   std::size_t IndentLength, EncodeMode Mode) {
  const TElemBody& body = Element.body_;
  if (body.Extras() != nullptr) return false;
  const std::string_view name = Element.name_.View();
  const std::size_t nameLength = name.size();
  if (nameLength == 0 || NeedsEncoding(name, Mode)) return false;
  const TSimpleXMLElems* children = body.Children();
  if (children == nullptr || children->entries_.Count() == 0) {
    const std::string_view value = body.Value();
    const std::size_t valueLength = value.size();
    if (NeedsEncoding(value, Mode)) return false;
    // indent <name/>CR LF, or indent <name>value</name>CR LF
    const std::size_t length =
        valueLength == 0 ? IndentLength + nameLength + 5 : IndentLength + 2 * nameLength + valueLength + 7;
    if (length > TWriterOutput::kBlockSize) return false;
    char* p = out_.Room(length);
    p = CopyText(p, indent_.data(), IndentLength);
    *p = '<';
    p = Element.name_.CopyOut(p + 1);
    if (valueLength == 0) {
      std::memcpy(p, "/>\r\n", 4);
      p += 4;
    } else {
      *p = '>';
      p = body.CopyValueOut(p + 1);
      std::memcpy(p, "</", 2);
      p = Element.name_.CopyOut(p + 2);
      std::memcpy(p, ">\r\n", 3);
      p += 3;
    }
    out_.Advance(p);
    Notify();
    return true;
  }
  const std::size_t length = IndentLength + nameLength + 4;
  if (length > TWriterOutput::kBlockSize) return false;
  char* p = out_.Room(length);
  p = CopyText(p, indent_.data(), IndentLength);
  *p = '<';
  p = Element.name_.CopyOut(p + 1);
  std::memcpy(p, ">\r\n", 3);
  out_.Advance(p + 3);
  indent_.resize(IndentLength);
  PushFrame(Element, Document, names_.size(), name, false, true, Encoding{nullptr, Mode});
  return true;
}

void TTreeWriter::Drain() {
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    const TSimpleXMLElems& list = *top.element->ChildrenIfAny();
    if (static_cast<std::uint32_t>(top.next) < list.entries_.Count()) {
      TSimpleXMLElem& child = *list.entries_[static_cast<std::uint32_t>(top.next++)];
      // Elements may lie scattered in memory: ask for the next one while this one is written.
      if (static_cast<std::uint32_t>(top.next) < list.entries_.Count())
        Prefetch(list.entries_[static_cast<std::uint32_t>(top.next)]);
      // A child normally belongs to the tree of the element that lists it; one whose parent is
      // elsewhere (moved in by Append) takes its document from its own ancestors.
      if (child.Parent() == top.element) {
        // The indent in front of every child is the first childIndent bytes of indent_: what a
        // sibling's subtree added has been cut back when its end tag went out.
        if (top.plain && KindOf(child) == Kind::Classic && WritePlain(child, top.document, top.childIndent, top.mode))
          continue;
        indent_.resize(top.childIndent);
        Dispatch(child, top.document);  // may push, so top is not used after this
      } else {
        indent_.resize(top.childIndent);
        Dispatch(child, child.OwnerDocument());
      }
      continue;
    }
    const Frame done = top;
    stack_.pop_back();
    indent_.resize(done.indent);
    if (done.named) {
      // names_ may have moved since the start tag; the element's own name has not.
      const std::string_view tag = done.tagInNames ? std::string_view(names_.data() + done.nameStart, done.tagLength)
                                                   : done.element->Name();
      const std::size_t length = done.indent + tag.size() + 5;
      if (length <= TWriterOutput::kBlockSize) {
        char* p = out_.Room(length);
        p = CopyText(p, indent_.data(), done.indent);
        std::memcpy(p, "</", 2);
        p = done.tagInNames ? CopyText(p + 2, tag.data(), tag.size()) : done.element->name_.CopyOut(p + 2);
        std::memcpy(p, ">\r\n", 3);
        out_.Advance(p + 3);
      } else {
        out_.Append(indent_);
        out_.Append(std::string_view("</", 2));
        out_.Append(tag);
        out_.Append(std::string_view(">\r\n", 3));
      }
    }
    names_.resize(done.nameStart);
    Notify();
  }
}

}  // namespace korvane::xmldetail
