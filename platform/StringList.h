#pragma once
/// \file
/// An ordered list of texts with update brackets and change events, and the comma-text form
/// that option lists and property values are written in.

#include "platform/Component.h"
#include "platform/Export.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// Splits a comma text into its entries and hands each to visit, in order. Entries are separated
/// by commas and also by blanks and control characters; blanks and control characters around
/// entries are skipped; an entry that begins with a double quote runs to the matching double quote
/// (two double quotes stand for one) and may then hold commas and blanks; a comma that is the very
/// last character adds an empty entry. visit returns false to stop early.
KORVANE_PLATFORM_EXPORT void ForEachCommaTextEntry(std::string_view text, const std::function<bool(std::string_view entry)>& visit);

/// An ordered list of texts, which it owns, with update brackets and a change event.
class KORVANE_PLATFORM_EXPORT TStringList : public TPersistent {
public:
  /// The change event: the list that changed.
  using TNotifyEvent = std::function<void(TStringList& Sender)>;

  /// An empty list.
  TStringList() = default;
  const char* ClassName() const override { return "TStringList"; }

  /// The number of entries.
  int Count() const { return static_cast<int>(items_.size()); }
  /// Whether the list has no entries.
  bool Empty() const { return items_.empty(); }
  /// The entry at Index. Raises EListError "List index out of bounds (%d)" outside the list, as
  /// SetStrings, Insert (up to Count) and Delete do.
  const std::string& Strings(int Index) const;
  /// Replaces the entry at Index.
  void SetStrings(int Index, std::string Value);
  /// Strings(Index).
  const std::string& operator[](int Index) const { return Strings(Index); }

  /// Appends S; returns its position.
  int Add(std::string S);
  /// Inserts S at Index, from 0 to Count.
  void Insert(int Index, std::string S);
  /// Removes the entry at Index.
  void Delete(int Index);
  /// Removes every entry; an empty list does not change.
  void Clear();
  /// Position of the first entry equal to S without regard to ASCII case, or -1.
  int IndexOf(std::string_view S) const;

  /// Opens an update bracket. Change events fire once per change, or once at the end of the
  /// outermost update bracket when anything changed inside it.
  void BeginUpdate();
  /// Closes an update bracket; with none open, nothing happens.
  void EndUpdate();
  /// The number of open update brackets.
  int UpdateCount() const { return updateCount_; }
  /// Called after a change (see BeginUpdate).
  const TNotifyEvent& OnChange() const { return onChange_; }
  /// Sets what OnChange gives; the list keeps a copy.
  void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

  /// The entries joined by commas; an entry that is empty or holds a blank, control character,
  /// comma or double quote is written in double quotes, so the text parses back to the same list.
  std::string CommaText() const;
  /// Replaces the entries with those of a comma text, within one update bracket.
  void SetCommaText(std::string_view Value);

  /// Copies the entries of another string list; other sources are refused.
  void Assign(const TPersistent& Source) override;

  /// The first entry, for range loops.
  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  /// Past the last entry, for range loops.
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
