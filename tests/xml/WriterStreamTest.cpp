// How the writer hands its text to a stream: in large pieces, and never reporting success for a
// stream that did not take everything.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include "WriterFileTest.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Records every write; takes at most `room` bytes in all, then fewer than offered.
class RecordingStream : public TStream {
public:
  explicit RecordingStream(std::size_t room = static_cast<std::size_t>(-1)) : room_(room) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    writes.push_back(count);
    // The difference cannot wrap below zero, because data grows by what was taken and so stays
    // within room_. With a room of 1000 and an offer of 4096 bytes, 1000 are taken and the next
    // offer gets 0.
    std::size_t taken = std::min(count, room_ - data.size());
    // The count was pushed already, so size() - 1 is the index of this very write. Later short
    // writes leave the index alone, which lets a test see whether anything followed the first one.
    if (taken < count && firstShort == kNone) firstShort = writes.size() - 1;
    data.append(static_cast<const char*>(buffer), taken);
    return taken;
  }
  std::int64_t Seek(std::int64_t position) override { return position; }
  std::int64_t Position() const override { return static_cast<std::int64_t>(data.size()); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(data.size()); }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> writes;
  std::string data;
  std::size_t firstShort = kNone;  // index of the first write that was not taken whole

private:
  std::size_t room_;
};

TEST(WriterStream, LargeDocumentGoesOutInFewLargePieces) {
  TSimpleXML doc;
  FillFilterList(doc, 20000);
  RecordingStream stream;
  doc.WriteToStream(stream);
  EXPECT_EQ(stream.data, doc.WriteToString());
  ASSERT_GT(stream.data.size(), 1000000u);
  constexpr std::size_t kPiece = 64 * 1024;
  // Writes averaging half a piece are allowed, plus two for rounding and a short last one:
  // 1,000,000 bytes over 32768 gives 30, so at most 32 writes.
  EXPECT_LE(stream.writes.size(), stream.data.size() / (kPiece / 2) + 2);
  // The last write carries the remainder and may be small. Comparing i + 1 with the size, instead
  // of i with size() - 1, keeps the unsigned bound from wrapping when nothing was written.
  for (std::size_t i = 0; i + 1 < stream.writes.size(); ++i) EXPECT_GE(stream.writes[i], kPiece / 2) << i;
}

TEST(WriterStream, ValueLargerThanAPieceArrivesWhole) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  std::string big(300000, 'x');
  // Every seventh character needs escaping, so the encoded text is longer than the 300000
  // characters set here and stretches over several pieces of 64 KiB.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = '<';
  doc.Root().SetValue(big);
  RecordingStream stream;
  doc.WriteToStream(stream);
  std::string expected = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r>" + EncodeXmlText(big) + "</r>\r\n";
  EXPECT_EQ(stream.data, expected);
}

struct ShortCase {
  const char* name;
  std::size_t room;  // bytes the stream takes before it runs out
};

class WriterShortStream : public ::testing::TestWithParam<ShortCase> {};

TEST_P(WriterShortStream, RaisesWriteError) {
  TSimpleXML doc;
  // The document has to be longer than the largest room in kShortCases, 180000 bytes, or that case
  // would meet no short write.
  FillFilterList(doc, 5000);
  RecordingStream stream(GetParam().room);
  EXPECT_THROW(doc.WriteToStream(stream), EWriteError);
  EXPECT_LE(stream.data.size(), GetParam().room);
  // The write that came up short was the last one: nothing was retried or written after it.
  ASSERT_NE(stream.firstShort, RecordingStream::kNone);
  EXPECT_EQ(stream.firstShort, stream.writes.size() - 1);
}

const ShortCase kShortCases[] = {
    {"Nothing", 0},
    {"OneByte", 1},
    {"WithinTheFirstPiece", 1000},
    {"AfterTheFirstPiece", 65536},
    {"NearTheEnd", 180000},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterShortStream, ::testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriterStream, ShortWriteFailsEveryEntryPoint) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  doc.Root().Props().Add("a", "1");
  doc.Root().Children().Add("b", "1");
  // With no room at all the first byte offered comes up short, so one stream can serve all four
  // calls: it is as full for the last as for the first.
  RecordingStream full(0);
  EXPECT_THROW(doc.Root().WriteToStream(full, "", nullptr), EWriteError);
  EXPECT_THROW(doc.Root().Children().WriteToStream(full, "", nullptr), EWriteError);
  EXPECT_THROW(doc.Root().Props().WriteToStream(full), EWriteError);
  EXPECT_THROW(doc.Prolog().WriteToStream(full, nullptr), EWriteError);
  EXPECT_TRUE(full.data.empty());
}

TEST(WriterStream, FileThatRefusesWritesRaises) {
  testing::TempFolder folder("writerstream");
  const std::string name = folder.File("f.xml");
  testing::WriteFileBytes(name, "old");
  TFileStream readOnly(name, TFileStream::Mode::OpenRead);
  TSimpleXML doc;
  doc.Root().SetName("r");
  EXPECT_THROW(doc.WriteToStream(readOnly), EWriteError);
  EXPECT_EQ(testing::ReadFileBytes(name), "old");
}

class ThrowingStream : public RecordingStream {
public:
  std::size_t Write(const void*, std::size_t) override { throw EStreamError("medium gone"); }
};

TEST(WriterStream, StreamErrorsPropagateUnchanged) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  ThrowingStream stream;
  try {
    doc.WriteToStream(stream);
    FAIL() << "no error";
  } catch (const EStreamError& error) {
    // The catch also takes descendants of EStreamError, so the class name is compared to show that
    // no more specific exception took its place.
    EXPECT_STREQ(error.ClassName(), "EStreamError");
    EXPECT_EQ(error.Message(), "medium gone");
  }
}

TEST(WriterStream, WritesAtTheStreamsCurrentPosition) {
  TSimpleXML doc;
  doc.Root().SetName("r");
  TStringStream stream("0123456789");
  stream.Seek(4);
  doc.WriteToStream(stream);
  // The four characters before the position stay, and the six after it are overwritten by the
  // longer document.
  EXPECT_EQ(stream.DataString(), "0123<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<r/>\r\n");
}

}  // namespace
}  // namespace korvane
