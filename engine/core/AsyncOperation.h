#pragma once

#include "engine/core/Event.h"

namespace engine {

// Something that finishes later (a scene load, an HTTP request). A routine can `co_await` it;
// it resumes in the update phase of the first frame in which IsDone() is true.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  // 0..1; operations without a notion of progress report 0 until done, then 1.
  virtual float Progress() const { return IsDone() ? 1.0F : 0.0F; }
};

}  // namespace engine
