/*
 * Keeps the entries in a vector, reports changes to them, and converts the list to and from comma
 * text. A method that alters entries calls Changed or sets the same flag inside an update bracket,
 * so events fire per change or once when the outermost bracket closes. Match each BeginUpdate with
 * an EndUpdate, or events stay held back. SetCommaText passes what ForEachCommaTextEntry finds to
 * Add, and CommaText writes the quoting that this parser undoes.
 */
#include "platform/StringList.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace korvane {

namespace {

// Without the cast, bytes from 128 up would be negative where char is signed and would count as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(std::string_view s) {
  // Unquoted, a list of one empty entry would give an empty text, which parses to no entries.
  if (s.empty()) return true;
  for (char c : s)
    if (IsBlank(c) || c == ',' || c == '"') return true;
  return false;
}

}  // namespace

void ForEachCommaTextEntry(std::string_view text, const std::function<bool(std::string_view entry)>& visit) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::string quoted;
  while (i < n && IsBlank(text[i])) ++i;
  while (i < n) {
    std::string_view entry;
    if (text[i] == '"') {
      // A quoted entry: a doubled quote stands for one; a missing closing quote ends at the end.
      quoted.clear();
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            quoted += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        quoted += text[i++];
      }
      // The view points into quoted, which the next quoted entry overwrites, so visit must copy
      // what it keeps.
      entry = quoted;
    } else {
      std::size_t start = i;
      while (i < n && !IsBlank(text[i]) && text[i] != ',') ++i;
      entry = text.substr(start, i - start);
    }
    if (!visit(entry)) return;
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      // "a," gives a and an empty entry; in "a, " the comma is not the last byte, so only a comes
      // out.
      if (i + 1 == n) {
        visit(std::string_view());
        return;
      }
      do {
        ++i;
      } while (i < n && IsBlank(text[i]));
    }
  }
}

void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw ListIndexError(Index);
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index, Count());
  return items_[static_cast<std::size_t>(Index)];
}

void TStringList::SetStrings(int Index, std::string Value) {
  CheckIndex(Index, Count());
  items_[static_cast<std::size_t>(Index)] = std::move(Value);
  Changed();
}

int TStringList::Add(std::string S) {
  items_.push_back(std::move(S));
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int Index, std::string S) {
  // The limit of Count() + 1 lets Index equal Count, which appends.
  CheckIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, std::move(S));
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  items_.erase(items_.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStringList::IndexOf(std::string_view S) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], S)) return static_cast<int>(i);
  return -1;
}

void TStringList::BeginUpdate() { ++updateCount_; }

void TStringList::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    if (onChange_) onChange_(*this);
  }
}

void TStringList::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
    return;
  }
  if (onChange_) onChange_(*this);
}

std::string TStringList::CommaText() const {
  std::string result;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) result += ',';
    const std::string& s = items_[i];
    if (!NeedsQuotes(s)) {
      result += s;
      continue;
    }
    result += '"';
    for (char c : s) {
      if (c == '"') result += '"';
      result += c;
    }
    result += '"';
  }
  return result;
}

void TStringList::SetCommaText(std::string_view Value) {
  BeginUpdate();
  try {
    Clear();
    ForEachCommaTextEntry(Value, [this](std::string_view entry) {
      Add(std::string(entry));
      return true;
    });
  } catch (...) {
    // Closes the bracket on failure too, or the raised count would hold back later events.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::Assign(const TPersistent& Source) {
  const auto* other = dynamic_cast<const TStringList*>(&Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (other == this) return;
  // Copied before the bracket opens, so a failed allocation leaves both the entries and the update
  // count as they were.
  std::vector<std::string> copy = other->items_;
  BeginUpdate();
  items_ = std::move(copy);
  changedInUpdate_ = true;
  EndUpdate();
}

}  // namespace korvane
