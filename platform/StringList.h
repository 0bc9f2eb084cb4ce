#pragma once
// An ordered list of texts with update brackets and change events, and the comma-text form
// that option lists and property values are written in.

#include "platform/Component.h"
#include "platform/Export.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Splits a comma text into its entries and hands each to visit, in order. Entries are separated
// by commas and also by blanks and control characters; blanks and control characters around
// entries are skipped; an entry that begins with a double quote runs to the matching double quote
// (two double quotes stand for one) and may then hold commas and blanks; a comma that is the very
// last character adds an empty entry. visit returns false to stop early.
KORVANE_PLATFORM_EXPORT void ForEachCommaTextEntry(std::string_view text, const std::function<bool(std::string_view entry)>& visit);

class KORVANE_PLATFORM_EXPORT TStringList : public TPersistent {
public:
  using TNotifyEvent = std::function<void(TStringList& Sender)>;

  TStringList() = default;
  const char* ClassName() const override { return "TStringList"; }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Raise EListError "List index out of bounds (%d)" outside the list.
  const std::string& Strings(int Index) const;
  void SetStrings(int Index, std::string Value);
  const std::string& operator[](int Index) const { return Strings(Index); }

  int Add(std::string S);
  void Insert(int Index, std::string S);
  void Delete(int Index);
  void Clear();
  // Position of the first entry equal to S without regard to ASCII case, or -1.
  int IndexOf(std::string_view S) const;

  // Change events fire once per change, or once at the end of the outermost update bracket
  // when anything changed inside it.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  const TNotifyEvent& OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

  // The entries joined by commas; an entry that is empty or holds a blank, control character,
  // comma or double quote is written in double quotes, so the text parses back to the same list.
  std::string CommaText() const;
  // Replaces the entries with those of a comma text, within one update bracket.
  void SetCommaText(std::string_view Value);

  // Copies the entries of another string list; other sources are refused.
  void Assign(const TPersistent& Source) override;

  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

private:
  void Changed();
  void CheckIndex(int Index, int Limit) const;

  std::vector<std::string> items_;
  TNotifyEvent onChange_;
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
};

}  // namespace korvane
