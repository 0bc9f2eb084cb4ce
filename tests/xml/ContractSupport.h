#pragma once
// What the contract suites share: the log the overrides write to, the way an override acts (pass
// on to its base class, give a result of its own, or raise), and the error an override raises,
// which the library never raises by itself.

#include "xml/SimpleXml.h"

#include <string>
#include <vector>

namespace korvane::contract {

// Calls in the order they came, one text per call: the operation and its key arguments.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
inline void Note(std::string call) { Log().push_back(std::move(call)); }

// The calls of the log that begin with prefix, in order.
inline std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& call : Log())
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  return found;
}

enum class Act {
  Delegate,  // log, then pass on to the base class
  Plant,     // log, then give a result the library would never give
  Raise,     // log, then raise Planted
};

class Planted : public Exception {
public:
  explicit Planted(const std::string& where) : Exception("planted by " + where) {}
  const char* ClassName() const noexcept override { return "Planted"; }
};

// The message of the Planted error that action raises, or what happened instead.
template <class Action>
std::string PlantedErrorOf(Action&& action) {
  try {
    action();
  } catch (const Planted& e) {
    return e.Message();
  } catch (const Exception& e) {
    return std::string("other error: ") + e.Message();
  }
  return "(no error)";
}

}  // namespace korvane::contract
