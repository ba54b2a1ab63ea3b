#pragma once
// The size of the game's view in pixels. The window sets it; headless runs keep the portrait
// phone size the game was laid out for.

namespace engine {

class Screen {
 public:
  static int Width() { return _width; }
  static int Height() { return _height; }
  static void SetSize(int width, int height) {
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
  }
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

 private:
  static inline int _width = kDefaultWidth;
  static inline int _height = kDefaultHeight;
};

}  // namespace engine
