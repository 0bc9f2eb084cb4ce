// Contract of TSimpleXML's own virtual operations, EncodeValue and DecodeValue: a class derived
// from the document meets its overrides on every road that loads or writes it, in document or
// output order, once per value, although a plain document skips the hooks where they can change
// nothing.
#include "ContractSupport.h"

#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "support/TempFolder.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace korvane::contract {
namespace {

class LoggedDocument : public TSimpleXML {
public:
  Act encode = Act::Delegate;
  Act decode = Act::Delegate;

  void EncodeValue(std::string& Value) override {
    Note("Encode(" + Value + ")");
    if (encode == Act::Raise) throw Planted("EncodeValue");
    if (encode == Act::Plant)
      Value = "{" + Value + "}";
    else
      TSimpleXML::EncodeValue(Value);
  }
  void DecodeValue(std::string& Value) override {
    Note("Decode(" + Value + ")");
    if (decode == Act::Raise) throw Planted("DecodeValue");
    if (decode == Act::Plant)
      Value = "[" + Value + "]";
    else
      TSimpleXML::DecodeValue(Value);
  }
};

// --- DecodeValue: loading ---------------------------------------------------------------------

// Names, prefixes, comments, CDATA sections and the prolog's pseudo-attributes are never decoded;
// attribute values and texts are, in document order, texts without a reference included.
const std::string kInput =
    "<?xml version=\"1.0\"?><?xml-stylesheet href=\"s\"?><!--pc-->"
    "<r a=\"1\" p:b=\"&lt;2\"><c>x</c>t&amp;u<!--m--><![CDATA[d]]><q:e f=\"3\"/>plain</r>";
const std::vector<std::string> kDecodes = {"Decode(1)", "Decode(&lt;2)", "Decode(x)", "Decode(t&amp;u)", "Decode(3)",
                                           "Decode(plain)"};

struct LoadRoad {
  const char* name;
  std::function<void(TSimpleXML&)> load;
};

void LoadFromFile(TSimpleXML& doc) {
  testing::TempFolder folder{"contract"};
  const std::string file = folder.File("in.xml");
  std::ofstream(file, std::ios::binary) << kInput;
  doc.ReadFromFile(file);
}

const LoadRoad kLoadRoads[] = {
    {"StreamInMemory",
     [](TSimpleXML& doc) {
       TStringStream stream(kInput);
       doc.ReadFromStream(stream);
     }},
    {"StreamHidingItsBytes",
     [](TSimpleXML& doc) {
       readertest::TOpaqueStream stream(kInput);
       doc.ReadFromStream(stream);
     }},
    {"String", [](TSimpleXML& doc) { doc.ReadFromString(kInput); }},
    {"File", LoadFromFile},
    {"FileName", [](TSimpleXML& doc) {
       testing::TempFolder folder{"contract"};
       const std::string file = folder.File("in.xml");
       std::ofstream(file, std::ios::binary) << kInput;
       doc.SetFileName(file);
     }},
};

class DocumentDecodeContract : public ::testing::TestWithParam<LoadRoad> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(DocumentDecodeContract, LoadDecodesEveryValueAndTextInOrder) {
  // With the base class's decoding: reached once per value, in order.
  {
    LoggedDocument doc;
    GetParam().load(doc);
    EXPECT_EQ(Log(), kDecodes);
    EXPECT_EQ(readertest::Dump(doc),
              "?xml(1.0,,no); ?sheet(href=s); #comment\"pc\" | "
              "r(a=1, p:b=<2)[c=\"x\"; #text\"t&u\"; #comment\"m\"; #cdata\"d\"; q:e(f=3); #text\"plain\"]");
  }
  // What the override leaves is what the document holds.
  {
    Log().clear();
    LoggedDocument doc;
    doc.decode = Act::Plant;
    GetParam().load(doc);
    EXPECT_EQ(Log(), kDecodes);
    EXPECT_EQ(readertest::Dump(doc),
              "?xml(1.0,,no); ?sheet(href=s); #comment\"pc\" | "
              "r(a=[1], p:b=[&lt;2])[c=\"[x]\"; #text\"[t&amp;u]\"; #comment\"m\"; #cdata\"d\"; q:e(f=[3]); "
              "#text\"[plain]\"]");
  }
  // What it raises is what the load raises, at the first value.
  {
    Log().clear();
    LoggedDocument doc;
    doc.decode = Act::Raise;
    EXPECT_EQ(PlantedErrorOf([&] { GetParam().load(doc); }), "planted by DecodeValue");
    EXPECT_EQ(Log(), std::vector<std::string>{"Decode(1)"});
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, DocumentDecodeContract, ::testing::ValuesIn(kLoadRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// --- EncodeValue: writing ---------------------------------------------------------------------

// Element names (with their prefixes), values, texts and attribute values are encoded in output
// order, each once (an end tag repeats its start tag's encoded name); comments, CDATA sections,
// attribute names and the prolog's pseudo-attributes are not.
void Build(TSimpleXML& doc) {
  doc.Prolog().Add(std::make_unique<TSimpleXMLElemSheet>(nullptr)).Props().Add("href", "s");
  TSimpleXMLElemClassic& r = doc.Root();
  r.SetName("r");
  r.Props().Add("a", "1");
  r.Props().Add("b", "2").SetPrefix("p");
  r.Children().Add("c", "x");
  r.Children().Append(std::make_unique<TSimpleXMLElemText>(&r)).SetValue("t");
  r.Children().Append(std::make_unique<TSimpleXMLElemComment>(&r)).SetValue("m");
  r.Children().Append(std::make_unique<TSimpleXMLElemCData>(&r)).SetValue("d");
  r.Children().Add("e").Props().Add("f", "3");
  TSimpleXMLElemClassic& g = r.Children().Add("g");
  g.SetPrefix("q");
  g.Children().Add("h", "y");
}

const std::vector<std::string> kEncodes = {"Encode(r)", "Encode(1)", "Encode(2)", "Encode(c)", "Encode(x)", "Encode(t)",
                                           "Encode(e)", "Encode(3)", "Encode(q:g)", "Encode(h)", "Encode(y)"};

const std::string kPlantedText =
    "<?xml-stylesheet href=\"s\"?>\r\n"
    "<{r} a=\"{1}\" p:b=\"{2}\">\r\n"
    "  <{c}>{x}</{c}>\r\n"
    "  {t}\r\n"
    "  <!--m-->\r\n"
    "  <![CDATA[d]]>\r\n"
    "  <{e} f=\"{3}\"/>\r\n"
    "  <{q:g}>\r\n"
    "    <{h}>{y}</{h}>\r\n"
    "  </{q:g}>\r\n"
    "</{r}>\r\n";

struct WriteRoad {
  const char* name;
  std::function<std::string(TSimpleXML&)> write;  // the text written
};

const WriteRoad kWriteRoads[] = {
    {"Stream",
     [](TSimpleXML& doc) {
       TStringStream stream;
       doc.WriteToStream(stream);
       return stream.DataString();
     }},
    {"String", [](TSimpleXML& doc) { return doc.WriteToString(); }},
    {"File",
     [](TSimpleXML& doc) {
       testing::TempFolder folder{"contract"};
       const std::string file = folder.File("out.xml");
       doc.WriteToFile(file);
       return testing::ReadFileBytes(file);
     }},
    {"StreamWithProgress",
     [](TSimpleXML& doc) {
       doc.SetOnSaveProgress([](TSimpleXML&, std::int32_t, std::int32_t) {});
       TStringStream stream;
       doc.WriteToStream(stream);
       return stream.DataString();
     }},
};

class DocumentEncodeContract : public ::testing::TestWithParam<WriteRoad> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(DocumentEncodeContract, WriteEncodesEveryNameAndValueInOutputOrder) {
  {
    LoggedDocument doc;
    Build(doc);
    doc.encode = Act::Plant;
    EXPECT_EQ(GetParam().write(doc), kPlantedText);
    EXPECT_EQ(Log(), kEncodes);
  }
  // Under every option, and none: the class is asked all the same.
  for (TSimpleXMLOptions options : {TSimpleXMLOptions{}, TSimpleXMLOptions{sxoAutoEncodeEntity}}) {
    Log().clear();
    LoggedDocument doc;
    doc.SetOptions(options);
    Build(doc);
    GetParam().write(doc);
    EXPECT_EQ(Log(), kEncodes);
  }
  {
    Log().clear();
    LoggedDocument doc;
    Build(doc);
    doc.encode = Act::Raise;
    EXPECT_EQ(PlantedErrorOf([&] { GetParam().write(doc); }), "planted by EncodeValue");
    EXPECT_EQ(Log(), std::vector<std::string>{"Encode(r)"});
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, DocumentEncodeContract, ::testing::ValuesIn(kWriteRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::contract
