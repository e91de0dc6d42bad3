// Owning handle for a Tcl_Obj. A new Tcl_Obj starts with no reference, so
// the handle always takes one; copies share, moves transfer. Tcl objects
// belong to the thread that made them: create and use them on the UI thread.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin::tk {

class Obj {
 public:
  Obj() = default;
  // Adopts `obj` (taking a reference); null stays empty.
  explicit Obj(Tcl_Obj* obj) : obj_(obj) { if (obj_) Tcl_IncrRefCount(obj_); }
  // A word from program constants (ASCII, no NUL): no conversion needed.
  Obj(const char* literal) : Obj(Tcl_NewStringObj(literal, -1)) {}
  // A word from any UTF-8 text, outside input included.
  static Obj text(std::string_view utf8);
  // Text already in Tcl's internal form (see tcl_text.h).
  static Obj tcl_form(std::string_view tcl);
  static Obj number(long value) { return Obj(Tcl_NewLongObj(value)); }
  // A Tcl list of `items` (a font description, a callback with arguments).
  static Obj list(std::initializer_list<Obj> items);

  Obj(const Obj& other) : Obj(other.obj_) {}
  Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
  Obj& operator=(const Obj& other) {
    if (other.obj_) Tcl_IncrRefCount(other.obj_);
    release();
    obj_ = other.obj_;
    return *this;
  }
  Obj& operator=(Obj&& other) noexcept {
    if (this != &other) {
      release();
      obj_ = other.obj_;
      other.obj_ = nullptr;
    }
    return *this;
  }
  ~Obj() { release(); }

  Tcl_Obj* get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }

  // The value as standard UTF-8.
  std::string str() const;
  // The value as an integer, if it is one.
  std::optional<long> as_long() const;
  // The elements of the value as a Tcl list; none if it is not a list.
  std::vector<Obj> elements() const;

 private:
  void release() {
    if (obj_) Tcl_DecrRefCount(obj_);
    obj_ = nullptr;
  }
  Tcl_Obj* obj_ = nullptr;
};

// The integer Tk answered (a size, a count, an index), 0 when it is none.
inline long number(const Obj& value) { return value.as_long().value_or(0); }

}  // namespace brelquin::tk
