/*
 * Packs a recorded drive into bytes and restores it. A file is a header with the starting
 * conditions, the data files, then the frames, a drive hash, an end mark and a checksum. Each
 * frame stores only what differs from the one before, so frames can be read only in order from the
 * first. Encode and Decode, like WriteFrame and ReadFrame, are mirror images: a field added to one
 * belongs at the same place in the other, with a new kFormat. Load and Save add the disk access
 * and report failures as text.
 */
#include "game/replay/ReplayFile.h"

#include <bitset>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "engine/core/AtomicFile.h"
#include "engine/core/StateHash.h"

#ifndef CORVANTEL_BUILD_VERSION
// Builds that define no version share this name and so count as the same build in Decode.
#define CORVANTEL_BUILD_VERSION "unversioned"
#endif

namespace game {

namespace {

constexpr std::string_view kMagic{"CVREPLAY", 8};
constexpr std::string_view kEndMark{"DONE", 4};

// Which parts of a frame's input differ from the frame before; a held key costs nothing.
enum FrameBits : std::uint8_t {
  // These eight flags fill their byte, which is why the pad's flag sits in a second one.
  kKeys = 1U << 0U,
  kKeysTapped = 1U << 1U,
  kMouseMoved = 1U << 2U,
  kButtons = 1U << 3U,
  kButtonsTapped = 1U << 4U,
  kScroll = 1U << 5U,
  kFingers = 1U << 6U,
  kText = 1U << 7U,
};
// The second byte: the game pad, whole, when anything of it differs from the frame before.
constexpr std::uint8_t kPad = 1U << 0U;

// The taps are compared too because ReadFrame carries the whole pad over: after a frame with a
// tap, the frame without it has to be written, or the tap would repeat.
bool SamePad(const engine::PadSample& a, const engine::PadSample& b) {
  return a.connected == b.connected && a.active == b.active && a.buttons == b.buttons &&
         a.tapped == b.tapped && a.axes == b.axes && a.name == b.name;
}

class Writer {
 public:
  // Copies the value's bytes in the machine's own order, so T has to be trivially copyable.
  // Callers cast ints and sizes to fixed widths to keep the layout independent of the platform's
  // int.
  template <class T>
  void Raw(const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void Text(std::string_view text) {
    Raw(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
  }
  // Eight bits to a byte, lowest first, with the last byte padded with zeros. Ten bits with 0 and
  // 9 set become the bytes 01 02.
  template <std::size_t N>
  void Bits(const std::bitset<N>& bits) {
    for (std::size_t i = 0; i < N; i += 8) {
      std::uint8_t byte = 0;
      for (std::size_t b = 0; b < 8 && i + b < N; ++b)
        if (bits[i + b]) byte |= static_cast<std::uint8_t>(1U << b);
      Raw(byte);
    }
  }
  // A two-byte count, then 13 bytes per touch: id 4, position 8, type 1.
  void Fingers(const std::vector<engine::RawTouch>& touches) {
    Raw(static_cast<std::uint16_t>(touches.size()));
    for (const engine::RawTouch& t : touches) {
      Raw(static_cast<std::int32_t>(t.fingerId));
      Raw(t.position.x);
      Raw(t.position.y);
      Raw(static_cast<std::uint8_t>(t.type));
    }
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Reads what Writer wrote; any read past the end throws, which Decode reports as a cut file.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <class T>
  T Raw() {
    Need(sizeof(T));
    T value;
    std::memcpy(&value, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string Text() {
    const auto size = Raw<std::uint32_t>();
    // Checked before the string is made, so a damaged size throws instead of allocating up to 4
    // GiB.
    Need(size);
    std::string text(in_.substr(at_, size));
    at_ += size;
    return text;
  }
  // A view into the input, valid only as long as the bytes given to the Reader.
  std::string_view Take(std::size_t size) {
    Need(size);
    const std::string_view part = in_.substr(at_, size);
    at_ += size;
    return part;
  }
  template <std::size_t N>
  void Bits(std::bitset<N>& bits) {
    for (std::size_t i = 0; i < N; i += 8) {
      const auto byte = Raw<std::uint8_t>();
      for (std::size_t b = 0; b < 8 && i + b < N; ++b)
        bits[i + b] = ((byte >> b) & 1U) != 0;
    }
  }
  std::vector<engine::RawTouch> Fingers() {
    std::vector<engine::RawTouch> touches(Raw<std::uint16_t>());
    for (engine::RawTouch& t : touches) {
      t.fingerId = Raw<std::int32_t>();
      t.position.x = Raw<float>();
      t.position.y = Raw<float>();
      const auto type = Raw<std::uint8_t>();
      // A value above the last accepted type must not become an enum. The message is empty because
      // Decode puts its own in place.
      if (type > static_cast<std::uint8_t>(engine::TouchType::kMouse)) throw std::runtime_error("");
      t.type = static_cast<engine::TouchType>(type);
    }
    return touches;
  }
  std::size_t at() const { return at_; }
  std::size_t left() const { return in_.size() - at_; }

 private:
  void Need(std::size_t size) const {
    // at_ never passes the end, so the subtraction can't wrap, whereas at_ + size could.
    if (size > in_.size() - at_) throw std::out_of_range("cut short");
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

// `before` must be the input of the frame written just ahead of this one, or a default sample for
// the first, because that is what ReadFrame will have in hand.
void WriteFrame(Writer& w, const ReplayFrame& frame, const engine::InputSample& before) {
  const engine::InputSample& in = frame.input;
  std::uint8_t bits = 0;
  if (in.keys != before.keys) bits |= kKeys;
  // Taps, scroll, touches and text belong to a single frame. They are written whenever present,
  // not compared with `before`, and ReadFrame starts them empty.
  if (in.keysTapped.any()) bits |= kKeysTapped;
  if (in.mousePosition.x != before.mousePosition.x || in.mousePosition.y != before.mousePosition.y)
    bits |= kMouseMoved;
  if (in.mouseButtons != before.mouseButtons) bits |= kButtons;
  if (in.mouseButtonsTapped.any()) bits |= kButtonsTapped;
  if (in.scrollDelta.x != 0.0F || in.scrollDelta.y != 0.0F) bits |= kScroll;
  // One flag covers all three lists, so when any has content all three are written, the empty ones
  // as a zero count.
  if (!in.touches.empty() || !in.touchesTapped.empty() || !in.canceledFingers.empty())
    bits |= kFingers;
  if (!in.text.empty()) bits |= kText;
  const std::uint8_t more = SamePad(in.pad, before.pad) ? 0 : kPad;
  // Time, level and two flag bytes make 7 bytes, the whole cost of a frame in which nothing
  // changed: 3000 such frames take 21000 bytes. Decode's limit on the frame count rests on this
  // minimum.
  w.Raw(frame.seconds);
  // The level in the low bits, the mouse's presence in the top one.
  w.Raw(static_cast<std::uint8_t>((frame.quality & 0x7F) | (in.mousePresent ? 0x80 : 0)));
  w.Raw(bits);
  w.Raw(more);
  if ((bits & kKeys) != 0) w.Bits(in.keys);
  if ((bits & kKeysTapped) != 0) w.Bits(in.keysTapped);
  if ((bits & kMouseMoved) != 0) {
    w.Raw(in.mousePosition.x);
    w.Raw(in.mousePosition.y);
  }
  if ((bits & kButtons) != 0) w.Bits(in.mouseButtons);
  if ((bits & kButtonsTapped) != 0) w.Bits(in.mouseButtonsTapped);
  if ((bits & kScroll) != 0) {
    w.Raw(in.scrollDelta.x);
    w.Raw(in.scrollDelta.y);
  }
  if ((bits & kFingers) != 0) {
    w.Fingers(in.touches);
    w.Fingers(in.touchesTapped);
    w.Raw(static_cast<std::uint16_t>(in.canceledFingers.size()));
    for (const int finger : in.canceledFingers)
      w.Raw(static_cast<std::int32_t>(finger));
  }
  if ((bits & kText) != 0) w.Text(in.text);
  if ((more & kPad) != 0) {
    // Connected is 1 and active is 2, so a pad that is both gives 3.
    w.Raw(static_cast<std::uint8_t>((in.pad.connected ? 1 : 0) | (in.pad.active ? 2 : 0)));
    w.Text(in.pad.name);
    w.Bits(in.pad.buttons);
    w.Bits(in.pad.tapped);
    for (const float axis : in.pad.axes)
      w.Raw(axis);
  }
}

// Held state (keys, buttons, mouse position, pad) is copied from `before` and then overwritten
// where a flag says it changed. What lasts a single frame stays at its default unless its flag is
// set.
ReplayFrame ReadFrame(Reader& r, const engine::InputSample& before) {
  ReplayFrame frame;
  frame.seconds = r.Raw<float>();
  const auto levelByte = r.Raw<std::uint8_t>();
  frame.quality = levelByte & 0x7F;
  const auto bits = r.Raw<std::uint8_t>();
  const auto more = r.Raw<std::uint8_t>();
  engine::InputSample& in = frame.input;
  in.pad = before.pad;
  in.mousePresent = (levelByte & 0x80) != 0;
  in.keys = before.keys;
  in.mousePosition = before.mousePosition;
  in.mouseButtons = before.mouseButtons;
  if ((bits & kKeys) != 0) r.Bits(in.keys);
  if ((bits & kKeysTapped) != 0) r.Bits(in.keysTapped);
  if ((bits & kMouseMoved) != 0) {
    in.mousePosition.x = r.Raw<float>();
    in.mousePosition.y = r.Raw<float>();
  }
  if ((bits & kButtons) != 0) r.Bits(in.mouseButtons);
  if ((bits & kButtonsTapped) != 0) r.Bits(in.mouseButtonsTapped);
  if ((bits & kScroll) != 0) {
    in.scrollDelta.x = r.Raw<float>();
    in.scrollDelta.y = r.Raw<float>();
  }
  if ((bits & kFingers) != 0) {
    in.touches = r.Fingers();
    in.touchesTapped = r.Fingers();
    in.canceledFingers.resize(r.Raw<std::uint16_t>());
    for (int& finger : in.canceledFingers)
      finger = r.Raw<std::int32_t>();
  }
  if ((bits & kText) != 0) in.text = r.Text();
  if ((more & kPad) != 0) {
    const auto flags = r.Raw<std::uint8_t>();
    in.pad.connected = (flags & 1U) != 0;
    in.pad.active = (flags & 2U) != 0;
    in.pad.name = r.Text();
    r.Bits(in.pad.buttons);
    r.Bits(in.pad.tapped);
    for (float& axis : in.pad.axes)
      axis = r.Raw<float>();
  }
  return frame;
}

std::uint64_t Checksum(std::string_view bytes) {
  engine::StateHash hash;
  hash.Add(bytes);
  return hash.value();
}

}  // namespace

std::string ReplayFile::ThisBuild() {
  return CORVANTEL_BUILD_VERSION;
}

// Packs the frame at once, so Encode needn't go over the whole drive again. It doesn't add to
// `frames`. Calls must follow frame order, and packedLast_ has to begin as a default sample, since
// Decode starts from one.
void ReplayFile::AppendFrame(const ReplayFrame& frame) {
  Writer w;
  WriteFrame(w, frame, packedLast_);
  packed_ += w.bytes();
  packedLast_ = frame.input;
  ++packedCount_;
}

// Adds up `frames` only; what AppendFrame has packed isn't counted here.
double ReplayFile::Seconds() const {
  double seconds = 0.0;
  for (const ReplayFrame& frame : frames)
    seconds += frame.seconds;
  return seconds;
}

std::string ReplayFile::Encode() const {
  Writer w;
  w.bytes().append(kMagic);
  w.Raw(kFormat);
  w.Text(buildVersion);
  w.Text(scene);
  w.Text(car);
  w.Raw(static_cast<std::uint8_t>(loadingScreen ? 1 : 0));
  w.Raw(static_cast<std::int32_t>(spawnPoint));
  w.Raw(clockTicks);
  w.Raw(utcOffsetTicks);
  w.Raw(static_cast<std::int32_t>(screenWidth));
  w.Raw(static_cast<std::int32_t>(screenHeight));
  w.Text(randomState);
  // Raw takes its width from each field's type, while Decode names the types itself: three
  // doubles, a float, a 64-bit integer and a double. Changing a clock field's type changes the
  // format.
  w.Raw(clock.time);
  w.Raw(clock.unscaledTime);
  w.Raw(clock.fixedTime);
  w.Raw(clock.timeScale);
  w.Raw(clock.frameCount);
  w.Raw(clock.fixedAccumulator);
  w.Raw(static_cast<std::uint32_t>(dataFiles.size()));
  for (const ReplayDataFile& data : dataFiles) {
    w.Text(data.name);
    w.Text(data.bytes);
    w.Raw(static_cast<std::uint8_t>(data.scrambled ? 1 : 0));
  }
  w.Raw(static_cast<std::uint32_t>(frameCount()));
  // Frames packed during recording are used as they are, and `frames` is then ignored. Otherwise
  // the list is packed here from a default sample, which gives the same bytes for the same frames.
  if (packedCount_ > 0) {
    w.bytes() += packed_;
  } else {
    engine::InputSample before;
    for (const ReplayFrame& frame : frames) {
      WriteFrame(w, frame, before);
      before = frame.input;
    }
  }
  w.Raw(driveHash);
  w.bytes().append(kEndMark);
  // Over everything before it: a file cut or changed anywhere is told apart from a good one.
  w.Raw(Checksum(w.bytes()));
  return std::move(w.bytes());
}

std::optional<ReplayFile> ReplayFile::Decode(const std::string& bytes, std::string& error,
                                             bool anyBuild) {
  if (bytes.size() < kMagic.size() || std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
    error = "not a Corvantel replay";
    return std::nullopt;
  }
  ReplayFile file;
  // A read past the end surfaces as out_of_range and is told as a cut file; any other exception,
  // including the empty ones thrown here, is told as damage. The half-filled `file` is never
  // returned.
  try {
    Reader r(bytes);
    r.Take(kMagic.size());
    const auto format = r.Raw<std::uint32_t>();
    if (format != kFormat) {
      error = "a replay of format " + std::to_string(format) + ", this game reads format " +
              std::to_string(kFormat);
      return std::nullopt;
    }
    file.buildVersion = r.Text();
    // Tested as soon as the version is known, so a replay from another build gets this reason
    // before the rest is parsed. With anyBuild set the version is kept but not compared.
    if (!anyBuild && file.buildVersion != ThisBuild()) {
      error = "recorded by Corvantel " + file.buildVersion + ", this is " + ThisBuild() +
              ": a drive replays only in the build that recorded it";
      return std::nullopt;
    }
    file.scene = r.Text();
    file.car = r.Text();
    file.loadingScreen = r.Raw<std::uint8_t>() != 0;
    file.spawnPoint = r.Raw<std::int32_t>();
    file.clockTicks = r.Raw<std::int64_t>();
    file.utcOffsetTicks = r.Raw<std::int64_t>();
    file.screenWidth = r.Raw<std::int32_t>();
    file.screenHeight = r.Raw<std::int32_t>();
    file.randomState = r.Text();
    file.clock.time = r.Raw<double>();
    file.clock.unscaledTime = r.Raw<double>();
    file.clock.fixedTime = r.Raw<double>();
    file.clock.timeScale = r.Raw<float>();
    file.clock.frameCount = r.Raw<std::int64_t>();
    file.clock.fixedAccumulator = r.Raw<double>();
    const auto fileCount = r.Raw<std::uint32_t>();
    // Nothing is reserved from fileCount: a false count simply runs into the end of the data and
    // throws.
    for (std::uint32_t i = 0; i < fileCount; ++i) {
      ReplayDataFile data;
      data.name = r.Text();
      data.bytes = r.Text();
      data.scrambled = r.Raw<std::uint8_t>() != 0;
      file.dataFiles.push_back(std::move(data));
    }
    const auto frameCount = r.Raw<std::uint32_t>();
    // A frame takes at least 7 bytes: a count beyond that is damage, not a reason to allocate.
    if (frameCount > r.left() / 7) throw std::out_of_range("cut short");
    file.frames.reserve(frameCount);
    // Has to match the default sample Encode starts from. For a key held through frames 1 to 3,
    // only frame 1 and the release in frame 4 store keys; frames 2 and 3 get them from here.
    engine::InputSample before;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
      file.frames.push_back(ReadFrame(r, before));
      before = file.frames.back().input;
    }
    file.driveHash = r.Raw<std::uint64_t>();
    // If the fields were read out of step, the mark isn't found where it is expected.
    if (r.Take(kEndMark.size()) != kEndMark) throw std::runtime_error("");
    // The end of the summed part, noted before the stored checksum is read. Extra bytes after that
    // checksum are refused too.
    const std::size_t summed = r.at();
    if (r.Raw<std::uint64_t>() != Checksum(std::string_view(bytes).substr(0, summed)) ||
        r.left() != 0) {
      throw std::runtime_error("");
    }
    // Reached only with a matching checksum: this turns away a file that is intact but names no
    // scene or has no usable screen size.
    if (file.screenWidth <= 0 || file.screenHeight <= 0 || file.scene.empty()) {
      throw std::runtime_error("");
    }
  } catch (const std::out_of_range&) {
    error = "the replay is cut short (an incomplete or truncated file)";
    return std::nullopt;
  } catch (const std::exception&) {
    error = "the replay is damaged";
    return std::nullopt;
  }
  return file;
}

std::optional<ReplayFile> ReplayFile::Load(const std::string& path, std::string& error,
                                           bool anyBuild) {
  const auto bytes = engine::AtomicFile::ReadAll(path, kMaxBytes);
  if (!bytes) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  auto file = Decode(*bytes, error, anyBuild);
  // The path is put in front because Decode knows only the bytes.
  if (!file) error = path + ": " + error;
  return file;
}

bool ReplayFile::Save(const std::string& path, std::string& error) const {
  try {
    // Encode finishes before Replace is called, so a failure while packing leaves the file at
    // `path` untouched and is reported the same way as a failed write.
    engine::AtomicFile::Replace(path, Encode());
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace game
