// The inline code of the installed headers, against the shared libraries: scripts/check-symbols.sh
// compiles this file with every inline function kept out of line (g++ -fkeep-inline-functions)
// into a shared object that may leave nothing undefined, linked to the four libraries. A call
// from a header's inline code to a function that a library does not export fails that link, as
// it would in a user's program that reaches that inline code. Templates compile only where they
// are used: they are instantiated here with the types the libraries themselves use.
#include "platform/Version.h"
#include "storage/AppStorage.h"
#include "xml/SimpleXml.h"
#include "xmlstorage/AppXMLStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace korvane::exports {

enum TShade : std::uint8_t { shLight, shDark };

struct TSlot {
  std::uint32_t position;
  std::uint32_t hash;
  bool Free() const { return position == 0; }
};

struct TNames {
  std::string_view operator()(std::size_t) const { return "name"; }
};

// The storage's routing templates are for its descendants.
class TRoutingStorage : public TAppXMLFileStorage {
public:
  int Route(std::string_view Path) {
    WriteRouted(Path, [](TCustomAppStorage&, std::string_view) {});
    return ReadRouted(Path, [](TCustomAppStorage&, std::string_view) { return 0; });
  }
};

}  // namespace korvane::exports

namespace korvane {

template class xmldetail::TPackedText<8>;
template class xmldetail::TPackedText<16>;
template struct xmldetail::TPackedBytes<8>;
template struct xmldetail::TPackedBytes<16>;
template class xmldetail::TFlaggedPointer<TSimpleXMLElem>;
template struct TPageAllocator<exports::TSlot>;
template class TOpenTable<exports::TSlot>;
template class TSet<TSimpleXMLOption>;

template std::unique_ptr<TSimpleXMLElemClassic> TSimpleXMLElem::Make<TSimpleXMLElemClassic>(xmldetail::TXmlArena*,
                                                                                            TSimpleXMLElem*);
template std::unique_ptr<TSimpleXMLElemHeader> TSimpleXMLElem::Make<TSimpleXMLElemHeader>(xmldetail::TXmlArena*,
                                                                                          TSimpleXMLElem*);
template TSimpleXMLElemClassic& TSimpleXMLElems::Append<TSimpleXMLElemClassic>(std::unique_ptr<TSimpleXMLElemClassic>&&);
template std::unique_ptr<TSimpleXMLElemText> TSimpleXMLElems::MakeElement<TSimpleXMLElemText>() const;

template void TNameIndex::Appended<exports::TNames&>(std::size_t, exports::TNames&);
template std::ptrdiff_t TNameIndex::Find<exports::TNames&>(std::string_view, std::size_t, exports::TNames&);

template TComponent& TComponent::Create<TComponent>();
template TSimpleXML& TComponent::Own<TSimpleXML>(std::unique_ptr<TSimpleXML>);
template std::unique_ptr<TCustomAppStorageOptions> NewAppStorageOptions<TAppXMLStorageOptions>();

template TTypeInfo DescribeEnumeration<exports::TShade>(std::string_view, std::span<const std::string_view>);
template TTypeInfo DescribeSubrange<std::int16_t>(std::string_view, std::int64_t, std::int64_t,
                                                 std::span<const TIdentMapEntry>);
template TOrdinalSet TOrdinalSet::From<exports::TShade>(TSet<exports::TShade>);
template TSet<exports::TShade> TOrdinalSet::To<exports::TShade>() const;
template exports::TShade TCustomAppStorage::ReadEnumeration<exports::TShade>(std::string_view, const TTypeInfo&,
                                                                             exports::TShade);
template void TCustomAppStorage::WriteEnumeration<exports::TShade>(std::string_view, const TTypeInfo&, exports::TShade);
template TSet<exports::TShade> TCustomAppStorage::ReadSet<exports::TShade>(std::string_view, const TTypeInfo&,
                                                                           TSet<exports::TShade>);
template void TCustomAppStorage::WriteSet<exports::TShade>(std::string_view, const TTypeInfo&, TSet<exports::TShade>);

}  // namespace korvane
