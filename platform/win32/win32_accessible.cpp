// The annotation service is asked for once, on first need; the thread's COM apartment is
// the toolkit's. A system without the service leaves the names to the controls' own texts.
#include "platform/win32/win32_accessible.h"

#include <objbase.h>
#include <oleacc.h>

#include <vector>

namespace zr {

namespace {

// The service's class and interface, and the property of the name.
constexpr GUID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kNameProperty = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// [bytes] in the system's code page as UTF-16, ended by a NUL.
std::vector<wchar_t> Wide(const std::string& bytes) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::vector<wchar_t> wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
  return wide;
}

}  // namespace

AccessibleNames::~AccessibleNames() {
  if (service_ != nullptr) service_->Release();
}

IAccPropServices* AccessibleNames::Service() {
  if (!tried_) {
    tried_ = true;
    void* found = nullptr;
    if (SUCCEEDED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                   kAccPropServicesInterface, &found)))
      service_ = static_cast<IAccPropServices*>(found);
  }
  return service_;
}

bool AccessibleNames::Set(HWND window, const std::string& name) {
  IAccPropServices* service = Service();
  if (service == nullptr) return false;
  const std::vector<wchar_t> wide = Wide(name);
  return SUCCEEDED(service->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                           kNameProperty, wide.data()));
}

void AccessibleNames::Clear(HWND window) {
  if (service_ == nullptr) return;
  MSAAPROPID property = kNameProperty;
  service_->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property, 1);
}

}  // namespace zr
