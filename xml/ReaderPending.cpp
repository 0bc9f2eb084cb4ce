// Temporary: the readers are being written; these definitions only let the library link.
#include "xml/SimpleXml.h"

namespace korvane {
namespace {
// Every definition below ends here without touching its arguments or its object. The one-argument
// constructor records no place, so a caller that catches the error reads Offset() as -1 and Line()
// and Column() as 0.
[[noreturn]] void Pending() { throw ESimpleXMLError("reader not available yet"); }
}  // namespace
void TSimpleXMLElemClassic::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemText::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemComment::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemCData::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemHeader::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemDocType::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemSheet::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
// Needs no return statement although it gives a std::string, because Pending is [[noreturn]].
std::string TSimpleXMLElems::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
void TSimpleXMLProps::ReadFromStream(TStream&) { Pending(); }
void TSimpleXMLElemsProlog::ReadFromStream(TStream&, TSimpleXML*) { Pending(); }
// Throws before root and prolog are cleared, so the document keeps its tree and the stream its
// position.
void TSimpleXML::ReadFromStream(TStream&) { Pending(); }
void TSimpleXML::ReadFromString(const std::string&) { Pending(); }
void TSimpleXML::ReadFromFile(const std::string&) { Pending(); }
// The name is not stored either: FileName() still gives the earlier one.
void TSimpleXML::SetFileName(const std::string&) { Pending(); }
void TSimpleXML::DecodeValue(std::string&) { Pending(); }
void TSimpleXML::NotifyLoadProgress(std::int64_t, std::int64_t) { Pending(); }
void TSimpleXML::NotifyTagParsed(const std::string&) { Pending(); }
void TSimpleXML::NotifyValueParsed(const std::string&, const std::string&) { Pending(); }
// Text is left exactly as the caller passed it.
void DecodeXmlText(std::string&) { Pending(); }
std::string DecodeEntities(std::string_view) { Pending(); }
}  // namespace korvane
