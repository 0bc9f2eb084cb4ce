// Contract of the streams a caller hands to a document: loading reads through the caller's Read,
// Seek, Position, Size and Contents, writing writes through its Write, and the stream events hand
// the caller's stream itself to their handlers. The library's memory and string streams show their
// bytes in place only when they are exactly the library's, or when the caller's class says so
// itself by overriding Contents.
#include "ContractSupport.h"
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvane::contract {
namespace {

// A stream of the caller's on one of three bases, each operation logged and acting as told: a
// plain stream that keeps its bytes to itself, the memory stream, the string stream.
using Plain = readertest::TOpaqueStream;

class Memory : public TMemoryStream {
public:
  explicit Memory(const std::string& text) {
    TMemoryStream::Write(text.data(), text.size());
    TMemoryStream::Seek(0);
  }
};

class String : public TStringStream {
public:
  using TStringStream::TStringStream;
};

struct Acts {
  Act read = Act::Delegate;
  Act write = Act::Delegate;
  Act seek = Act::Delegate;
  Act position = Act::Delegate;
  Act size = Act::Delegate;
  // Contents: Delegate inherits it (no override); Plant overrides it with a text of its own.
  Act contents = Act::Delegate;
};

const std::string kOwnContents = "<own>c</own>";

template <class Base>
class Logged : public Base {
public:
  Logged(const std::string& text, Acts acts) : Base(text), acts_(acts) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    if (acts_.read == Act::Raise) {
      Note("Read");
      throw Planted("Read");
    }
    const std::size_t n = Base::Read(buffer, count);
    Note("Read->" + std::to_string(n));
    // Plant: every x the caller's stream hands over is a y.
    if (acts_.read == Act::Plant)
      for (std::size_t i = 0; i < n; ++i)
        if (static_cast<char*>(buffer)[i] == 'x') static_cast<char*>(buffer)[i] = 'y';
    return n;
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    Note("Write(" + std::string(static_cast<const char*>(buffer), count) + ")");
    if (acts_.write == Act::Raise) throw Planted("Write");
    // Plant: takes one byte less than offered, as a full medium does.
    if (acts_.write == Act::Plant) return count == 0 ? 0 : Base::Write(buffer, count - 1);
    return Base::Write(buffer, count);
  }
  std::int64_t Seek(std::int64_t position) override {
    Note("Seek(" + std::to_string(position) + ")");
    if (acts_.seek == Act::Raise) throw Planted("Seek");
    return Base::Seek(position);
  }
  std::int64_t Position() const override {
    Note("Position");
    if (acts_.position == Act::Raise) throw Planted("Position");
    // Plant: the caller's stream says once that it stands 7 bytes further on than it does.
    const bool lie = acts_.position == Act::Plant && !lied_;
    lied_ = lied_ || lie;
    return Base::Position() + (lie ? 7 : 0);
  }
  std::int64_t Size() const override {
    Note("Size");
    if (acts_.size == Act::Raise) throw Planted("Size");
    return acts_.size == Act::Plant ? 424242 : Base::Size();
  }
  std::string_view Contents() const override {
    if (acts_.contents == Act::Delegate) return Base::Contents();  // as if inherited
    Note("Contents");
    if (acts_.contents == Act::Raise) throw Planted("Contents");
    return kOwnContents;
  }

private:
  Acts acts_;
  mutable bool lied_ = false;
};

// A stream whose class inherits Contents from the library's: the override above passes on to it,
// which is what inheriting does.
enum class Base { Stream, Memory, String };

const char* BaseName(Base base) {
  switch (base) {
    case Base::Stream: return "Stream";
    case Base::Memory: return "MemoryStream";
    case Base::String: return "StringStream";
  }
  return "";
}

std::unique_ptr<TStream> Make(Base base, const std::string& text, Acts acts) {
  switch (base) {
    case Base::Stream: return std::make_unique<Logged<Plain>>(text, acts);
    case Base::Memory: return std::make_unique<Logged<Memory>>(text, acts);
    case Base::String: return std::make_unique<Logged<String>>(text, acts);
  }
  return nullptr;
}

// The whole text as the loaded document shows it.
std::string Shown(const TSimpleXML& doc) {
  std::string out = std::string(doc.Root().FullName());
  const TSimpleXMLProps* props = doc.Root().PropsIfAny();
  for (int i = 0; props != nullptr && i < props->Count(); ++i)
    out += " " + props->Item(i)->Name() + "=" + props->Item(i)->Value();
  return out + " [" + std::string(doc.Root().Value()) + "]";
}

// --- Loading ----------------------------------------------------------------------------------

// The text every load reads: 14 bytes, its root's end the last of them.
const std::string kText = "<x a='x'>x</x>";

struct LoadRow {
  const char* operation;
  std::function<void(Acts&, Act)> set;  // makes the operation act as told
  bool progress;                        // the document reports its progress
  // Under Delegate: the calls of the operation during a load, in order.
  std::vector<std::string> calls;
  // Under Plant: what the document shows, or what the load raises; "" when the operation has no
  // result the load passes on (see the row).
  std::string planted;
};

const LoadRow kLoadRows[] = {
    // The prolog's reader and the root's reader each pull the text from where they stand; the
    // root's end is the last byte, so neither needs a second pull.
    {"Read", [](Acts& a, Act x) { a.read = x; }, false, {"Read->14", "Read->14"}, "y a=y [y]"},
    // Each reader leaves the stream right after what it read: the prolog in front of the root,
    // the root after its end tag.
    // A pull starts where the reader's bytes end (a handler may have moved the stream), a value is
    // decoded with the stream where the reader stands (the attribute's, after byte 8), and the
    // reader ends right after what it read.
    {"Seek", [](Acts& a, Act x) { a.seek = x; }, false, {"Seek(0)", "Seek(0)", "Seek(0)", "Seek(8)", "Seek(14)"}, ""},
    // Each reader starts where the stream stands.
    {"Position", [](Acts& a, Act x) { a.position = x; }, false, {"Position", "Position"}, "error"},
    // Progress reports the size: the document before and after the load, each reporting reader
    // (the prolog's and the root's) once for its windows.
    {"Size", [](Acts& a, Act x) { a.size = x; }, true, {"Size", "Size", "Size", "Size"}, "progress"},
};

using LoadParam = std::tuple<LoadRow, Base>;
class StreamLoadContract : public ::testing::TestWithParam<LoadParam> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(StreamLoadContract, LoadReadsThroughTheCallersStream) {
  const LoadRow& row = std::get<0>(GetParam());
  const Base base = std::get<1>(GetParam());
  std::vector<std::string> progress;
  auto load = [&](Act act) {
    Log().clear();
    progress.clear();
    Acts acts;
    row.set(acts, act);
    auto stream = Make(base, kText, acts);
    TSimpleXML doc;
    if (row.progress)
      doc.SetOnLoadProgress([&](TSimpleXML&, std::int32_t p, std::int32_t t) {
        progress.push_back(std::to_string(p) + "/" + std::to_string(t));
      });
    doc.ReadFromStream(*stream);
    return Shown(doc);
  };

  // 1 and 2: reached, in order, as often as the readers need.
  EXPECT_EQ(load(Act::Delegate), "x a=x [x]");
  EXPECT_EQ(Calls(row.operation), row.calls);

  // 3: what the operation gives is what the load goes by.
  const std::string operation = row.operation;
  if (operation == "Read") {
    EXPECT_EQ(load(Act::Plant), row.planted);
  } else if (operation == "Position") {
    // The stream says it stands 7 bytes on: the prolog's reader starts there, and the document
    // gets the text from there.
    Log().clear();
    Acts acts;
    acts.position = Act::Plant;
    auto stream = Make(base, "garbage<p>1</p>", acts);
    TSimpleXML doc;
    doc.ReadFromStream(*stream);
    EXPECT_EQ(Shown(doc), "p [1]");
  } else if (operation == "Size") {
    load(Act::Plant);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "0/424242");
    EXPECT_EQ(progress.back(), "14/424242");
  }
  // Raised by the operation: the load raises it.
  EXPECT_EQ(PlantedErrorOf([&] { load(Act::Raise); }), "planted by " + operation);
}

INSTANTIATE_TEST_SUITE_P(Table, StreamLoadContract,
                         ::testing::Combine(::testing::ValuesIn(kLoadRows),
                                            ::testing::Values(Base::Stream, Base::Memory, Base::String)),
                         [](const ::testing::TestParamInfo<LoadParam>& info) {
                           return std::string(std::get<0>(info.param).operation) + "_" +
                                  BaseName(std::get<1>(info.param));
                         });

// Contents overridden by the caller's class: its bytes are the promise, and they are read in place,
// never through Read.
class StreamContentsContract : public ::testing::TestWithParam<Base> {
protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(StreamContentsContract, OverriddenContentsIsWhatLoads) {
  Acts acts;
  acts.contents = Act::Plant;
  auto stream = Make(GetParam(), kText, acts);
  TSimpleXML doc;
  doc.ReadFromStream(*stream);
  EXPECT_EQ(Shown(doc), "own [c]");
  EXPECT_FALSE(Calls("Contents").empty());
  EXPECT_TRUE(Calls("Read").empty());
  EXPECT_EQ(Calls("Seek").back(), "Seek(" + std::to_string(kOwnContents.size()) + ")");

  Log().clear();
  acts.contents = Act::Raise;
  auto raising = Make(GetParam(), kText, acts);
  EXPECT_EQ(PlantedErrorOf([&] { doc.ReadFromStream(*raising); }), "planted by Contents");
}

INSTANTIATE_TEST_SUITE_P(Table, StreamContentsContract, ::testing::Values(Base::Stream, Base::Memory, Base::String),
                         [](const auto& info) { return std::string(BaseName(info.param)); });

// --- Writing ----------------------------------------------------------------------------------

class StreamWriteContract : public ::testing::TestWithParam<Base> {
protected:
  void SetUp() override { Log().clear(); }
  static void Fill(TSimpleXML& doc) {
    doc.Root().SetName("r");
    doc.Root().Children().Add("a", "1");
  }
};

TEST_P(StreamWriteContract, WriteGoesThroughTheCallersWrite) {
  TSimpleXML doc;
  Fill(doc);
  const std::string text = doc.WriteToString();
  // A small document goes out in one piece, whole.
  auto stream = Make(GetParam(), "", Acts{});
  doc.WriteToStream(*stream);
  EXPECT_EQ(Log(), std::vector<std::string>{"Write(" + text + ")"});

  // A stream that takes less than offered is never reported as written.
  Log().clear();
  Acts plant;
  plant.write = Act::Plant;
  auto full = Make(GetParam(), "", plant);
  try {
    doc.WriteToStream(*full);
    ADD_FAILURE() << "a short write reported as success";
  } catch (const EWriteError&) {
  }
  Log().clear();
  Acts raise;
  raise.write = Act::Raise;
  auto raising = Make(GetParam(), "", raise);
  EXPECT_EQ(PlantedErrorOf([&] { doc.WriteToStream(*raising); }), "planted by Write");
}

// OnEncodeStream: the handler gets the whole text in the library's stream and the caller's stream
// itself; what it writes there is all that reaches it.
TEST_P(StreamWriteContract, EncodeStreamHandsTheCallersStreamToTheHandler) {
  TSimpleXML doc;
  Fill(doc);
  const std::string text = doc.WriteToString();
  auto stream = Make(GetParam(), "", Acts{});
  TStream* callers = stream.get();
  int calls = 0;
  doc.SetOnEncodeStream([&](TSimpleXML& sender, TStream& in, TStream& out) {
    ++calls;
    EXPECT_EQ(&sender, &doc);
    EXPECT_EQ(&out, callers);
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(in.Size(), static_cast<std::int64_t>(text.size()));
    std::string all(text.size(), '\0');
    in.ReadBuffer(all.data(), all.size());
    out.WriteText("<!-- by the handler -->" + all);
  });
  doc.WriteToStream(*stream);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Calls("Write"), std::vector<std::string>{"Write(<!-- by the handler -->" + text + ")"});

  Log().clear();
  Acts raise;
  raise.write = Act::Raise;
  auto raising = Make(GetParam(), "", raise);
  callers = raising.get();
  EXPECT_EQ(PlantedErrorOf([&] { doc.WriteToStream(*raising); }), "planted by Write");
}

// OnDecodeStream: the handler gets the caller's stream itself and the library's stream; what it
// reads through the caller's Read and writes there is what loads.
TEST_P(StreamWriteContract, DecodeStreamHandsTheCallersStreamToTheHandler) {
  Acts acts;
  acts.read = Act::Plant;
  auto stream = Make(GetParam(), kText, acts);
  TStream* callers = stream.get();
  TSimpleXML doc;
  int calls = 0;
  doc.SetOnDecodeStream([&](TSimpleXML& sender, TStream& in, TStream& out) {
    ++calls;
    EXPECT_EQ(&sender, &doc);
    EXPECT_EQ(&in, callers);
    EXPECT_EQ(out.Size(), 0);
    out.CopyFrom(in);
  });
  doc.ReadFromStream(*stream);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Calls("Read"), std::vector<std::string>{"Read->14"});
  EXPECT_EQ(Shown(doc), "y a=y [y]");

  Log().clear();
  acts.read = Act::Raise;
  auto raising = Make(GetParam(), kText, acts);
  callers = raising.get();
  EXPECT_EQ(PlantedErrorOf([&] { doc.ReadFromStream(*raising); }), "planted by Read");
}

INSTANTIATE_TEST_SUITE_P(Table, StreamWriteContract, ::testing::Values(Base::Stream, Base::Memory, Base::String),
                         [](const auto& info) { return std::string(BaseName(info.param)); });

}  // namespace
}  // namespace korvane::contract
