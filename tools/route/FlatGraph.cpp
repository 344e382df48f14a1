/*
 * Loads a waypoint graph from JSON straight into flat arrays and searches it for routes. The
 * parser pulls characters through ChunkedChars and reports tokens to GraphReader, which tracks the
 * nesting on a stack, appends to the graph's arrays and keeps the first shape error. Read turns a
 * problem, or a link outside the graph, into a GraphError, and otherwise sizes the search arrays.
 * The links of waypoint i lie in links_ from firstLink_[i] up to, but not including, firstLink_[i
 * + 1]. Route keeps its working state in the graph itself, so two searches must not run on one
 * graph at the same time.
 */
#include "tools/route/FlatGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace tools {

namespace {

// Both the cost of a waypoint not reached yet in this search and the ceiling Cost returns for
// distances too large for 32 bits.
constexpr std::int32_t kUnreached = std::numeric_limits<std::int32_t>::max();
// Bits in flags_, so one can be cleared or tested without touching the other.
constexpr std::uint8_t kOpen = 1;
constexpr std::uint8_t kClosed = 2;

// Costs are 32-bit and wrap on overflow, as the GPS's stored integers do.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  // Signed overflow is undefined, so the sum is taken unsigned: 2147483647 + 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// One JSON scalar as the reader sees it.
struct Scalar {
  bool number = false;
  bool integer = false;
  double value = 0.0;      // any number
  // Stays 0 when the integer does not fit, so test wholeFits before using it.
  std::int64_t whole = 0;  // integers that fit
  bool wholeFits = false;  // the integer fits in 64 bits signed
};

}  // namespace

// Streams the JSON text into the flat arrays. Checks follow the order a reader of the whole
// document would use, so the messages match: the first broken waypoint, and within it the
// position first, then the weight, then the links.
class GraphReader {
 public:
  using Json = nlohmann::json;

  explicit GraphReader(FlatGraph& graph) : graph_(graph) {}

  // Null, booleans, strings and binary all arrive as a default Scalar: the checks only need to
  // know that it is not a number.
  bool null() { return Value(Scalar{}); }
  bool boolean(bool /*value*/) { return Value(Scalar{}); }
  bool number_integer(Json::number_integer_t value) {
    return Value(Scalar{true, true, static_cast<double>(value), value, true});
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    // An integer above the signed 64-bit maximum is still marked as an integer, so it is reported
    // as out of range and not as the wrong type.
    const bool fits = value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return Value(Scalar{true, true, static_cast<double>(value),
                        fits ? static_cast<std::int64_t>(value) : 0, fits});
  }
  bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
    // A number written with a fraction or exponent is not an integer here, so a weight of 3.0 is
    // refused.
    return Value(Scalar{true, false, value, 0, false});
  }
  bool string(Json::string_t& /*value*/) { return Value(Scalar{}); }
  bool binary(Json::binary_t& /*value*/) { return Value(Scalar{}); }

  bool start_object(std::size_t /*size*/) {
    stack_.push_back(Container(true));
    // The entry's slots are added when its object opens, so weights_.back() is its own weight
    // while its fields arrive.
    if (stack_.back() == Ctx::kEntry) BeginEntry();
    return true;
  }
  bool end_object() {
    const Ctx ctx = stack_.back();
    stack_.pop_back();
    // Reached with no "points" key at the top level, as for an empty object.
    if (ctx == Ctx::kRoot && !sawPoints_) Fail("expected an object with a \"points\" array");
    if (ctx == Ctx::kEntry) EndEntry();
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    stack_.push_back(Container(false));
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool key(Json::string_t& name) {
    if (stack_.back() == Ctx::kRoot) {
      // Any other key resets the flag, so only the value directly after "points" is taken as the
      // array.
      pointsNext_ = name == "points";
    } else if (stack_.back() == Ctx::kEntry) {
      field_ = name == "position"     ? Field::kPosition
               : name == "weight"     ? Field::kWeight
               : name == "neighbours" ? Field::kNeighbours
                                      : Field::kOther;
    }
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& error) {
    // Returning false stops the parse. A syntax error is kept apart from shape errors because
    // problem() reports it first, even when a shape error was found earlier in the text.
    syntax_ = std::string("not valid JSON: ") + error.what();
    return false;
  }

  // The reason the text cannot be used, empty when it can.
  const std::string& problem() const { return syntax_.empty() ? shape_ : syntax_; }

 private:
  // One context per open object or array. Whatever opens inside kSkip is kSkip too, so unknown
  // content of any depth is passed over while the ends still match the starts.
  enum class Ctx { kRoot, kPoints, kEntry, kPosition, kNeighbours, kSkip };
  enum class Field { kNone, kPosition, kWeight, kNeighbours, kOther };

  // entry_ counts the finished entries, which makes it the index of the one being read.
  std::string Where() const { return "points[" + std::to_string(entry_) + "]"; }

  void Fail(std::string reason) {
    // Only the first reason is kept; later ones are dropped.
    if (shape_.empty()) shape_ = std::move(reason);
  }

  // What a new object or array means where it starts.
  Ctx Container(bool object) {
    // After a shape error the rest is only parsed for syntax; nothing more is stored.
    if (!shape_.empty()) return Ctx::kSkip;
    if (stack_.empty()) {
      if (!object) Fail("expected an object with a \"points\" array");
      return object ? Ctx::kRoot : Ctx::kSkip;
    }
    switch (stack_.back()) {
      case Ctx::kRoot:
        if (!pointsNext_) return Ctx::kSkip;
        pointsNext_ = false;
        sawPoints_ = true;
        // A repeated key replaces the earlier array, as a document reader keeps the last.
        graph_.positions_.clear();
        graph_.weights_.clear();
        // Holds one element more than there are waypoints. Link counts of 2, 0 and 1 give 0, 2, 2,
        // 3.
        graph_.firstLink_.assign(1, 0);
        graph_.links_.clear();
        entry_ = 0;
        if (object) {
          Fail("expected an object with a \"points\" array");
          return Ctx::kSkip;
        }
        return Ctx::kPoints;
      case Ctx::kPoints:
        if (!object) {
          Fail(Where() + " is not an object");
          return Ctx::kSkip;
        }
        return Ctx::kEntry;
      case Ctx::kEntry: {
        // Takes the pending key and clears it, so one key governs one value.
        const Field field = std::exchange(field_, Field::kNone);
        if (field == Field::kPosition) {
          // A repeated position key starts afresh, including its error, so the last one counts.
          positionCount_ = 0;
          positionError_.clear();
          positionIsArray_ = !object;
          return object ? Ctx::kSkip : Ctx::kPosition;
        }
        if (field == Field::kWeight) weightError_ = Where() + ".weight is not an integer";
        if (field == Field::kNeighbours) {
          // Drops the links an earlier neighbours key of the same entry added; entryLinks_ is
          // where this entry's links begin.
          graph_.links_.resize(entryLinks_);
          neighbourCount_ = 0;
          neighboursError_ = object ? Where() + ".neighbours is not an array" : std::string();
          return object ? Ctx::kSkip : Ctx::kNeighbours;
        }
        return Ctx::kSkip;
      }
      case Ctx::kPosition:
        // A nested container counts as one element of the wrong type: [1, [2], 3] gives
        // "position[1] is not a number".
        PositionElement(Scalar{});
        return Ctx::kSkip;
      case Ctx::kNeighbours:
        NeighbourElement(Scalar{});
        return Ctx::kSkip;
      case Ctx::kSkip:
        return Ctx::kSkip;
    }
    return Ctx::kSkip;
  }

  bool Value(const Scalar& v) {
    if (!shape_.empty()) return true;
    if (stack_.empty()) {
      Fail("expected an object with a \"points\" array");
      return true;
    }
    switch (stack_.back()) {
      case Ctx::kRoot:
        if (pointsNext_) {
          sawPoints_ = true;
          Fail("expected an object with a \"points\" array");
        }
        break;
      case Ctx::kPoints:
        Fail(Where() + " is not an object");
        break;
      case Ctx::kEntry:
        EntryValue(v);
        break;
      case Ctx::kPosition:
        PositionElement(v);
        break;
      case Ctx::kNeighbours:
        NeighbourElement(v);
        break;
      case Ctx::kSkip:
        break;
    }
    return true;
  }

  static bool IntOf(const Scalar& v, std::int32_t& out) {
    if (!v.wholeFits || v.whole < std::numeric_limits<std::int32_t>::min() ||
        v.whole > std::numeric_limits<std::int32_t>::max())
      return false;
    out = static_cast<std::int32_t>(v.whole);
    return true;
  }

  void EntryValue(const Scalar& v) {
    const Field field = std::exchange(field_, Field::kNone);
    if (field == Field::kPosition) {
      positionIsArray_ = false;
    } else if (field == Field::kWeight) {
      // A later weight replaces an earlier one, so the earlier one's error goes as well.
      weightError_.clear();
      std::int32_t weight = 0;
      if (!v.integer) {
        weightError_ = Where() + ".weight is not an integer";
      } else if (!IntOf(v, weight)) {
        weightError_ = Where() + ".weight is out of range";
      } else {
        graph_.weights_.back() = weight;
      }
    } else if (field == Field::kNeighbours) {
      graph_.links_.resize(entryLinks_);
      neighboursError_ = Where() + ".neighbours is not an array";
    }
  }

  void PositionElement(const Scalar& v) {
    const int k = positionCount_++;
    // Elements past the third are counted but not stored, so EndEntry can refuse an array of four
    // for its length.
    if (!positionError_.empty() || k >= 3) return;
    const std::string where = Where() + ".position[" + std::to_string(k) + "]";
    if (!v.number) {
      positionError_ = where + " is not a number";
    } else if (!std::isfinite(v.value) || std::abs(v.value) > std::numeric_limits<float>::max()) {
      positionError_ = where + " is out of range";
    } else {
      position_[k] = static_cast<float>(v.value);
    }
  }

  void NeighbourElement(const Scalar& v) {
    const int j = neighbourCount_++;
    // Only the first bad link is described, while the count goes on.
    if (!neighboursError_.empty()) return;
    const std::string where = Where() + ".neighbours[" + std::to_string(j) + "]";
    std::int32_t link = 0;
    if (!v.integer) {
      neighboursError_ = where + " is not an integer";
    } else if (!IntOf(v, link)) {
      neighboursError_ = where + " is out of range";
    } else {
      graph_.links_.push_back(link);
    }
  }

  void BeginEntry() {
    graph_.positions_.emplace_back();
    graph_.weights_.push_back(0);
    entryLinks_ = graph_.links_.size();
    positionIsArray_ = false;
    positionCount_ = -1;  // no position key yet
    positionError_.clear();
    weightError_.clear();
    neighboursError_.clear();
    field_ = Field::kNone;
  }

  void EndEntry() {
    // Field errors wait until here because keys may come in any order. With both a bad weight and
    // a missing position, the position is reported. The length is checked before the elements, so
    // [1, "a"] is reported as not being 3 numbers.
    if (!positionIsArray_ || positionCount_ != 3) {
      Fail(Where() + ".position must be an array of 3 numbers");
    } else if (!positionError_.empty()) {
      Fail(positionError_);
    } else if (!weightError_.empty()) {
      Fail(weightError_);
    } else if (!neighboursError_.empty()) {
      Fail(neighboursError_);
    }
    graph_.positions_.back() = {position_[0], position_[1], position_[2]};
    // Closes this entry's range and opens the next one's, so it must follow the last link of the
    // entry.
    graph_.firstLink_.push_back(static_cast<std::uint32_t>(graph_.links_.size()));
    ++entry_;
  }

  FlatGraph& graph_;
  std::vector<Ctx> stack_;
  std::string syntax_;
  std::string shape_;
  bool pointsNext_ = false;
  bool sawPoints_ = false;
  Field field_ = Field::kNone;
  std::size_t entry_ = 0;
  std::size_t entryLinks_ = 0;
  bool positionIsArray_ = false;
  int positionCount_ = -1;
  float position_[3] = {0.0F, 0.0F, 0.0F};
  std::string positionError_;
  std::string weightError_;
  int neighbourCount_ = 0;
  std::string neighboursError_;
};

namespace {

// The stream's characters through a buffer of its own, for the JSON reader: reading a
// character at a time from the stream would cost as much as the whole parse.
class ChunkedChars {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  struct Source {
    std::istream* in = nullptr;
    std::vector<char> buffer = std::vector<char>(1 << 16);
    std::size_t at = 0;
    std::size_t size = 0;
    // Refills only when the buffer is used up. A short last read still delivers its characters
    // through gcount, and the read after it yields 0, which is the end.
    bool Fill() {
      if (at < size) return true;
      in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      size = static_cast<std::size_t>(in->gcount());
      at = 0;
      return size > 0;
    }
  };

  ChunkedChars() = default;  // the end
  // An empty stream makes the iterator equal to the end at once.
  explicit ChunkedChars(Source& source) : source_(&source) {
    if (!source_->Fill()) source_ = nullptr;
  }
  const char& operator*() const { return source_->buffer[source_->at]; }
  ChunkedChars& operator++() {
    ++source_->at;
    if (!source_->Fill()) source_ = nullptr;
    return *this;
  }
  ChunkedChars operator++(int) {
    ChunkedChars before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ChunkedChars& other) const { return source_ == other.source_; }
  bool operator!=(const ChunkedChars& other) const { return !(*this == other); }

 private:
  // Not owned: the Source must outlive its iterators. Null marks the end, which is what comparison
  // with a default iterator tests.
  Source* source_ = nullptr;
};

}  // namespace

FlatGraph FlatGraph::Read(std::istream& in) {
  FlatGraph graph;
  GraphReader reader(graph);
  ChunkedChars::Source source;
  source.in = &in;
  // The result is not needed, since a failed parse leaves its message in problem().
  nlohmann::json::sax_parse(ChunkedChars(source), ChunkedChars(), &reader);
  if (!reader.problem().empty()) throw GraphError(reader.problem());
  const auto count = static_cast<std::int64_t>(graph.positions_.size());
  // Links can point forward to waypoints not read yet, so they are checked only when the count is
  // known. Route indexes its arrays by link without a check of its own and relies on this. With no
  // waypoints firstLink_ holds a single 0 and the loop does not run.
  for (std::size_t i = 0; i + 1 < graph.firstLink_.size(); ++i) {
    for (std::uint32_t k = graph.firstLink_[i]; k < graph.firstLink_[i + 1]; ++k) {
      const std::int32_t link = graph.links_[k];
      if (link < 0 || link >= count) {
        throw GraphError("waypoint " + std::to_string(i) + " links to waypoint " +
                         std::to_string(link) + ", outside the " + std::to_string(count) +
                         " waypoints");
      }
    }
  }
  // The arrays grew without a known size, so this asks for the spare capacity back.
  graph.positions_.shrink_to_fit();
  graph.weights_.shrink_to_fit();
  graph.firstLink_.shrink_to_fit();
  graph.links_.shrink_to_fit();
  graph.PrepareSearch();
  return graph;
}

FlatGraph FlatGraph::Read(const std::string& text) {
  std::istringstream in(text);
  return Read(in);
}

int FlatGraph::Nearest(engine::Vector3 position) const {
  // Stays -1 for an empty graph. The strict comparison below gives a tie to the lowest index.
  int best = -1;
  float bestDistance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const float d = (positions_[i] - position).sqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::int32_t FlatGraph::Cost(int from, int to) const {
  const float squared =
      (positions_[static_cast<std::size_t>(from)] - positions_[static_cast<std::size_t>(to)])
          .sqrMagnitude();
  // Written as a negated "less than" so that NaN is caught too; converting either to a 32-bit
  // integer would be undefined. Below 2^31 the fraction is cut off: 6.25 costs 6.
  if (!(squared < 2147483648.0F)) return kUnreached;
  return static_cast<std::int32_t>(squared);
}

std::int32_t FlatGraph::FCost(int node) const {
  const auto n = static_cast<std::size_t>(node);
  // The weight enters only here and not in gCost_, so it changes the order in which waypoints are
  // taken but does not add up along the route.
  return WrapAdd(WrapAdd(gCost_[n], hCost_[n]), weights_[n]);
}

bool FlatGraph::After(const Open& a, const Open& b) {
  // The standard heap functions keep the greatest element in front, so "greater" here means
  // "later": the lowest cost comes out first, and among equals the one opened first.
  if (a.fCost != b.fCost) return a.fCost > b.fCost;
  return a.order > b.order;
}

void FlatGraph::PrepareSearch() {
  const std::size_t n = positions_.size();
  stamp_.assign(n, 0);
  gCost_.assign(n, 0);
  hCost_.assign(n, 0);
  from_.assign(n, -1);
  order_.assign(n, 0);
  flags_.assign(n, 0);
  // Route raises the counter before using it, so the first search is number 1 and matches no
  // stamp.
  search_ = 0;
}

void FlatGraph::Touch(int node) {
  const auto n = static_cast<std::size_t>(node);
  // Resets a waypoint the first time a search meets it, so a search pays only for the waypoints it
  // visits. Read a waypoint's cost, parent or flags only after this call. hCost_ is not reset;
  // Route sets it before each push.
  if (stamp_[n] == search_) return;
  stamp_[n] = search_;
  gCost_[n] = kUnreached;
  from_[n] = -1;
  flags_[n] = 0;
}

std::vector<int> FlatGraph::Route(int start, int destination) {
  if (start < 0 || destination < 0 || start >= size() || destination >= size()) return {};
  if (stamp_.size() != positions_.size()) PrepareSearch();
  // When the counter comes round to 0, old stamps could equal new search numbers, so they are all
  // cleared and counting restarts at 1.
  if (++search_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    search_ = 1;
  }
  heap_.clear();
  std::uint32_t arrivals = 0;
  const auto push = [&](int node) {
    const auto k = static_cast<std::size_t>(node);
    // A waypoint already open keeps its first arrival number when a cheaper way is found. Its
    // older heap entry is left in place, as the heap cannot remove from the middle, and is skipped
    // when it surfaces.
    if ((flags_[k] & kOpen) == 0) {
      flags_[k] |= kOpen;
      order_[k] = arrivals++;
    }
    heap_.push_back(Open{FCost(node), order_[k], node});
    std::push_heap(heap_.begin(), heap_.end(), After);
  };
  Touch(start);
  Touch(destination);
  const auto s = static_cast<std::size_t>(start);
  // Costs must be set before push, which computes the entry's total from them.
  gCost_[s] = 0;
  from_[s] = -1;
  hCost_[s] = Cost(start, destination);
  push(start);
  while (!heap_.empty()) {
    const Open top = heap_.front();
    std::pop_heap(heap_.begin(), heap_.end(), After);
    heap_.pop_back();
    const auto c = static_cast<std::size_t>(top.node);
    // A stale entry: its node has left the open set or waits with another cost now.
    if ((flags_[c] & kOpen) == 0 || FCost(top.node) != top.fCost) continue;
    flags_[c] &= static_cast<std::uint8_t>(~kOpen);
    if (top.node == destination) {
      std::vector<int> path;
      // Walks the parents back to the start, whose parent is -1, then reverses. A start equal to
      // the destination gives a path of that one waypoint.
      for (int node = destination; node >= 0; node = from_[static_cast<std::size_t>(node)])
        path.push_back(node);
      std::reverse(path.begin(), path.end());
      return path;
    }
    flags_[c] |= kClosed;
    for (std::uint32_t k = firstLink_[c]; k < firstLink_[c + 1]; ++k) {
      const int next = links_[k];
      Touch(next);
      const auto x = static_cast<std::size_t>(next);
      // A closed waypoint is final: it is not opened again, whatever the cost of another way to
      // it.
      if ((flags_[x] & kClosed) != 0) continue;
      // Each step costs its squared length, so short links are favoured: one step of squared
      // length 100 costs 100, two of half that length cost 25 each, 50 together.
      const std::int32_t tentative = WrapAdd(gCost_[c], Cost(top.node, next));
      if (tentative < gCost_[x]) {
        from_[x] = top.node;
        gCost_[x] = tentative;
        hCost_[x] = Cost(next, destination);
        push(next);
      }
    }
  }
  // The open set ran out before the destination was taken; an index out of range gives the same
  // empty result.
  return {};
}

}  // namespace tools
