// Accessible names for screen readers: the name a control's window text does not give
// (an edit field's or combo box's text is its content, a list box has none) is annotated
// on its window through the system's accessibility property service.
#pragma once

#include <string>

#include "platform/win32/windows_api.h"

struct IAccPropServices;

namespace zr {

class AccessibleNames {
 public:
  AccessibleNames() = default;
  ~AccessibleNames();
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // Gives [window] the accessible name [name] (bytes in the system's code page); returns
  // whether the service took it. Without the service nothing happens.
  bool Set(HWND window, const std::string& name);
  // Drops what Set gave [window].
  void Clear(HWND window);

 private:
  IAccPropServices* Service();

  IAccPropServices* service_ = nullptr;
  bool tried_ = false;
};

}  // namespace zr
