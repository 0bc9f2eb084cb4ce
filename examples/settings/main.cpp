// A program's settings kept in an XML file through the storage: typed values, paths, a
// sub-storage that keeps one branch in a file of its own, and the flush that writes both files.
//   settings_example [folder]       writes <folder>/settings.xml and <folder>/recent.xml
// Each run counts itself, so a second run reads back what the first one wrote.
#include "xmlstorage/AppXMLStorage.h"

#include <cstdint>
#include <iostream>
#include <string>

using namespace korvane;

namespace {

// A storage bound to the file named (not looked for beside the program), its elements below a
// root element of the given name. Binding loads the file; an absent file gives an empty tree.
// Texts go out with "<", "&" and the like as entities and come back decoded, so any text
// round-trips. A new storage has this off: the filter lists' own format writes values as they
// stand, and there a "<" makes Flush raise.
void Bind(TAppXMLFileStorage& storage, const std::string& rootName, const std::string& fileName) {
  storage.SetRootNodeName(rootName);
  storage.StorageOptions().SetAutoEncodeValue(true);  // before the load, which decodes
  storage.SetLocation(flCustom);
  storage.SetFileName(fileName);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
  try {
    // The sub-storage is declared first so that it outlives the storage that routes to it.
    TAppXMLFileStorage recent;
    Bind(recent, "Recent", folder + "recent.xml");

    TAppXMLFileStorage settings;
    settings.StorageOptions().SetFloatAsString(true);  // "1.25" rather than the value's bytes
    Bind(settings, "Settings", folder + "settings.xml");

    // Every path below "Recent" goes to the other storage, with "Recent" taken off.
    TAppSubStorage& branch = settings.SubStorages().Add();
    branch.SetRootPath("Recent");
    branch.SetAppStorage(&recent);

    // Typed values; a value that is not there reads as the default given.
    const std::int32_t runs = settings.ReadInteger("Program\\Runs", 0) + 1;
    settings.WriteInteger("Program\\Runs", runs);
    settings.WriteString("Program\\User", "alice");
    // Read before it is written: a second run gets what the first one flushed.
    const std::string title = settings.ReadString("Program\\Title", "none");
    settings.WriteString("Program\\Title", "R&D <draft>");

    // Relative paths are joined to CurrentPath; ".." steps back a segment.
    settings.SetCurrentPath("Window");
    settings.WriteBoolean("Maximized", runs % 2 == 0);
    settings.WriteFloat("Zoom", 1.25);
    settings.ChangeCurrentPath("..");

    const std::string file = "File" + std::to_string(runs);
    settings.WriteString(TCustomAppStorage::JoinPaths({"Recent", file}), "report-" + std::to_string(runs) + ".txt");

    // Writes each document to its file, whole; the destructors would too, but drop any error.
    settings.Flush();
    recent.Flush();

    std::cout << "runs: " << settings.ReadInteger("Program\\Runs", 0) << '\n'
              << "user: " << settings.ReadString("Program\\User", "") << '\n'
              << "title: " << title << '\n'
              << "maximized: " << (settings.ReadBoolean("Window\\Maximized", false) ? "yes" : "no") << '\n'
              << "zoom: " << static_cast<double>(settings.ReadFloat("Window\\Zoom", 1.0)) << '\n'
              << "recent " << file << ": " << recent.ReadString(file, "") << '\n';
    return 0;
  } catch (const Exception& error) {
    std::cerr << error.ClassName() << ": " << error.Message() << '\n';
    return 1;
  }
}
