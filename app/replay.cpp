/*
 * Turns a live run into a JSON-lines file and feeds such a file back into a later run. While
 * recording, the input observer appends each event to a pending text, and the end-of-frame handler
 * writes that text with the frame's delta as one line. For playback the whole file is parsed and
 * checked first; then, frame by frame, NextDelta hands out a delta and advances the index, and
 * FeedFrame feeds the items of the frame just handed out. Writer and parser share the name tables,
 * so they agree on spelling. Other helpers hash the data files, convert the start time and delete
 * old recordings.
 */
#include "app/replay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "engine/core/screen.h"

namespace app {

namespace fs = std::filesystem;
using engine::InputEvent;
using nlohmann::json;

namespace {

// Indexed by the key code itself: AppendInput looks a name up by code and ParseItem turns its
// position back into a code, so the order must follow engine::Key. "Space" stands at index 53, for
// example. Recordings hold the names, so renaming an entry makes files with the old name fail to
// load.
constexpr std::array<std::string_view, engine::kKeyCount> kKeyNames = {
    "None",      "A",         "B",          "C",           "D",            "E",           "F",
    "G",         "H",         "I",          "J",           "K",            "L",           "M",
    "N",         "O",         "P",          "Q",           "R",            "S",           "T",
    "U",         "V",         "W",          "X",           "Y",            "Z",           "Digit0",
    "Digit1",    "Digit2",    "Digit3",     "Digit4",      "Digit5",       "Digit6",      "Digit7",
    "Digit8",    "Digit9",    "F1",         "F2",          "F3",           "F4",          "F5",
    "F6",        "F7",        "F8",         "F9",          "F10",          "F11",         "F12",
    "UpArrow",   "DownArrow", "LeftArrow",  "RightArrow",  "Space",        "Enter",       "Escape",
    "Tab",       "Backspace", "LeftShift",  "RightShift",  "LeftControl",  "RightControl", "LeftAlt",
    "RightAlt"};
// Too few initializers would still compile and leave empty names at the end, which this check of
// the last entry catches. It does not notice two names swapped.
static_assert(kKeyNames.back() == "RightAlt", "a key was added to engine::Key: give it its name here");
constexpr std::array<std::string_view, engine::kMouseButtonCount> kButtonNames = {"Left", "Right", "Middle"};
constexpr std::array<std::string_view, engine::kGamepadButtonCount> kPadNames = {"South", "East", "West", "North", "Start", "Back"};
// Indexed by a touch event's value; its code carries the finger instead.
constexpr std::array<std::string_view, 5> kPhaseNames = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// Returns the position of the name, which callers use as the code, or -1 when it is unknown.
// "Middle" in kButtonNames gives 2.
template <size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Pads to 16 digits, so 255 becomes "00000000000000ff"; the 17th byte of the buffer is for the
// terminator.
std::string Hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

// FNV-1a over the file's bytes, read in blocks so that a large file never has to fit in memory.
std::string HashFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint64_t h = 0xcbf29ce484222325ULL;
  std::array<char, 65536> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    // The last block is usually short: that read fails the stream, yet gcount still tells how many
    // bytes arrived. A file of 70000 bytes is hashed as 65536 and then 4464.
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the upper
      // bits of the hash. The xor comes before the multiplication, as FNV-1a demands.
      h ^= static_cast<unsigned char>(buffer[static_cast<size_t>(i)]);
      h *= 0x100000001b3ULL;
    }
  }
  return Hex(h);
}

// Exact round trips: a double of the delta and floats of positions.
// The text of printf's "%.*g" (to_chars gives the same for the same precision), without
// printf's parsing of the format on every number: the bot moves the stick every frame.
void AppendNumber(std::string& out, double v, int digits) {
  char buffer[40];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  if (error == std::errc()) {
    out.append(buffer, end);
    return;
  }
  // Reached only if to_chars reports an error; it gives the same text by the slower way.
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  out += buffer;
}

// Writes the JSON by hand, which works because the table names hold no character that needs
// escaping. What it writes must match the shapes ParseItem accepts.
void AppendInput(std::string& out, const InputEvent& e) {
  // Starts with a comma because a position always follows another element. Nine significant digits
  // are enough to get the same float back.
  auto position = [&] {
    out += ',';
    AppendNumber(out, e.position.x, 9);
    out += ',';
    AppendNumber(out, e.position.y, 9);
  };
  switch (e.kind) {
    case InputEvent::Kind::Key:
      out += "[\"key\",\"";
      // The range is tested on the signed value, before the cast to size_t would turn a negative
      // code into a huge index. A code outside the table is written under a fallback name, so the
      // line can still be parsed.
      out += e.code >= 0 && e.code < static_cast<int>(kKeyNames.size()) ? kKeyNames[static_cast<size_t>(e.code)] : "None";
      // Any nonzero value is written as 1, since ParseItem refuses flags other than 0 and 1.
      out += e.value != 0 ? "\",1]" : "\",0]";
      return;
    case InputEvent::Kind::MouseButton:
      out += "[\"mouse\",\"";
      out += e.code >= 0 && e.code < static_cast<int>(kButtonNames.size()) ? kButtonNames[static_cast<size_t>(e.code)]
                                                                            : "Left";
      out += e.value != 0 ? "\",1]" : "\",0]";
      return;
    case InputEvent::Kind::MousePosition:
      out += "[\"pointer\"";
      position();
      out += ']';
      return;
    case InputEvent::Kind::Touch:
      out += "[\"touch\"," + std::to_string(e.code) + ",\"";
      out += e.value >= 0 && e.value < static_cast<int>(kPhaseNames.size()) ? kPhaseNames[static_cast<size_t>(e.value)]
                                                                            : "Canceled";
      out += '"';
      position();
      out += ']';
      return;
    case InputEvent::Kind::GamepadStick:
      out += "[\"stick\"";
      position();
      out += ']';
      return;
    case InputEvent::Kind::GamepadButton:
      out += "[\"pad\",\"";
      out += e.code >= 0 && e.code < static_cast<int>(kPadNames.size()) ? kPadNames[static_cast<size_t>(e.code)] : "South";
      out += e.value != 0 ? "\",1]" : "\",0]";
      return;
    case InputEvent::Kind::FocusLost:
      out += "[\"focus-lost\"]";
      return;
  }
}

std::string Where(const fs::path& file, size_t line) { return file.string() + ":" + std::to_string(line) + ": "; }

// Reads a[at] and a[at + 1] without a bounds check, so callers must test the array's size first.
// The limit of 1e7 on either side is checked on the doubles before they are narrowed, and `out`
// changes only on success.
bool FinitePosition(const json& a, size_t at, engine::Vec2& out) {
  if (!a[at].is_number() || !a[at + 1].is_number()) return false;
  const double x = a[at].get<double>(), y = a[at + 1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) return false;
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// One input of a frame line; "" when good, else the reason.
std::string ParseItem(const json& a, ReplayFrame::Item& item) {
  if (!a.is_array() || a.empty() || !a[0].is_string()) return "an input is not [kind, ...]";
  const std::string kind = a[0].get<std::string>();
  // Shared by the three kinds that have a name and a flag. Types are tested before each get,
  // because a mismatched get throws and Load catches exceptions only around the parse itself.
  // ["key","Space",1] becomes code 53 with value 1.
  auto nameAndFlag = [&](auto& names, InputEvent::Kind k) -> std::string {
    if (a.size() != 3 || !a[1].is_string() || !a[2].is_number_integer()) return kind + ": expected [\"" + kind + "\", name, 1|0]";
    const int index = IndexOf(names, a[1].get<std::string>());
    if (index < 0) return kind + ": unknown name \"" + a[1].get<std::string>() + "\"";
    // Compared at 64 bits before narrowing; as an int, 4294967297 would typically wrap to 1 and
    // pass.
    const auto flag = a[2].get<int64_t>();
    if (flag != 0 && flag != 1) return kind + ": the flag is not 0 or 1";
    item.input = {k, index, static_cast<int>(flag)};
    return "";
  };
  if (kind == "key") return nameAndFlag(kKeyNames, InputEvent::Kind::Key);
  if (kind == "mouse") return nameAndFlag(kButtonNames, InputEvent::Kind::MouseButton);
  if (kind == "pad") return nameAndFlag(kPadNames, InputEvent::Kind::GamepadButton);
  if (kind == "focus-lost") {
    if (a.size() != 1) return "focus-lost: expected [\"focus-lost\"]";
    item.input.kind = InputEvent::Kind::FocusLost;
    return "";
  }
  if (kind == "pointer" || kind == "stick") {
    // The size test has to come first, as FinitePosition indexes the array directly.
    if (a.size() != 3 || !FinitePosition(a, 1, item.input.position)) return kind + ": expected two finite numbers";
    item.input.kind = kind == "pointer" ? InputEvent::Kind::MousePosition : InputEvent::Kind::GamepadStick;
    return "";
  }
  if (kind == "touch") {
    if (a.size() != 5 || !a[1].is_number_integer() || !a[2].is_string() || !FinitePosition(a, 3, item.input.position))
      return "touch: expected [\"touch\", finger, phase, x, y]";
    const auto finger = a[1].get<int64_t>();
    const int phase = IndexOf(kPhaseNames, a[2].get<std::string>());
    // The finger is range-checked while still 64 bits wide, so the cast to int below cannot change
    // it.
    if (finger < 0 || finger > 1000000 || phase < 0) return "touch: bad finger or phase";
    item.input.kind = InputEvent::Kind::Touch;
    item.input.code = static_cast<int>(finger);
    item.input.value = phase;
    return "";
  }
  // Not an input event: the flag set here makes FeedFrame resize the view instead of feeding the
  // item. The size limits are those Load applies to the header's screen.
  if (kind == "screen") {
    if (a.size() != 3 || !a[1].is_number_integer() || !a[2].is_number_integer()) return "screen: expected two integers";
    const auto w = a[1].get<int64_t>(), h = a[2].get<int64_t>();
    if (w < 1 || h < 1 || w > 65536 || h > 65536) return "screen: size out of range";
    item.screen = true;
    item.width = static_cast<int>(w);
    item.height = static_cast<int>(h);
    return "";
  }
  return "unknown input kind \"" + kind + "\"";
}

}  // namespace

// --- Data fingerprint ------------------------------------------------------------------------

DataHashes HashDataFolder(const fs::path& dir) {
  DataHashes out;
  std::error_code ec;
  // The error_code overloads report failure through `ec` instead of throwing, so a folder that
  // does not exist gives an empty map.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so a link to a file would pass it; the second test is what
    // leaves links out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    // The key is relative and uses forward slashes, so the same data compares equal when it lies
    // in another folder.
    out[fs::relative(it->path(), dir, ec).generic_string()] = HashFile(it->path());
  }
  return out;
}

// The prefix keeps the level apart from paths of the data folder. Only the file name goes into the
// key, so the level may be moved between recording and replay.
void AddHashedFile(DataHashes& hashes, const fs::path& file) {
  hashes["level:" + file.filename().string()] = HashFile(file);
}

// The first pass finds missing and changed files; the second needs to look only for added ones, as
// shared paths are already compared. Both maps are sorted, so the first difference reported
// depends on the paths alone. The messages depend on which argument is which.
std::string CompareData(const DataHashes& recorded, const DataHashes& current) {
  for (const auto& [path, hash] : recorded) {
    auto it = current.find(path);
    if (it == current.end()) return "the recording's data has " + path + ", which this data lacks";
    if (it->second != hash) return path + " differs from the one recorded";
  }
  for (const auto& [path, hash] : current)
    if (!recorded.contains(path)) return "this data has " + path + ", which the recording's data lacked";
  return "";
}

// --- Recording -------------------------------------------------------------------------------

engine::Result<std::unique_ptr<ReplayRecorder>> ReplayRecorder::Open(const fs::path& file, const ReplayHeader& header) {
  // Mode "w" empties a file that already exists.
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (f == nullptr) return engine::Error{"cannot write the recording " + file.string()};
  // Created as an object explicitly, so that no data still writes {}; a plain json would write
  // null, which Load refuses.
  json data = json::object();
  for (const auto& [path, hash] : header.data) data[path] = hash;
  json head = {{"replay", 1},
               {"seed", header.seed},
               {"start", header.start},
               {"screen", {header.screenWidth, header.screenHeight}},
               {"level", header.level},
               {"time_scale", header.timeScale},
               {"data", data}};
  // dump() without an indent puts everything on one line, which the line-by-line reading in Load
  // depends on.
  const std::string line = head.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), f);
  // The recorder now owns the open file, and Finish closes it. It starts from the header's size,
  // so NoteScreen writes nothing until the view differs from that.
  return std::unique_ptr<ReplayRecorder>(new ReplayRecorder(file, f, header.screenWidth, header.screenHeight));
}

ReplayRecorder::~ReplayRecorder() { Finish(); }

// The observer and both handlers capture `this`, so they must be removed before the recorder dies;
// Finish does that.
void ReplayRecorder::Attach(engine::Runtime& runtime) {
  _runtime = &runtime;
  auto& input = engine::InputSystem::Get();
  input.SetObserver([this](const InputEvent& e) {
    // A resize goes in before the input that follows it, so that playback has the new size when it
    // feeds that input's position.
    NoteScreen();
    _line += _line.empty() ? "" : ",";
    AppendInput(_line, e);
  });
  // After every input handler there is (the window's too): a resize it saw is noted in order.
  _handlers.push_back(runtime.AddPhaseHandler(engine::Phase::Cameras, [this] { NoteScreen(); }));
  _handlers.push_back(runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [this] { EndFrame(); }));
}

// Compares with the size last written, so each change is noted once however many callers ask. From
// a header of 1280x720, growing to 1920x1080 appends ["screen",1920,1080] and later calls add
// nothing until the next change.
void ReplayRecorder::NoteScreen() {
  if (engine::Screen::Width() == _width && engine::Screen::Height() == _height) return;
  _width = engine::Screen::Width();
  _height = engine::Screen::Height();
  _line += _line.empty() ? "" : ",";
  _line += "[\"screen\"," + std::to_string(_width) + "," + std::to_string(_height) + "]";
}

void ReplayRecorder::EndFrame() {
  if (_file == nullptr) return;
  // The unscaled time is recorded; the time scale stands in the header.
  const double dt = _runtime->UnscaledDeltaTime();
  // The bits are compared, so the text is reused only for exactly the same double. The empty test
  // matters on the first frame: _lastDeltaBits starts at 0, which is also the bit pattern of 0.0,
  // so a first delta of 0 would otherwise be written with no text.
  if (std::bit_cast<uint64_t>(dt) != _lastDeltaBits || _lastDeltaText.empty()) {
    _lastDeltaText.clear();
    AppendNumber(_lastDeltaText, dt, 17);
    _lastDeltaBits = std::bit_cast<uint64_t>(dt);
  }
  std::string& out = _out;
  out = "{\"dt\":";
  out += _lastDeltaText;
  if (!_line.empty()) {
    out += ",\"in\":[";
    out += _line;
    out += ']';
  }
  out += "}\n";
  // Cleared once per frame, so whatever arrives after this belongs to the next frame's line.
  _line.clear();
  std::fwrite(out.data(), 1, out.size(), _file);
  // The counter must rise once per written line, because Finish writes it as the end count and
  // Load compares it with the frames it read.
  if (++_frames % 600 == 0) std::fflush(_file);  // a killed run keeps all but its last seconds
}

// Can be called more than once: the first call detaches and closes, later ones find both pointers
// null. The runtime may be gone by now, so its address is compared with the current one before it
// is used.
void ReplayRecorder::Finish() {
  if (_runtime != nullptr && engine::Runtime::Exists() && &engine::Runtime::Current() == _runtime) {
    if (auto* input = _runtime->FindService<engine::InputSystem>()) input->SetObserver(nullptr);
    for (int id : _handlers) _runtime->RemovePhaseHandler(id);
  }
  _handlers.clear();
  _runtime = nullptr;
  if (_file == nullptr) return;
  const std::string end = "{\"end\":" + std::to_string(_frames) + "}\n";
  std::fwrite(end.data(), 1, end.size(), _file);
  std::fclose(_file);
  _file = nullptr;
}

// --- Playing back ----------------------------------------------------------------------------

engine::Result<std::unique_ptr<ReplayPlayer>> ReplayPlayer::Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return engine::Error{file.string() + ": cannot read the recording"};
  auto player = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
  std::string text;
  size_t lineNumber = 0;
  bool ended = false;
  while (std::getline(in, text)) {
    ++lineNumber;
    // Blank lines are skipped but still counted, so the line numbers in errors match the file.
    if (text.empty()) continue;
    if (ended) return engine::Error{Where(file, lineNumber) + "a line after the end line"};
    json j;
    // Only the parse is guarded, so each check below tests a value's type before reading it.
    try {
      j = json::parse(text);
    } catch (const json::exception&) {
      return engine::Error{Where(file, lineNumber) + "not a JSON object"};
    }
    if (!j.is_object()) return engine::Error{Where(file, lineNumber) + "not a JSON object"};
    if (lineNumber == 1) {
      if (!j.contains("replay") || j["replay"] != 1) return engine::Error{Where(file, 1) + "replay: not a version 1 recording"};
      if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return engine::Error{Where(file, 1) + "seed: not a whole number"};
      if (!j.contains("start") || !j["start"].is_string()) return engine::Error{Where(file, 1) + "start: not a text"};
      if (!j.contains("data") || !j["data"].is_object()) return engine::Error{Where(file, 1) + "data: not an object"};
      // A missing "screen" gives null here, which then fails the array test like any other wrong
      // value.
      const json& screen = j.value("screen", json());
      if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() || !screen[1].is_number_integer() ||
          screen[0].get<int64_t>() < 1 || screen[1].get<int64_t>() < 1 || screen[0].get<int64_t>() > 65536 ||
          screen[1].get<int64_t>() > 65536)
        return engine::Error{Where(file, 1) + "screen: not [width, height] in pixels"};
      if (!j.contains("level") || !j["level"].is_string()) return engine::Error{Where(file, 1) + "level: not a text"};
      if (!j.contains("time_scale") || !j["time_scale"].is_number() || !(j["time_scale"].get<double>() > 0.0) ||
          j["time_scale"].get<double>() > 100.0)
        return engine::Error{Where(file, 1) + "time_scale: not a number above 0"};
      // Checked now but stored as text, so a later ParseStart of the header's start will succeed.
      if (!ParseStart(j["start"].get<std::string>())) return engine::Error{Where(file, 1) + "start: not a UTC date-time"};
      player->_header.level = j["level"].get<std::string>();
      player->_header.timeScale = j["time_scale"].get<double>();
      player->_header.screenWidth = screen[0].get<int>();
      player->_header.screenHeight = screen[1].get<int>();
      player->_header.seed = j["seed"].get<uint64_t>();
      player->_header.start = j["start"].get<std::string>();
      for (const auto& [path, hash] : j["data"].items()) {
        if (!hash.is_string()) return engine::Error{Where(file, 1) + "data: " + path + ": not a text"};
        player->_header.data[path] = hash.get<std::string>();
      }
      continue;
    }
    // The count must equal the frames read so far: {"end":3} after two frames is refused. A file
    // that lacks this line altogether is accepted.
    if (j.contains("end")) {
      if (!j["end"].is_number_integer() || j["end"].get<int64_t>() != player->FrameCount())
        return engine::Error{Where(file, lineNumber) + "end: does not match the " + std::to_string(player->FrameCount()) +
                             " frames recorded"};
      ended = true;
      continue;
    }
    if (!j.contains("dt") || !j["dt"].is_number()) return engine::Error{Where(file, lineNumber) + "dt: not a number"};
    ReplayFrame frame;
    frame.delta = j["dt"].get<double>();
    if (!std::isfinite(frame.delta) || frame.delta < 0.0 || frame.delta > 3600.0)
      return engine::Error{Where(file, lineNumber) + "dt: outside 0 to 3600 seconds"};
    if (j.contains("in")) {
      if (!j["in"].is_array()) return engine::Error{Where(file, lineNumber) + "in: not a list"};
      for (const json& a : j["in"]) {
        // A new item each time, since ParseItem sets only the fields its kind needs and the others
        // must keep their defaults.
        ReplayFrame::Item item;
        if (std::string why = ParseItem(a, item); !why.empty()) return engine::Error{Where(file, lineNumber) + "in: " + why};
        frame.items.push_back(item);
      }
    }
    player->_frames.push_back(std::move(frame));
  }
  if (lineNumber == 0) return engine::Error{file.string() + ":1: replay: the file is empty"};
  return player;
}

ReplayPlayer::~ReplayPlayer() {
  // The player is made before its runtime and may outlive it.
  if (_handler != 0 && engine::Runtime::Exists() && &engine::Runtime::Current() == _runtime)
    _runtime->RemovePhaseHandler(_handler);
}

// The index advances even past the end. With two frames it goes 1, 2, 3, and at 3 FeedFrame stops;
// if it stayed at 2, the last frame's inputs would be fed again every frame.
double ReplayPlayer::NextDelta() {
  if (_next >= _frames.size()) {
    ++_next;
    return engine::Runtime::kSimulatedFrame;
  }
  return _frames[_next++].delta;
}

void ReplayPlayer::Attach(engine::Runtime& runtime) {
  _runtime = &runtime;
  engine::InputSystem::Get();  // its own input phase (queued input) runs first, as in the recording
  // The destructor takes a handler id of 0 to mean that nothing was attached.
  _handler = runtime.AddPhaseHandler(engine::Phase::Input, [this] { FeedFrame(); });
}

void ReplayPlayer::FeedFrame() {
  // NextDelta handed out this frame's delta when the frame began.
  if (_next == 0 || _next > _frames.size()) return;
  auto& input = engine::InputSystem::Get();
  // NextDelta has already moved on, so the current frame is one before _next. Items go out in file
  // order, which puts a resize ahead of the inputs recorded after it.
  for (const ReplayFrame::Item& item : _frames[_next - 1].items) {
    if (item.screen)
      engine::Screen::SetSize(item.width, item.height);
    else
      input.Feed(item.input);
  }
}

std::string FormatStart(std::chrono::system_clock::time_point t) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  // Splits the count into whole seconds and a remainder: 1500000 becomes 1 and 500000, printed as
  // 1970-01-01T00:00:01.500000Z.
  const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(micros % 1000000));
  return text;
}

std::optional<std::chrono::system_clock::time_point> ParseStart(const std::string& text) {
  std::tm utc{};
  long long micros = 0;
  int used = 0;
  // %n stores how many characters were read and is not among the 7 counted fields. It stays 0 when
  // the final Z is missing, and comparing it with the length refuses text after the Z.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6lldZ%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                  &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &micros, &used) != 7 ||
      used != static_cast<int>(text.size()) || micros < 0)
    return std::nullopt;
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm takes the fields as UTC, where mktime would apply the local time zone.
  const std::time_t seconds = timegm(&utc);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(seconds) +
                                                                      std::chrono::microseconds(micros)));
}

void PruneRecordings(const fs::path& dir, const std::string& prefix, size_t keep) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().filename().string().starts_with(prefix)) files.push_back(it->path());
  if (files.size() <= keep) return;
  std::sort(files.begin(), files.end());  // names carry the start time, so sorted oldest first
  // Adding `keep` to the index avoids an unsigned subtraction. With five files and keep = 2,
  // indexes 0, 1 and 2 are removed. A failed removal does not stop the others.
  for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i], ec);
}

}  // namespace app
