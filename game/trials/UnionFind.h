#pragma once

// Union-find: sets of elements joined in turn, each named by its root. The trials
// keep their forests in their own records (the walks in the lands' records, the
// walls in a table of runs), so the root is found through a function that gives an
// element's parent as a reference; the path is halved on the way, which changes no
// root. The few parts around one land use the small forest below.

namespace trials {

// The root of x: the element that is its own parent.
template <class T, class Parent>
T rootOf(T x, Parent&& parent) {
  while (parent(x) != x) {
    parent(x) = parent(parent(x));
    x = parent(x);
  }
  return x;
}

// A forest of n elements 0..n-1, each alone at the start.
template <int N>
class SmallUnionFind {
 public:
  explicit SmallUnionFind(int n = N) {
    for (int k = 0; k < n; ++k) up_[k] = k;
  }
  int root(int x) {
    return rootOf(x, [this](int y) -> int& { return up_[y]; });
  }
  // a's set goes below b's root; false when they were one set already.
  bool join(int a, int b) {
    const int x = root(a), y = root(b);
    up_[x] = y;
    return x != y;
  }
  // Whether x is the root of its set.
  bool isRoot(int x) const { return up_[x] == x; }

 private:
  int up_[N];
};

}  // namespace trials
