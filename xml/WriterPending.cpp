// Temporary: the writers are being written; these definitions only let the library link.
#include "xml/SimpleXml.h"

namespace korvane {
namespace {
// Raises before a caller's arguments are looked at, so streams and strings stay as they were. The
// noreturn mark is what lets the functions below that have a result go without a return statement.
[[noreturn]] void Pending() { throw ESimpleXMLError("writer not available yet"); }
}  // namespace
void TSimpleXMLElemClassic::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemText::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemComment::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemCData::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemHeader::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemDocType::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElemSheet::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLElems::WriteToStream(TStream&, const std::string&, TSimpleXML*) { Pending(); }
void TSimpleXMLProps::WriteToStream(TStream&) { Pending(); }
void TSimpleXMLElemsProlog::WriteToStream(TStream&, TSimpleXML*) { Pending(); }
// Raises for an empty prolog too, and adds no header to it.
TSimpleXMLElemHeader* TSimpleXMLElemsProlog::FindDeclaration() { Pending(); }
std::string TSimpleXMLProp::FormatAttribute() const { Pending(); }
void TSimpleXML::WriteToStream(TStream&) { Pending(); }
std::string TSimpleXML::WriteToString() { Pending(); }
// The file name is not used, so no file is created or truncated before the error.
void TSimpleXML::WriteToFile(const std::string&) { Pending(); }
void TSimpleXML::EncodeValue(std::string&) { Pending(); }
void TSimpleXML::NotifySaveProgress() { Pending(); }
// An empty text raises as well; there is no shortcut that returns an empty string.
std::string EncodeXmlText(std::string_view) { Pending(); }
std::string EncodeEntities(std::string_view) { Pending(); }
}  // namespace korvane
