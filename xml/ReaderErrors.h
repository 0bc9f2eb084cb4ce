#pragma once
// Every message the reader raises, each built in one place. The texts are part of the format:
// callers compare them byte for byte.

#include <string>
#include <string_view>

namespace korvane::xmldetail::message {

std::string UnexpectedPrologText();                    // a byte other than whitespace or "<" before the root
std::string UnsupportedPrologMarkup(std::string_view Opening);  // "<!" and the byte after it
std::string PrologEndOfData();                         // the input ends inside prolog markup
std::string ExpectedTagStart(char Found);
std::string NoTagName();                               // whitespace right after "<"
std::string ExpectedTagEnd(char Found);                // the byte after the "/" of "<a/"
std::string WrongEndTag(std::string_view Expected, std::string_view Found);
std::string UnexpectedInProperty(char Found);
std::string ExpectedQuote(char Found);
std::string CommentMismatch(char Expected, char Found);
std::string DoubleHyphenInComment();
std::string CommentEndOfData();                        // also the declaration's and the DOCTYPE's
std::string CDataMismatch(char Expected, char Found);
std::string CDataEndOfData();
std::string HeaderMismatch(char Expected, char Found);  // also the DOCTYPE's opening
std::string SheetMismatch(char Expected, char Found);
std::string SheetEndOfData();

}  // namespace korvane::xmldetail::message
