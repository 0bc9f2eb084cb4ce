// The options objects as a descendant options class meets them: the ten property writers, the
// writers that chain to BooleanAsString, TextInList behind the true and false texts, and the
// copy of another options object. The options are those of a recording storage, whose options
// class (handed to its constructor) is the recording one.

#include "storage/ContractStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::testing::contract {
namespace {

using W = StorageWorld;

// A writer, the value a row gives it (different from the value at construction), and the
// property's value as text.
struct Writer {
  std::string name;
  std::string arg;
  std::function<void(TCustomAppStorageOptions&)> set;
  std::function<std::string(const TCustomAppStorageOptions&)> get;
};

const std::vector<Writer>& Writers() {
  using O = TCustomAppStorageOptions;
  static const std::vector<Writer> writers = {
      {"SetBooleanAsString", "false", [](O& o) { o.SetBooleanAsString(false); },
       [](const O& o) { return Text(o.BooleanAsString()); }},
      {"SetBooleanStringTrueValues", "JA, J", [](O& o) { o.SetBooleanStringTrueValues("JA, J"); },
       [](const O& o) { return o.BooleanStringTrueValues(); }},
      {"SetBooleanStringFalseValues", "NEIN", [](O& o) { o.SetBooleanStringFalseValues("NEIN"); },
       [](const O& o) { return o.BooleanStringFalseValues(); }},
      {"SetEnumerationAsString", "false", [](O& o) { o.SetEnumerationAsString(false); },
       [](const O& o) { return Text(o.EnumerationAsString()); }},
      {"SetTypedIntegerAsString", "false", [](O& o) { o.SetTypedIntegerAsString(false); },
       [](const O& o) { return Text(o.TypedIntegerAsString()); }},
      {"SetSetAsString", "true", [](O& o) { o.SetSetAsString(true); }, [](const O& o) { return Text(o.SetAsString()); }},
      {"SetDateTimeAsString", "false", [](O& o) { o.SetDateTimeAsString(false); },
       [](const O& o) { return Text(o.DateTimeAsString()); }},
      {"SetFloatAsString", "true", [](O& o) { o.SetFloatAsString(true); },
       [](const O& o) { return Text(o.FloatAsString()); }},
      {"SetDefaultIfReadConvertError", "true", [](O& o) { o.SetDefaultIfReadConvertError(true); },
       [](const O& o) { return Text(o.DefaultIfReadConvertError()); }},
      {"SetDefaultIfValueNotExists", "false", [](O& o) { o.SetDefaultIfValueNotExists(false); },
       [](const O& o) { return Text(o.DefaultIfValueNotExists()); }},
  };
  return writers;
}

// What the planted writer leaves: the opposite of the value given, or the planted list.
std::string PlantedValue(const Writer& writer) {
  if (writer.arg == "true") return "false";
  if (writer.arg == "false") return "true";
  return "PLANTED, P";
}

// The calls a writer sees when another options object whose every setting differs from the
// construction values is copied over fresh options. Emptying neither list, the two list writers
// chain to BooleanAsString with its value at that moment; then BooleanAsString takes the source's
// value. The planted writer stores the opposite of each value it is given.
std::vector<std::string> CopyCalls(const Writer& writer) {
  if (writer.name == "SetBooleanAsString")
    return {"SetBooleanAsString(true)", "SetBooleanAsString(false)", "SetBooleanAsString(false)"};
  return {writer.name + "(" + writer.arg + ")"};
}

void SetEveryOption(TCustomAppStorageOptions& options) {
  for (const Writer& writer : Writers()) writer.set(options);
}

std::vector<Row> WriterRows() {
  std::vector<Row> rows;
  for (const Writer& writer : Writers()) {
    rows.push_back({writer.name, "setting the property through the base class",
                    [writer](W& w) { w.s.Options().inverting_.insert(writer.name); },
                    [writer](W& w) {
                      TCustomAppStorageOptions& options = w.s.StorageOptions();
                      writer.set(options);
                      return writer.get(options);
                    },
                    {writer.name + "(" + writer.arg + ")"}, PlantedValue(writer), {}});
    rows.push_back({writer.name, "Assign", [writer](W& w) { w.s.Options().inverting_.insert(writer.name); },
                    [writer](W& w) {
                      TAppStorageOptions source;
                      SetEveryOption(source);
                      TPersistent& options = w.s.StorageOptions();
                      options.Assign(source);
                      return writer.get(w.s.StorageOptions());
                    },
                    [&] {
                      std::vector<std::string> calls{"Assign(TAppStorageOptions)"};
                      for (const std::string& call : CopyCalls(writer)) calls.push_back(call);
                      return calls;
                    }(),
                    PlantedValue(writer), {}});
    rows.push_back({writer.name, "SetStorageOptions",
                    [writer](W& w) { w.s.Options().inverting_.insert(writer.name); },
                    [writer](W& w) {
                      TAppStorageOptions source;
                      SetEveryOption(source);
                      w.s.SetStorageOptions(&source);
                      return writer.get(w.s.StorageOptions());
                    },
                    [&] {
                      std::vector<std::string> calls{"Assign(TAppStorageOptions)"};
                      for (const std::string& call : CopyCalls(writer)) calls.push_back(call);
                      return calls;
                    }(),
                    PlantedValue(writer), {}});
  }
  return rows;
}

TEST(OptionsContract, TheWritersAndTheCopy) {
  for (const Row& row : WriterRows()) CheckRow(row);
}

// A copy made through the writers equals its source, whatever the order of the settings in it.
TEST(OptionsContract, ACopyEqualsItsSource) {
  TAppStorageOptions source;
  SetEveryOption(source);
  source.SetBooleanStringTrueValues("");
  TAppStorageOptions copy;
  copy.Assign(source);
  for (const Writer& writer : Writers()) EXPECT_EQ(writer.get(copy), writer.get(source)) << writer.name;
  TAppStorageOptions back;
  back.SetBooleanAsString(false);
  back.Assign(TAppStorageOptions());
  EXPECT_TRUE(back.BooleanAsString());
}

std::string RunSet(W& w, const std::function<void(TCustomAppStorageOptions&)>& set) {
  set(w.s.StorageOptions());
  return Text(w.s.StorageOptions().BooleanAsString());
}

const Row kOptionRows[] = {
    // ---- the list writers set BooleanAsString through its writer
    {"SetBooleanAsString", "SetBooleanStringTrueValues, emptied", [](W& w) { w.s.Options().Plants().Throw("SetBooleanAsString"); },
     [](W& w) { return RunSet(w, [](TCustomAppStorageOptions& o) { o.SetBooleanStringTrueValues(""); }); },
     {"SetBooleanStringTrueValues()", "SetBooleanAsString(false)"}, "!EPlanted: planted SetBooleanAsString", {}},
    {"SetBooleanAsString", "SetBooleanStringTrueValues, filled", [](W& w) { w.s.Options().Plants().Throw("SetBooleanAsString"); },
     [](W& w) { return RunSet(w, [](TCustomAppStorageOptions& o) { o.SetBooleanStringTrueValues("JA"); }); },
     {"SetBooleanStringTrueValues(JA)", "SetBooleanAsString(true)"}, "!EPlanted: planted SetBooleanAsString", {}},
    {"SetBooleanAsString", "SetBooleanStringFalseValues, emptied", [](W& w) { w.s.Options().Plants().Throw("SetBooleanAsString"); },
     [](W& w) { return RunSet(w, [](TCustomAppStorageOptions& o) { o.SetBooleanStringFalseValues(" "); }); },
     {"SetBooleanStringFalseValues( )", "SetBooleanAsString(false)"}, "!EPlanted: planted SetBooleanAsString", {}},
    {"SetBooleanAsString", "SetBooleanStringFalseValues, filled, BooleanAsString off", [](W& w) {
       w.s.Options().SetBooleanAsString(false);
       w.s.Options().inverting_.insert("SetBooleanAsString");
     },
     [](W& w) { return RunSet(w, [](TCustomAppStorageOptions& o) { o.SetBooleanStringFalseValues("NEIN"); }); },
     {"SetBooleanStringFalseValues(NEIN)", "SetBooleanAsString(false)"}, "true", {}},

    // ---- the copy
    {"Assign", "SetStorageOptions", [](W& w) { w.s.Options().Plants().Throw("Assign"); },
     [](W& w) {
       TAppStorageOptions source;
       w.s.SetStorageOptions(&source);
       return std::string("copied");
     },
     {"Assign(TAppStorageOptions)"}, "!EPlanted: planted Assign", {}},
    {"Assign", "SetStorageOptions with the storage's own options or none", [](W& w) { w.s.Options().Plants().Throw("Assign"); },
     [](W& w) {
       w.s.SetStorageOptions(&w.s.StorageOptions());
       w.s.SetStorageOptions(nullptr);
       return std::string("kept");
     },
     {}, "kept", {"SetBooleanAsString"}},

    // ---- TextInList behind the true and false texts
    {"TextInList", "IsTrueText", [](W& w) { w.s.Options().Plants().Return("TextInList", true); },
     [](W& w) { return Text(w.s.StorageOptions().IsTrueText("ja")); }, {"TextInList(ja,TRUE, YES, Y)"}, "true", {}},
    {"TextInList", "IsFalseText", [](W& w) { w.s.Options().Plants().Return("TextInList", true); },
     [](W& w) { return Text(w.s.StorageOptions().IsFalseText("nein")); }, {"TextInList(nein,FALSE, NO, N)"}, "true",
     {}},
    {"TextInList", "ReadBoolean, text form", [](W& w) {
       w.Put("A", "ja");
       w.s.Options().Plants().Return("TextInList", true);
     },
     [](W& w) { return Text(w.s.ReadBoolean("A", false)); }, {"TextInList(ja,TRUE, YES, Y)"}, "true", {}},
    {"TextInList", "ReadBoolean, text form, a text in neither list", [](W& w) {
       w.Put("A", "NO");
       w.Options().SetDefaultIfReadConvertError(true);
       w.s.Options().Plants().Return("TextInList", false);
     },
     [](W& w) { return Text(w.s.ReadBoolean("A", true)); },
     {"TextInList(NO,TRUE, YES, Y)", "TextInList(NO,FALSE, NO, N)", "FetchBoolean(\\A,true)", "FetchBoolean(\\A,true)"},
     "true", {}},
    {"TextInList", "ReadEnumeration of the boolean type", [](W& w) {
       w.Put("A", "nein");
       w.s.Options().Plants().Return("TextInList", true);
     },
     [](W& w) { return ReadEnum(w.s, "A", kBooleanTypeInfo, 0); }, {"TextInList(nein,TRUE, YES, Y)"}, "1", {}},
};

TEST(OptionsContract, ChainedWritersCopyAndTextInList) {
  for (const Row& row : kOptionRows) CheckRow(row);
}

}  // namespace
}  // namespace korvane::testing::contract
