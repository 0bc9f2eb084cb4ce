/*
 * Checks a backend solely through the public interface of TCustomAppStorage, so it makes no
 * assumption about how values are kept. The factory in the test parameter supplies new storages
 * for each test. Simple tests use one; routing tests build a main storage with sub-storages
 * through NewTree, write through the main one and look for the value in both. The header holds
 * full test definitions, which is why a second inclusion in the same program would define them
 * twice.
 */
#pragma once
// Behaviour every storage backend shows through the storage component: paths, routing to
// sub-storages, defaults for missing values, the read-only guard and the value-text hooks.
// A backend's test program includes this header once and instantiates the suite with a factory:
//   INSTANTIATE_TEST_SUITE_P(Memory, StorageBehaviour, ::testing::Values(StorageBackend{...}),
//                            StorageBackendName);

#include "platform/Base64.h"
#include "storage/AppStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvane::testing {

// One backend under test. The factory runs several times within a test, once for each storage in a
// tree, so the storages it returns must not share their contents.
struct StorageBackend {
  std::string name;
  // A new, empty storage that keeps nothing on disk beyond the test.
  std::function<std::unique_ptr<TCustomAppStorage>()> create;
};

// Makes the backend's name the suffix of the test names, where gtest would otherwise use an index.
// gtest accepts only letters, digits and underscores here, and names within an instantiation must
// differ.
inline std::string StorageBackendName(const ::testing::TestParamInfo<StorageBackend>& info) {
  return info.param.name;
}

class StorageBehaviour : public ::testing::TestWithParam<StorageBackend> {
protected:
  std::unique_ptr<TCustomAppStorage> NewStorage() { return GetParam().create(); }

  // A main storage with sub-storages under the given root paths, each kept by a storage of its own.
  struct Tree {
    // Declared before main on purpose: members are destroyed in reverse order, so main goes first,
    // while the sub-storages it points to still exist.
    std::vector<std::unique_ptr<TCustomAppStorage>> subs;
    std::unique_ptr<TCustomAppStorage> main;
  };
  // The order of rootPaths is the order of registration, and subs[i] belongs to rootPaths[i]; the
  // routing cases rely on that index.
  Tree NewTree(const std::vector<std::string>& rootPaths) {
    Tree tree;
    tree.main = NewStorage();
    for (const std::string& root : rootPaths) {
      tree.subs.push_back(NewStorage());
      TAppSubStorage& item = tree.main->SubStorages().Add();
      item.SetRootPath(root);
      // The item gets a plain pointer, while the tree keeps ownership. The pointer survives growth
      // of the vector and the move of the tree, because the storages themselves stay where they
      // are on the heap.
      item.SetAppStorage(tree.subs.back().get());
    }
    return tree;
  }
};

TEST_P(StorageBehaviour, ValuesReadBackWhatWasWritten) {
  auto storage = NewStorage();
  storage->WriteString("0\\Name", "first");
  storage->WriteInteger("Count", 42);
  storage->WriteInteger("Neg\\Value", -7);
  storage->WriteString("Empty", "");
  EXPECT_EQ(storage->ReadString("0\\Name", "none"), "first");
  EXPECT_EQ(storage->ReadInteger("Count", 0), 42);
  EXPECT_EQ(storage->ReadInteger("Neg\\Value", 0), -7);
  // The default differs from the empty text, so this tells a stored empty string from a missing
  // value.
  EXPECT_EQ(storage->ReadString("Empty", "none"), "");
  storage->WriteString("0\\Name", "second");
  EXPECT_EQ(storage->ReadString("0\\Name", "none"), "second");
}

TEST_P(StorageBehaviour, EquivalentPathsReachTheSameValue) {
  auto storage = NewStorage();
  storage->WriteString("0\\Name", "x");
  // Each spelling normalises to "0\Name". In the last one, three dots go up two levels, from "B\C"
  // back to the top.
  for (const char* path : {"0\\Name", "\\0\\Name", "\\\\0\\\\Name\\", "A\\..\\0\\Name", "0\\.\\Name", "B\\C\\...\\0\\Name"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(storage->ReadString(path, "missing"), "x");
    EXPECT_TRUE(storage->HasValue(path));
  }
}

TEST_P(StorageBehaviour, MissingValuesReadAsTheDefault) {
  auto storage = NewStorage();
  storage->WriteString("A\\B", "x");
  EXPECT_EQ(storage->ReadString("A\\C", "dflt"), "dflt");
  EXPECT_EQ(storage->ReadInteger("A\\C", 17), 17);
  // Here the folder exists and only the value is missing; in the next line even the folders are
  // missing.
  EXPECT_FALSE(storage->HasValue("A\\C"));
  EXPECT_FALSE(storage->HasValue("Nowhere\\At\\All"));
}

TEST_P(StorageBehaviour, MissingValueWithoutDefaultRuleRaises) {
  auto storage = NewStorage();
  storage->StorageOptions().SetDefaultIfValueNotExists(false);
  EXPECT_THROW(storage->ReadString("Missing", "d"), EQuilException);
  EXPECT_THROW(storage->ReadInteger("Missing", 1), EQuilException);
}

TEST_P(StorageBehaviour, ListIsAFolderWithACount) {
  auto storage = NewStorage();
  storage->WriteInteger("L\\Count", 2);
  storage->WriteString("L\\0\\Name", "a");
  // A folder with an item name but no Count must not pass for a list.
  storage->WriteString("NoList\\Item0", "b");
  EXPECT_TRUE(storage->HasList("L"));
  EXPECT_TRUE(storage->HasList("L\\"));
  EXPECT_TRUE(storage->HasList("\\L"));
  EXPECT_FALSE(storage->HasList("NoList"));
  EXPECT_FALSE(storage->HasList("Absent"));
}

// Writes to a read-only storage are dropped without an error, so callers need not test for it
// first. "Kept" is written before the guard goes on, to show that old values stay readable, and
// the last write shows that the guard can be lifted again.
TEST_P(StorageBehaviour, ReadOnlyStorageIgnoresWrites) {
  auto storage = NewStorage();
  storage->WriteString("Kept", "old");
  storage->SetReadOnly(true);
  EXPECT_NO_THROW(storage->WriteString("Kept", "new"));
  EXPECT_NO_THROW(storage->WriteInteger("Other", 5));
  EXPECT_EQ(storage->ReadString("Kept", ""), "old");
  EXPECT_FALSE(storage->HasValue("Other"));
  storage->SetReadOnly(false);
  storage->WriteString("Kept", "new");
  EXPECT_EQ(storage->ReadString("Kept", ""), "new");
}

// The expected route of one path: which storage takes it, and the absolute path it has there.
struct RoutingCase {
  std::vector<std::string> rootPaths;
  const char* path;
  int target;  // index into the sub-storages, -1 for the main storage
  const char* targetPath;
};

// Paths are normalised before the root paths are compared, so "A\B\..\..\C" is just "C" and stays
// on main. Whole segments must match, without regard to case: "FiltersX" is not below "Filters".
// Something must also remain below the root, so "Filters" alone stays on main, and "A\B" skips the
// root "A\B" and goes to "A" as "\B". The remainder keeps the caller's spelling.
TEST_P(StorageBehaviour, PathsBelowARootPathGoToItsStorage) {
  const RoutingCase cases[] = {
      {{"Filters"}, "Filters\\0\\Name", 0, "\\0\\Name"},
      {{"Filters"}, "FILTERS\\0\\Name", 0, "\\0\\Name"},
      {{"Filters"}, "\\Filters\\0\\..\\1\\Name", 0, "\\1\\Name"},
      {{"Filters"}, "FiltersX\\0", -1, "\\FiltersX\\0"},
      {{"Filters"}, "Filters", -1, "\\Filters"},
      {{"A\\B", "A"}, "A\\B\\C", 0, "\\C"},
      {{"A\\B", "A"}, "a\\b\\c", 0, "\\c"},
      {{"A\\B", "A"}, "A\\X\\C", 1, "\\X\\C"},
      {{"A\\B", "A"}, "A\\B", 1, "\\B"},
      {{"A", "B"}, "B\\V", 1, "\\V"},
      {{"A"}, "A\\B\\..\\..\\C", -1, "\\C"},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.path);
    // A new tree for each case, so that a value routed by an earlier row cannot satisfy a later
    // one.
    Tree tree = NewTree(c.rootPaths);
    TCustomAppStorage* target = nullptr;
    std::string targetPath;
    tree.main->ResolvePath(c.path, target, targetPath);
    // The cast is evaluated only for indexes from zero up; -1 selects the main storage.
    EXPECT_EQ(target, c.target < 0 ? tree.main.get() : tree.subs[static_cast<std::size_t>(c.target)].get());
    EXPECT_EQ(targetPath, c.targetPath);

    // The value lands in the target's own tree and reads back through both.
    tree.main->WriteString(c.path, "routed");
    EXPECT_EQ(target->ReadString(c.targetPath, ""), "routed");
    EXPECT_EQ(tree.main->ReadString(c.path, ""), "routed");
    EXPECT_TRUE(tree.main->HasValue(c.path));
  }
}

// The sub-storage at "A" has a sub-storage of its own at "B". A write through main is routed to
// the first and kept there as "\B\C"; it is not passed on to the inner one. ReadStringAt serves to
// look at that storage's own values.
TEST_P(StorageBehaviour, RoutingHappensOnce) {
  Tree tree = NewTree({"A"});
  auto inner = NewStorage();
  TAppSubStorage& item = tree.subs[0]->SubStorages().Add();
  item.SetRootPath("B");
  item.SetAppStorage(inner.get());
  tree.main->WriteString("A\\B\\C", "x");
  EXPECT_EQ(tree.subs[0]->ReadStringAt("\\B\\C", ""), "x");
  EXPECT_FALSE(inner->HasValue("C"));
}

// The blank segment survives normalising, so these paths do lie below the root, unlike "Filters"
// alone, which stays on main. What remains for the sub-storage is blank and names no value, so
// reads and writes both raise.
TEST_P(StorageBehaviour, PathNamingTheSubStorageRootIsInvalid) {
  Tree tree = NewTree({"Filters"});
  for (const char* path : {"Filters\\  ", "Filters\\\t", "\\filters\\ \\\\"}) {
    SCOPED_TRACE(path);
    try {
      tree.main->WriteString(path, "x");
      ADD_FAILURE() << "no exception";
    } catch (const EQuilAppStorageError& e) {
      EXPECT_EQ(e.Message(), "Invalid path");
    }
    EXPECT_THROW(tree.main->ReadString(path, ""), EQuilAppStorageError);
  }
}

// The guard of the storage that receives the value decides, not that of the one called: main stays
// writable while the routed write is dropped.
TEST_P(StorageBehaviour, ReadOnlySubStorageIgnoresRoutedWrites) {
  Tree tree = NewTree({"Sub"});
  tree.subs[0]->SetReadOnly(true);
  tree.main->WriteString("Sub\\V", "x");
  tree.main->WriteString("Main\\V", "y");
  EXPECT_FALSE(tree.subs[0]->HasValue("V"));
  EXPECT_EQ(tree.main->ReadString("Main\\V", ""), "y");
}

// "Key" is stored as "Section\Key", while the leading backslash in "\Key" bypasses the current
// path. The two texts differ, so a mix-up of the two places would show.
TEST_P(StorageBehaviour, CurrentPathAnchorsRelativePaths) {
  auto storage = NewStorage();
  storage->SetCurrentPath("\\Section\\");
  EXPECT_EQ(storage->CurrentPath(), "Section");
  storage->WriteString("Key", "in section");
  storage->WriteString("\\Key", "at top");
  storage->ChangeCurrentPath("..");
  EXPECT_EQ(storage->CurrentPath(), "");
  EXPECT_EQ(storage->ReadString("Section\\Key", ""), "in section");
  EXPECT_EQ(storage->ReadString("Key", ""), "at top");
  // ChangeCurrentPath works from the present position, which is the top again after the step up.
  // From "Section\Sub", the path "..\Key" then leads to "Section\Key".
  storage->ChangeCurrentPath("Section\\Sub");
  EXPECT_EQ(storage->CurrentPath(), "Section\\Sub");
  EXPECT_EQ(storage->ReadString("..\\Key", ""), "in section");
}

TEST_P(StorageBehaviour, ValueTextHooksCodeTheStoredText) {
  auto storage = NewStorage();
  // Reversing is its own inverse, so one function can serve as both hooks.
  auto reverse = [](std::string& value) { value.assign(value.rbegin(), value.rend()); };
  storage->SetOnEncryptPropertyValue(reverse);
  storage->SetOnDecryptPropertyValue(reverse);
  // Hooks act only inside a value-coding bracket.
  storage->WriteString("Plain", "abc");
  EXPECT_EQ(storage->ReadString("Plain", ""), "abc");

  storage->BeginValueCoding();
  const std::string secret(100, 's');
  storage->WriteString("Coded", "secret");
  // The closing "!" makes the long text uneven; without it, a run of equal letters would look the
  // same reversed and prove nothing.
  storage->WriteString("Long", secret + "!");
  EXPECT_EQ(storage->ReadString("Coded", ""), "secret");
  EXPECT_EQ(storage->ReadString("Long", ""), secret + "!");
  // A default for a missing value must come back as given, without the decrypt hook changing it.
  EXPECT_EQ(storage->ReadString("Missing", "dflt"), "dflt");
  storage->EndValueCoding();

  // Outside the bracket the stored text appears as it is, which shows that the hook ran before the
  // Base64 step: "secret" became "terces" and was then encoded.
  EXPECT_EQ(storage->ReadString("Coded", ""), EncodeBase64("terces"));
  EXPECT_EQ(storage->ReadString("Long", ""), EncodeBase64("!" + secret));
}

TEST_P(StorageBehaviour, TypedFloatAndBooleanReadBack) {
  auto storage = NewStorage();
  // The second pass writes to the same paths in the other form, so it also checks that a value can
  // change its form.
  for (bool asString : {false, true}) {
    SCOPED_TRACE(asString);
    storage->StorageOptions().SetFloatAsString(asString);
    storage->StorageOptions().SetBooleanAsString(asString);
    // 1.5 is exact in binary and in decimal, so either form can be compared for equality.
    storage->WriteFloatAt("\\F", 1.5L);
    storage->WriteBooleanAt("\\T", true);
    storage->WriteBooleanAt("\\N", false);
    EXPECT_EQ(storage->ReadFloatAt("\\F", 0), 1.5L);
    // Each boolean is read with the opposite value as default, so a value that was not found
    // cannot pass.
    EXPECT_TRUE(storage->ReadBooleanAt("\\T", false));
    EXPECT_FALSE(storage->ReadBooleanAt("\\N", true));
    EXPECT_EQ(storage->ReadFloatAt("\\Missing", 2.25L), 2.25L);
  }
  storage->StorageOptions().SetBooleanAsString(true);
  storage->WriteBooleanAt("\\B", true);
  EXPECT_EQ(storage->ReadString("B", ""), "TRUE");
}

// The inputs mix paths that normalise to nothing, control bytes, an embedded NUL and names of
// 1,048,576 characters. The last one is long but normalises to plain "B". One storage takes them
// all in turn, so each write also meets whatever the earlier ones left behind.
TEST_P(StorageBehaviour, OddPathsGiveADefinedResult) {
  auto storage = NewStorage();
  const std::string longSegment(1 << 20, 'a');
  const std::string longDots(1 << 20, '.');
  std::string manyBackslashes(1 << 20, '\\');
  const std::string odd[] = {"", "\\", "\\\\\\", ".", "..", "...\\...", "  ", "\t\r\n",
                             std::string("A\0B", 3), "\x01\x02", longSegment, longDots, manyBackslashes,
                             "A\\" + longSegment, longSegment + "\\..\\B"};
  for (const std::string& path : odd) {
    // Cuts the path for the trace, since a failure would otherwise print a megabyte of text.
    SCOPED_TRACE(path.size() > 20 ? path.substr(0, 20) + "..." : path);
    // A backend may refuse a name with its own error; it must not crash, and what it accepts
    // must read back.
    try {
      storage->WriteString(path, "v");
      EXPECT_EQ(storage->ReadString(path, "d"), "v");
    } catch (const Exception& e) {
      // A refusal has to be an Exception with a message; any other type is not caught here and
      // fails the test.
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

}  // namespace korvane::testing
