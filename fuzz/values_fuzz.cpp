// The typed value texts: set texts, float and date-time texts, MIME Base64 and the format
// function, alone and through an XML storage under its string options. A text either converts
// or raises a conversion error; what was converted writes a text that reads back to the same
// value (and the same text). Anything else (a crash, a sanitizer report, another exception, a
// value that changes on its way round) is a finding.
#include "platform/Base64.h"
#include "platform/DateTimeText.h"
#include "platform/FloatText.h"
#include "platform/Format.h"
#include "platform/TypeInfo.h"
#include "xmlstorage/AppXMLStorage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace korvane;

// Aborts instead of throwing, so no catch block here can swallow a finding, and libFuzzer keeps
// the input that led to it.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The enumerators run from 0 to 3 and kShadeNames follows their order; StoredTexts draws its set
// members from the same four ordinals.
enum TShade : std::uint8_t { shLight, shMedium, shDark, shNone };
inline constexpr std::string_view kShadeNames[] = {"shLight", "shMedium", "shDark", "shNone"};
inline constexpr TTypeInfo kShadeInfo = DescribeEnumeration<TShade>("TShade", kShadeNames);
inline constexpr TTypeInfo kShadesInfo = DescribeSet("TShades", kShadeInfo);
inline constexpr TTypeInfo kSmallInfo = DescribeSubrange<std::uint8_t>("TSmall", 3, 200);
inline constexpr TTypeInfo kSmallSetInfo = DescribeSet("TSmallSet", kSmallInfo);

const TTypeInfo* const kSetTypes[] = {&kShadesInfo, &kCharSetTypeInfo, &kByteSetTypeInfo, &kSmallSetInfo};

// A set text converts or raises EConvertError; a converted set writes a text that converts back
// to the same set.
void SetText(const TTypeInfo& type, const std::string& text) {
  TOrdinalSet set;
  try {
    StringToSet(type, text, set.Data());
  } catch (const EConvertError&) {
    return;
  }
  const std::string written = SetToString(type, set.Data());
  TOrdinalSet back;
  try {
    StringToSet(type, written, back.Data());
  } catch (const EConvertError& e) {
    Fail("set text '" + written + "' (from '" + text + "') does not read back: " + e.Message());
  }
  if (!(back == set)) Fail("set text '" + written + "' (from '" + text + "') reads back as another set");
}

// Any finite value, or one of the edges of the type.
long double AnyFloat(FuzzedDataProvider& data) {
  using limits = std::numeric_limits<long double>;
  // Infinities and NaN can only come from this table, because ConsumeFloatingPoint draws between
  // the lowest and the largest finite value.
  static const long double kEdges[] = {0.0L, -0.0L, limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                                       limits::denorm_min(), -limits::min(), limits::max(), -limits::lowest(), 1e15L,
                                       1e-5L, 0.1L};
  if (data.ConsumeBool()) return kEdges[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kEdges) - 1)];
  return data.ConsumeFloatingPoint<long double>();
}

// NaN never equals itself, so two NaNs need their own test; -0.0 and 0.0 count as the same.
bool SameFloat(long double a, long double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void FloatValue(long double value) {
  const std::string written = FloatToStr(value);
  long double back = 0;
  if (!TryStrToFloat(written, back)) Fail("float text '" + written + "' does not read back");
  // Compares texts, not values: a text may carry fewer digits than the long double, so back can
  // differ from value, yet writing it again must give the same text. A NaN can pass this way too,
  // which == on the values would reject.
  if (FloatToStr(back) != written) Fail("float text '" + written + "' reads back as '" + FloatToStr(back) + "'");
}

void FloatText(const std::string& text) {
  long double value = 0;
  const bool ok = TryStrToFloat(text, value);
  bool raised = false;
  try {
    (void)StrToFloat(text);
  } catch (const EConvertError&) {
    raised = true;
  }
  // The two flags must be opposites. Equal flags mean that one function accepted the text and the
  // other raised, or that one refused it and the other returned a value.
  if (ok == raised) Fail("TryStrToFloat and StrToFloat disagree on '" + text + "'");
  if (ok) FloatValue(value);  // what the text read as writes a text that reads back the same
}

void DateTimeText(const std::string& text) {
  TDateTime value = 0;
  const bool ok = TryStrToDateTime(text, value);
  bool raised = false;
  try {
    (void)StrToDateTime(text);
  } catch (const EConvertError&) {
    raised = true;
  }
  if (ok == raised) Fail("TryStrToDateTime and StrToDateTime disagree on '" + text + "'");
  if (!ok) return;
  // Only whether the value decodes matters, not the parts: DateTimeToStr below runs outside any
  // try and has to write it.
  TDateTimeParts parts;
  if (!TryDecodeDateTime(value, parts)) Fail("date-time text '" + text + "' reads as a value outside the calendar");
  const std::string written = DateTimeToStr(value);
  TDateTime back = 0;
  if (!TryStrToDateTime(written, back)) Fail("date-time text '" + written + "' (from '" + text + "') does not read back");
  if (DateTimeToStr(back) != written) Fail("date-time text '" + written + "' reads back as '" + DateTimeToStr(back) + "'");
}

// Unlike DateTimeText, this starts from a value that may lie outside the calendar, so a raise is
// allowed, but exactly when TryDecodeDateTime refuses the same value.
void DateTimeValue(TDateTime value) {
  TDateTimeParts parts;
  bool raised = false;
  std::string written;
  try {
    written = DateTimeToStr(value);
  } catch (const EConvertError&) {
    raised = true;
  }
  if (raised != !TryDecodeDateTime(value, parts)) Fail("DateTimeToStr and TryDecodeDateTime disagree");
  if (raised) return;
  TDateTime back = 0;
  if (!TryStrToDateTime(written, back)) Fail("date-time text '" + written + "' does not read back");
  if (DateTimeToStr(back) != written) Fail("date-time text '" + written + "' reads back as '" + DateTimeToStr(back) + "'");
}

void Base64(const std::string& bytes) {
  const std::string encoded = EncodeBase64(bytes);
  // Counts the characters since the last CR LF: the 76th passes and the 77th fails. A lone LF
  // would count as an ordinary character.
  std::size_t line = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '\r') {
      if (i + 1 >= encoded.size() || encoded[i + 1] != '\n') Fail("Base64: CR without LF");
      line = 0;
      ++i;
    } else if (++line > 76) {
      Fail("Base64: line longer than 76 characters");
    }
  }
  if (DecodeBase64(encoded) != bytes) Fail("Base64: the encoded bytes decode to other bytes");
  // Any text decodes to some bytes, which encode and decode to themselves.
  const std::string decoded = DecodeBase64(bytes);
  // Compared with decoded, not with bytes, since many texts decode alike: "QQ" decodes to "A",
  // which encodes to "QQ==".
  if (DecodeBase64(EncodeBase64(decoded)) != decoded) Fail("Base64: decoded text does not round trip");
}

void FormatPattern(FuzzedDataProvider& data) {
  const std::string pattern = data.ConsumeRandomLengthString(24);
  const std::string text = data.ConsumeRandomLengthString(8);
  const long long number = data.ConsumeIntegral<long long>();
  const char c = data.ConsumeIntegral<char>();
  const std::vector<std::string> texts = {text, "x"};
  try {
    // The cases differ in the number and kind of arguments, so a pattern can ask for one that is
    // absent or of another type; EConvertError is then an accepted answer.
    switch (data.ConsumeIntegralInRange(0, 3)) {
      case 0: (void)Format(pattern); break;
      case 1: (void)Format(pattern, {text, number}); break;
      case 2: (void)Format(pattern, {number, c, static_cast<const void*>(text.data())}); break;
      default: (void)Format(pattern, {texts[0], texts[1], number, number}); break;
    }
  } catch (const EConvertError&) {
  }
  // Outside the try, so an exception is a finding here. A text such as "%d" must come out
  // unchanged.
  if (Format("%s", {text}) != text) Fail("Format(\"%s\") changed the text");
  char expected[64];
  std::snprintf(expected, sizeof expected, "%lld", number);
  if (Format("%d", {number}) != expected) Fail("Format(\"%d\") wrote another number");
}

// The same texts as stored values: a read converts or raises a conversion error, never worse.
void StoredTexts(FuzzedDataProvider& data, const std::string& text) {
  TAppXMLFileStorage storage;
  TCustomAppStorageOptions& options = storage.StorageOptions();
  options.SetFloatAsString(data.ConsumeBool());
  options.SetDateTimeAsString(data.ConsumeBool());
  options.SetSetAsString(data.ConsumeBool());
  options.SetEnumerationAsString(data.ConsumeBool());
  options.SetDefaultIfReadConvertError(data.ConsumeBool());
  storage.WriteString("V", text);
  // Each read has its own try, so a refusal of the text as one type does not keep the other types
  // from being tried.
  try {
    (void)storage.ReadFloat("V", 1.5L);
  } catch (const EConvertError&) {
  }
  try {
    (void)storage.ReadDateTime("V", 2.0);
  } catch (const EConvertError&) {
  }
  try {
    (void)storage.ReadBoolean("V", true);
  } catch (const EConvertError&) {
  }
  try {
    (void)storage.ReadInteger("V", 7);
  } catch (const EConvertError&) {
  }
  try {
    (void)storage.ReadSet("V", kShadesInfo, TOrdinalSet{});
  } catch (const EConvertError&) {
  }
  try {
    (void)storage.ReadEnumeration("V", kShadeInfo, shNone);
  } catch (const EConvertError&) {
  }
  unsigned char buffer[16];
  try {
    (void)storage.ReadBinary("V", buffer, sizeof buffer);
  } catch (const EConvertError&) {
  }

  // Values written under these options read back as they were.
  const long double value = AnyFloat(data);
  storage.WriteFloat("F", value);
  const long double back = storage.ReadFloat("F", 0);
  // The text form may have dropped digits, so there only the texts have to match; otherwise the
  // value itself must come back.
  if (options.FloatAsString()) {
    if (FloatToStr(back) != FloatToStr(value)) Fail("stored float text changed: " + FloatToStr(value));
  } else if (!SameFloat(back, value) && !(std::isnan(value) && std::isnan(back))) {
    Fail("stored float changed: " + FloatToStr(value) + " became " + FloatToStr(back));
  }
  TOrdinalSet set;
  // Each n is a TShade ordinal: draws of true, false, true, false give shLight and shDark.
  for (int n = 0; n < 4; ++n)
    if (data.ConsumeBool()) set.Include(n);
  storage.WriteSet("S", kShadesInfo, set);
  if (!(storage.ReadSet("S", kShadesInfo, TOrdinalSet{}) == set)) Fail("stored set changed");
  const std::string binary = data.ConsumeRandomLengthString(16);
  storage.WriteBinary("B", binary.data(), static_cast<std::int32_t>(binary.size()));
  std::string readBack(binary.size(), '\0');
  // The count is checked along with the bytes because readBack starts out as zeros: for a binary
  // of three zero bytes the contents would match even if nothing had been read. ReadBinary stands
  // left of || so that it fills readBack before the comparison.
  if (storage.ReadBinary("B", readBack.data(), static_cast<std::int32_t>(readBack.size())) !=
          static_cast<std::int32_t>(binary.size()) ||
      readBack != binary)
    Fail("stored binary changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  // Drawn before the case is chosen, though cases 3 and 5 do not use it. The order of the draws
  // decides what a saved input means, so moving one changes what an existing corpus exercises.
  const std::string text = data.ConsumeRandomLengthString(64);
  // With no data left the draw returns its minimum, so an empty input runs case 0 with an empty
  // text. The bound 6 is what reaches default.
  switch (data.ConsumeIntegralInRange(0, 6)) {
    case 0:
      for (const TTypeInfo* type : kSetTypes) SetText(*type, text);
      break;
    case 1: FloatText(text); break;
    case 2: DateTimeText(text); break;
    case 3: {
      FloatValue(AnyFloat(data));
      DateTimeValue(static_cast<TDateTime>(data.ConsumeFloatingPoint<double>()));
      // A double from the whole range seldom falls within the calendar, so this second, bounded
      // draw makes the round trip itself run often.
      DateTimeValue(data.ConsumeFloatingPointInRange<double>(-693593.0, 2958466.0));
      break;
    }
    case 4: Base64(text); break;
    case 5: FormatPattern(data); break;
    default: StoredTexts(data, text); break;
  }
  return 0;
}
