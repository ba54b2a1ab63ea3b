#pragma once
// Every live object of a type T that derives from Listed<T>, in no particular order: joining at
// construction and leaving at destruction cost no search, so a look over all of them (the main
// camera, water under a body) needs no walk of the scene.

#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class Listed {
 public:
  // The list holds the bases (a T is not whole yet while its base joins); a T comes out.
  class Range {
   public:
    struct Iterator {
      typename std::vector<Listed*>::const_iterator at;
      T* operator*() const { return static_cast<T*>(*at); }
      Iterator& operator++() {
        ++at;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {List().begin()}; }
    Iterator end() const { return {List().end()}; }
    size_t size() const { return List().size(); }
  };
  static Range All() { return {}; }

  Listed(const Listed&) = delete;
  Listed& operator=(const Listed&) = delete;

 protected:
  Listed() : _index(List().size()) { List().push_back(this); }
  ~Listed() {
    auto& all = List();
    all.back()->_index = _index;
    all[_index] = all.back();
    all.pop_back();
  }

 private:
  static std::vector<Listed*>& List() {
    static std::vector<Listed*> all;  // main thread only, like every scene object
    return all;
  }

  size_t _index;  // in List()
};

}  // namespace engine
