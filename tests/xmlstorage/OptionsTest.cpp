// The XML storage options: the white-space replacement and the switches that are views of the
// document's Options.

#include "storage/StorageErrors.h"
#include "xmlstorage/AppXMLStorage.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The switches are compared one by one and then as a whole set; the latter also shows that
// sxoAutoCreate starts off.
TEST(XmlStorageOptions, NewStorageHasTheDocumentDefaults) {
  TAppXMLFileStorage storage;
  TAppXMLStorageOptions& options = storage.StorageOptions();
  EXPECT_EQ(options.OwningStorage(), &storage);
  EXPECT_EQ(options.WhiteSpaceReplacement(), "");
  EXPECT_TRUE(options.AutoIndent());
  EXPECT_FALSE(options.AutoEncodeValue());
  EXPECT_FALSE(options.AutoEncodeEntity());
  EXPECT_TRUE(storage.XmlDocument().Options() == TSimpleXMLOptions{sxoAutoIndent});
  // The base options keep their own defaults.
  EXPECT_TRUE(options.DefaultIfValueNotExists());
  EXPECT_FALSE(options.DefaultIfReadConvertError());
}

struct ReplacementCase {
  const char* value;
  bool accepted;
};

// Refused are the blank, tab, line feed, vertical tab, form feed and carriage return, anywhere in
// the string. The byte A0 is accepted, as is the empty string, which stands for having no
// replacement.
TEST(XmlStorageOptions, WhiteSpaceReplacementRefusesWhiteSpace) {
  const ReplacementCase cases[] = {
      {"_", true}, {"--", true}, {"", true},    {" ", false},  {"\t", false}, {"a b", false},
      {"\n", false}, {"\v", false}, {"\f", false}, {"x\r", false}, {"\x01", true}, {"\xA0", true},
  };
  for (const ReplacementCase& c : cases) {
    SCOPED_TRACE(c.value);
    TAppXMLStorageOptions options;
    // A value known beforehand lets the refused rows show that the setter checks before it stores.
    options.SetWhiteSpaceReplacement("old");
    if (c.accepted) {
      options.SetWhiteSpaceReplacement(c.value);
      EXPECT_EQ(options.WhiteSpaceReplacement(), c.value);
    } else {
      try {
        options.SetWhiteSpaceReplacement(c.value);
        ADD_FAILURE() << "accepted";
      } catch (const EQuilException& e) {
        EXPECT_EQ(e.Message(), "The WhiteSpaceReplacement property cannot contain any white spaces.");
      }
      EXPECT_EQ(options.WhiteSpaceReplacement(), "old");
    }
  }
}

TEST(XmlStorageOptions, SameReplacementTwiceChangesNothing) {
  TAppXMLStorageOptions options;
  options.SetWhiteSpaceReplacement("_");
  options.SetWhiteSpaceReplacement("_");
  EXPECT_EQ(options.WhiteSpaceReplacement(), "_");
}

struct SwitchCase {
  const char* name;
  // The element of the document's option set that the switch reads and writes.
  TSimpleXMLOption member;
  bool (TAppXMLStorageOptions::*get)() const;
  void (TAppXMLStorageOptions::*set)(bool);
};

class XmlStorageSwitches : public ::testing::TestWithParam<SwitchCase> {};

// The switches keep no copy of their own, so a change made on either side must show on the other
// without any call in between.
TEST_P(XmlStorageSwitches, SwitchIsAViewOfTheDocumentOptions) {
  const SwitchCase& c = GetParam();
  TAppXMLFileStorage storage;
  TAppXMLStorageOptions& options = storage.StorageOptions();
  TSimpleXML& document = storage.XmlDocument();
  // Starts with the other three options on, so a setter that replaced the whole set would be
  // caught. For AutoIndent that means sxoAutoCreate and both encoding options, which must outlast
  // switching it on and off.
  const TSimpleXMLOptions others = TSimpleXMLOptions{sxoAutoCreate, sxoAutoIndent, sxoAutoEncodeValue,
                                                     sxoAutoEncodeEntity} - TSimpleXMLOptions{c.member};

  // Through the options object: only the one member moves.
  document.SetOptions(others);
  (options.*c.set)(true);
  EXPECT_TRUE(document.Options() == others + TSimpleXMLOptions{c.member});
  (options.*c.set)(false);
  EXPECT_TRUE(document.Options() == others);

  // Through the document: seen at once.
  document.SetOptions(TSimpleXMLOptions{c.member});
  EXPECT_TRUE((options.*c.get)());
  document.SetOptions(TSimpleXMLOptions{});
  EXPECT_FALSE((options.*c.get)());
}

// Without a storage there is no document to hold the option: setting it has no effect and raises
// nothing. The white-space replacement differs, as it is kept in the options object and works
// without a storage.
TEST_P(XmlStorageSwitches, SwitchWithoutStorageReadsFalse) {
  const SwitchCase& c = GetParam();
  TAppXMLStorageOptions options;
  (options.*c.set)(true);
  EXPECT_FALSE((options.*c.get)());
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    All, XmlStorageSwitches,
    ::testing::Values(
        SwitchCase{"AutoEncodeValue", sxoAutoEncodeValue, &TAppXMLStorageOptions::AutoEncodeValue,
                   &TAppXMLStorageOptions::SetAutoEncodeValue},
        SwitchCase{"AutoEncodeEntity", sxoAutoEncodeEntity, &TAppXMLStorageOptions::AutoEncodeEntity,
                   &TAppXMLStorageOptions::SetAutoEncodeEntity},
        SwitchCase{"AutoIndent", sxoAutoIndent, &TAppXMLStorageOptions::AutoIndent, &TAppXMLStorageOptions::SetAutoIndent}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Each source setting is moved away from its default first; otherwise the target would match
// without anything being copied.
TEST(XmlStorageOptions, AssigningCopiesTheXmlSettingsToo) {
  TAppXMLFileStorage source;
  TAppXMLFileStorage target;
  source.StorageOptions().SetWhiteSpaceReplacement("_");
  source.StorageOptions().SetAutoEncodeValue(true);
  source.StorageOptions().SetAutoIndent(false);
  source.StorageOptions().SetDefaultIfReadConvertError(true);
  target.SetStorageOptions(&source.StorageOptions());
  EXPECT_EQ(target.StorageOptions().WhiteSpaceReplacement(), "_");
  EXPECT_TRUE(target.StorageOptions().AutoEncodeValue());
  EXPECT_FALSE(target.StorageOptions().AutoIndent());
  EXPECT_TRUE(target.StorageOptions().DefaultIfReadConvertError());
  // The target keeps its own options object, bound to its own document.
  EXPECT_EQ(target.StorageOptions().OwningStorage(), &target);
  // The copied switches reached the target's document: AutoEncodeValue was added and the
  // AutoIndent it started with was taken out.
  EXPECT_TRUE(target.XmlDocument().Options() == TSimpleXMLOptions{sxoAutoEncodeValue});
}

}  // namespace
}  // namespace korvane
