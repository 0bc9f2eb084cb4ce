// What a write would not give back: found in one walk over the document, without writing, by the
// same rules the writer writes by (which values and attributes go out unencoded, how many lines
// an element takes at its indent) and the reader reads by (where a tag name ends, which texts
// after "<" begin other markup).

#include "xml/ElementKind.h"
#include "xml/TagNames.h"
#include "xml/TreeWriter.h"

#include <vector>

namespace korvane {
namespace xmldetail {
namespace {

struct TFault {
  TSimpleXMLWriteFault::TKind kind = TSimpleXMLWriteFault::wfNone;
  const TSimpleXMLElem* element = nullptr;
  std::string_view prefix;
  std::string_view name;
  bool inProlog = false;
};

class TWriteCheck {
public:
  // Attributes only: what the writer refuses. Otherwise tag names and values and, with a limit of
  // 0 or more, the indentation as well.
  TWriteCheck(bool attributesOnly, std::int64_t maxIndentation)
      : attributesOnly_(attributesOnly), maxIndentation_(attributesOnly ? -1 : maxIndentation) {}

  TFault Run(const TSimpleXMLElemsProlog& prolog, const TSimpleXMLElem& root, std::int64_t step) {
    // Prolog entries are never encoded.
    inProlog_ = true;
    for (int i = 0, count = prolog.Count(); i < count; ++i)
      if (Check(*prolog.Item(i), true, 0) == Walk::Stop) return fault_;
    inProlog_ = false;
    const TTreeWriter::Encoding tree = TTreeWriter::ChooseEncoding(root.OwnerDocument());
    const bool unencoded = tree.document == nullptr && tree.mode == EncodeMode::None;
    if (maxIndentation_ < 0) step = 0;
    // The writer's own check looks at unencoded attributes only.
    if (attributesOnly_ && !unencoded) return fault_;
    struct Level {
      const TSimpleXMLElems* list;
      int next;
      std::int64_t indent;
    };
    std::vector<Level> levels;
    auto descend = [&](const TSimpleXMLElem& element, std::int64_t indent) {
      if (const TSimpleXMLElems* children = element.ChildrenIfAny())
        if (children->Count() != 0) levels.push_back({children, 0, indent + step});
    };
    switch (Check(root, unencoded, 0, true)) {
      case Walk::Stop:
        return fault_;
      case Walk::Children:
        descend(root, 0);
        break;
      case Walk::Next:
        break;
    }
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.list->Count()) {
        levels.pop_back();
        continue;
      }
      const TSimpleXMLElem& element = *level.list->Item(level.next++);
      const std::int64_t indent = level.indent;
      const Walk walk = Check(element, unencoded, indent);
      if (walk == Walk::Stop) return fault_;
      if (walk == Walk::Children) descend(element, indent);
    }
    return fault_;
  }

private:
  enum class Walk { Next, Children, Stop };

  Walk Fail(TSimpleXMLWriteFault::TKind kind, const TSimpleXMLElem& element, std::string_view prefix = {},
            std::string_view name = {}) {
    fault_ = {kind, &element, prefix, name, inProlog_};
    return Walk::Stop;
  }

  // The first attribute of element whose value the writer cannot quote as it stands.
  bool AttributesFail(const TSimpleXMLElem& element) {
    if (const TSimpleXMLProps* props = element.PropsIfAny()) {
      for (int i = 0, count = props->Count(); i < count; ++i) {
        const TSimpleXMLProp& prop = *props->Item(i);
        if (!QuotableAsIs(prop.Value())) {
          Fail(TSimpleXMLWriteFault::wfQuotesInAttribute, element, prop.Prefix(), prop.Name());
          return true;
        }
      }
    }
    return false;
  }

  // Checks element itself and counts its indentation: Children when its children are written
  // (and so to be checked too).
  Walk Check(const TSimpleXMLElem& element, bool unencoded, std::int64_t indent, bool atTop = false) {
    const Kind kind = NearestKind(element);
    int lines = 1;  // a start and an end tag around children, one line otherwise
    Walk walk = Walk::Next;
    switch (kind) {
      case Kind::Classic: {
        const bool named = !element.Name().empty();
        const bool childless = element.ChildCount() == 0;
        if (!attributesOnly_ && named && !TagReadsBack(element.Prefix(), element.Name(), atTop))
          return Fail(TSimpleXMLWriteFault::wfUnreadableName, element);
        if (unencoded && named && AttributesFail(element)) return Walk::Stop;
        if (unencoded && childless && MarkupIn(element.Value()))
          return Fail(TSimpleXMLWriteFault::wfMarkupInValue, element);
        lines = !named ? 0 : childless ? 1 : 2;  // an unnamed element writes no tag
        walk = Walk::Children;
        break;
      }
      case Kind::Text:
        if (unencoded && MarkupIn(element.Value())) return Fail(TSimpleXMLWriteFault::wfMarkupInValue, element);
        if (element.Value().empty()) lines = 0;  // an empty text writes no line
        break;
      case Kind::Header: {
        const auto& header = static_cast<const TSimpleXMLElemHeader&>(element);
        if (!QuotableAsIs(header.Version()))
          return Fail(TSimpleXMLWriteFault::wfQuotesInAttribute, element, {}, "version");
        if (!QuotableAsIs(header.Encoding()))
          return Fail(TSimpleXMLWriteFault::wfQuotesInAttribute, element, {}, "encoding");
        break;
      }
      case Kind::Sheet:
        if (unencoded && AttributesFail(element)) return Walk::Stop;
        break;
      default:
        break;
    }
    if (maxIndentation_ >= 0) {
      indentation_ += lines * indent;
      if (indentation_ > maxIndentation_) return Fail(TSimpleXMLWriteFault::wfIndentation, element);
    }
    return walk;
  }

  bool MarkupIn(std::string_view value) const {
    return !attributesOnly_ && value.find('<') != std::string_view::npos;
  }

  const bool attributesOnly_;
  const std::int64_t maxIndentation_;
  std::int64_t indentation_ = 0;
  bool inProlog_ = false;
  TFault fault_;
};

}  // namespace

void CheckWritable(const TSimpleXMLElemsProlog& Prolog, const TSimpleXMLElem& Root) {
  const TFault fault = TWriteCheck(true, -1).Run(Prolog, Root, 0);
  if (fault.kind != TSimpleXMLWriteFault::wfNone) RefuseAttribute(*fault.element, fault.prefix, fault.name);
}

}  // namespace xmldetail

TSimpleXMLWriteFault TSimpleXML::FindWriteFault(std::int64_t MaxIndentation) const {
  const std::int64_t step = options_.Contains(sxoAutoIndent) ? static_cast<std::int64_t>(indentString_.size()) : 0;
  const xmldetail::TFault fault = xmldetail::TWriteCheck(false, MaxIndentation).Run(*prolog_, *root_, step);
  TSimpleXMLWriteFault result;
  result.Kind = fault.kind;
  if (fault.kind == TSimpleXMLWriteFault::wfNone) return result;
  result.InProlog = fault.inProlog;
  if (fault.kind == TSimpleXMLWriteFault::wfUnreadableName)
    result.ElementName = fault.element->FullName();
  else
    result.ElementName.assign(fault.element->Name());
  result.AttributeName.assign(fault.prefix);
  if (!result.AttributeName.empty()) result.AttributeName += ':';
  result.AttributeName.append(fault.name);
  return result;
}

}  // namespace korvane
