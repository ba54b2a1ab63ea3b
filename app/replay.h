#pragma once
// Recording a run and playing it back. The game is deterministic for a seed, its data, its
// frame deltas and its inputs, so a recording keeps exactly those and a replay feeds them again:
// the same frames, the same saves and events, in a window or headless.
//
// The file is JSON lines (one object a line):
//   {"replay":1,"seed":N,"start":"2026-12-24T08:50:00.000000Z","screen":[W,H],"level":"","time_scale":1,
//    "data":{"<path>":"<hash>",...}}
//   {"dt":0.016666666666666666,"in":[...]}     one line per frame, "in" left out when empty
//   {"end":FRAMES}                              written when the run ends normally
// `start` is the run's launch date-time (UTC, to the microsecond); `screen` the view's size when
// the scene was built; `level` the file of a level played alone;  `data` holds a (64-bit FNV-1a) hash of every file of the data folder (and of a level played alone) by its path
// relative to that folder. The inputs of a frame are in the order they were fed:
//   ["key","<Key name>",1|0]  ["mouse","Left"|"Right"|"Middle",1|0]  ["pointer",x,y]
//   ["touch",finger,"Began"|"Moved"|"Stationary"|"Ended"|"Canceled",x,y]  ["stick",x,y]
//   ["screen",w,h]            the view's size changed before the next input
// Positions are pixels of the view, origin bottom-left. A file without its end line (a run that
// was killed) plays as far as it goes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input_system.h"

namespace engine {
class Runtime;
}

namespace app {

/// Path relative to the data folder → 64-bit FNV-1a of the file's bytes.
using DataHashes = std::map<std::string, std::string>;

/// Hashes every regular file under `dir` (not following links out of it).
DataHashes HashDataFolder(const std::filesystem::path& dir);
/// Adds a file outside the data folder (a level played alone) under the key "level:<name>".
void AddHashedFile(DataHashes& hashes, const std::filesystem::path& file);
/// "" when equal; else one line naming the first difference (a changed, added or missing file).
std::string CompareData(const DataHashes& recorded, const DataHashes& current);

struct ReplayHeader {
  uint64_t seed = 0;
  std::string start;
  int screenWidth = 0, screenHeight = 0;
  /// A level played alone (--level), or empty for the level list.
  std::string level;
  double timeScale = 1.0;
  DataHashes data;
};

/// One frame of a recording: what to feed and how long it lasted.
struct ReplayFrame {
  double delta = 0.0;
  struct Item {
    bool screen = false;  // a view size (x, y as width, height) rather than an input
    engine::InputEvent input;
    int width = 0, height = 0;
  };
  std::vector<Item> items;
};

/// Writes the current run: attach it once the runtime exists (before the first frame).
class ReplayRecorder {
 public:
  [[nodiscard]] static engine::Result<std::unique_ptr<ReplayRecorder>> Open(const std::filesystem::path& file,
                                                                           const ReplayHeader& header);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Starts listening: every frame from the next one is recorded.
  void Attach(engine::Runtime& runtime);
  /// Writes the end line and closes the file (the destructor does it too).
  void Finish();
  const std::filesystem::path& Path() const { return _path; }

 private:
  ReplayRecorder(std::filesystem::path path, std::FILE* file, int width, int height)
      : _path(std::move(path)), _file(file), _width(width), _height(height) {}
  void NoteScreen();
  void EndFrame();

  std::filesystem::path _path;
  std::FILE* _file = nullptr;
  engine::Runtime* _runtime = nullptr;
  std::vector<int> _handlers;
  std::string _line;
  std::string _out;  // a frame's line, its room kept from frame to frame
  // The last delta and its text: a fixed clock gives the same one every frame.
  uint64_t _lastDeltaBits = 0;
  std::string _lastDeltaText;
  int _width = 0, _height = 0;
  int64_t _frames = 0;
};

/// A recording read whole, fed back frame by frame.
class ReplayPlayer {
 public:
  /// Reads and checks the whole file; a bad line is refused as "file:line: reason".
  [[nodiscard]] static engine::Result<std::unique_ptr<ReplayPlayer>> Load(const std::filesystem::path& file);

  const ReplayHeader& Header() const { return _header; }
  int64_t FrameCount() const { return static_cast<int64_t>(_frames.size()); }
  /// Every recorded frame has been played.
  bool Finished() const { return _next >= _frames.size(); }
  /// For RuntimeOptions::frameDelta: the next frame's recorded delta (a sixtieth past the end).
  double NextDelta();
  /// Feeds each frame's inputs in its input phase.
  void Attach(engine::Runtime& runtime);
  ~ReplayPlayer();

 private:
  ReplayPlayer() = default;
  void FeedFrame();

  ReplayHeader _header;
  std::vector<ReplayFrame> _frames;
  size_t _next = 0;  // the frame whose delta is handed out next
  engine::Runtime* _runtime = nullptr;
  int _handler = 0;
};

/// The launch date-time as the header keeps it, and back; nullopt for a text of another form.
std::string FormatStart(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> ParseStart(const std::string& text);

/// Keeps the newest `keep` files of `dir` whose names start with `prefix`; removes the rest.
void PruneRecordings(const std::filesystem::path& dir, const std::string& prefix, size_t keep);

}  // namespace app
