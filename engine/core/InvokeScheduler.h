#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

// Delayed and repeating calls by name, in scaled time, tied to the component that made them.
class InvokeScheduler {
 public:
  void Add(Component& owner, std::string name, std::function<void()> fn, double due,
           double repeatSeconds);
  void Cancel(const Component& owner);
  void Cancel(const Component& owner, std::string_view name);
  bool IsInvoking(const Component& owner) const;
  bool IsInvoking(const Component& owner, std::string_view name) const;
  // Runs every call due at `now`. A repeating call runs once per period that has elapsed, its
  // next time counted from the previous due time so it never drifts.
  void RunDue(double now);
  // Timed destroys share the queue; they have no owner.
  void AddTimer(std::function<void()> fn, double due);

 private:
  struct Entry {
    const Component* owner = nullptr;  // identity only; cancelled before the owner dies
    std::string name;
    std::function<void()> fn;
    double due = 0.0;
    double repeat = -1.0;
    bool cancelled = false;
  };
  // Visits the scheduled calls and those added during RunDue; true when `fn` said so for one.
  template <class F>
  bool ForEach(F&& fn) const {
    for (const auto* list : {&entries_, &added_}) {
      for (const Entry& e : *list) {
        if (fn(e)) return true;
      }
    }
    return false;
  }
  template <class F>
  bool ForEach(F&& fn) {
    for (auto* list : {&entries_, &added_}) {
      for (Entry& e : *list) {
        if (fn(e)) return true;
      }
    }
    return false;
  }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;  // made while RunDue walks entries_
  bool running_ = false;
};

}  // namespace engine
