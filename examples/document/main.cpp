// An XML document read, changed and written with the XML library alone.
//   document_example <input> <output>
// Reads <input> (catalog.xml beside this file is one), takes out the books without copies, lends
// one copy of every other book, adds a book, writes <output> and prints it.
#include "xml/SimpleXml.h"

#include <iostream>
#include <string>

using namespace korvane;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: document_example <input> <output>\n";
    return 2;
  }
  try {
    TSimpleXML document;
    document.ReadFromFile(argv[1]);  // a fault in the text raises ESimpleXMLError with its place

    // Children lists own their elements; lookups by name ignore case and find the last match.
    TSimpleXMLElems& books = document.Root().Children();
    for (int i = books.Count() - 1; i >= 0; --i) {
      TSimpleXMLElem& book = *books.Item(i);
      TSimpleXMLElem* copies = book.Children().Lookup("Copies");
      if (copies == nullptr || copies->IntValue() == 0) {
        std::cout << "removed: " << book.Children().Lookup("Title")->Value() << '\n';
        books.Delete(i);  // releases the element and everything below it
        continue;
      }
      copies->SetIntValue(copies->IntValue() - 1);
      book.Props().Add("lent", "1");
    }

    TSimpleXMLElemClassic& added = books.Add("Book");
    added.Props().Add("id", "4");
    added.Children().Add("Title", "Sails & Rigging");  // the writer turns '&' into "&amp;"
    added.Children().Add("Copies", "5");

    document.WriteToFile(argv[2]);  // the file holds the old content or the new one, whole
    std::cout << document.WriteToString();
    return 0;
  } catch (const Exception& error) {
    std::cerr << error.ClassName() << ": " << error.Message() << '\n';
    return 1;
  }
}
