#pragma once
// Small helpers: truth values in the preference store, replacing the z of a vector, shuffling.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace Tamsel::Scripts {

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// Each element gets a fresh random version-4 UUID and the elements are stably sorted by it:
/// a uniformly random permutation drawn from the game's random generator.
template <class T, class Range>
std::vector<T> ShuffledCopy(Range&& range) {
  std::vector<std::pair<engine::Uuid, T>> keyed;
  for (auto&& element : range) keyed.emplace_back(engine::Random::NewUuid(), element);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(keyed.size());
  for (auto& entry : keyed) out.push_back(std::move(entry.second));
  return out;
}
}  // namespace detail

/// The elements of a sequence in random order, drawn again each time it is enumerated (each
/// begin() sorts with new keys and the iterator keeps that order). It reads the source at every
/// enumeration, so a source given by reference must outlive it; a temporary is kept inside.
template <class View>
class ShuffledSequence {
 public:
  using value_type = std::ranges::range_value_t<View>;

  class iterator {
   public:
    using value_type = ShuffledSequence::value_type;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using reference = const value_type&;
    using pointer = const value_type*;

    iterator() = default;
    explicit iterator(std::shared_ptr<const std::vector<value_type>> order) : _order(std::move(order)) {}
    const value_type& operator*() const { return (*_order)[_index]; }
    iterator& operator++() {
      ++_index;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++_index;
      return before;
    }
    /// The end iterator carries no order; any iterator past its last element equals it.
    bool operator==(const iterator& other) const {
      if (!_order || !other._order) return AtEnd() == other.AtEnd();
      return _order == other._order && _index == other._index;
    }

   private:
    bool AtEnd() const { return !_order || _index >= _order->size(); }

    std::shared_ptr<const std::vector<value_type>> _order;
    size_t _index = 0;
  };

  explicit ShuffledSequence(View view) : _view(std::move(view)) {}

  iterator begin() const {
    return iterator(std::make_shared<const std::vector<value_type>>(detail::ShuffledCopy<value_type>(_view)));
  }
  iterator end() const { return iterator(); }

 private:
  View _view;
};

class Utils {
 public:
  Utils() = delete;

  /// Stores 1 for true, 0 for false as the integer preference `name`.
  static void SetPreferenceBool(const std::string& name, bool value);
  /// True exactly when the integer preference `name` is 1; an absent key reads as `defaultValue`.
  static bool GetPreferenceBool(const std::string& name, bool defaultValue);

  /// A copy of `vector` with z replaced by `value`.
  static engine::Vec3 SetZ(engine::Vec3 vector, float value) {
    vector.z = value;
    return vector;
  }

  /// The elements in random order, as a new list; `list` is left as it is.
  template <class T, class A>
  static std::vector<T> Shuffle(const std::vector<T, A>& list) {
    return detail::ShuffledCopy<T>(list);
  }

  /// The elements of any other sequence in random order, unevaluated: every enumeration of the
  /// result shuffles again.
  template <std::ranges::viewable_range Range>
    requires(!detail::IsVector<std::remove_cvref_t<Range>>::value)
  static auto Shuffle(Range&& sequence) {
    return ShuffledSequence<std::views::all_t<Range>>(std::views::all(std::forward<Range>(sequence)));
  }
};

}  // namespace Tamsel::Scripts
