#pragma once
// COM on the window thread for as long as the window lives: WIC and the shell's dialogs need it.

#include <objbase.h>

namespace ui::win32 {

class ComApartment {
public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // A thread that already had another apartment type keeps it (RPC_E_CHANGED_MODE); only a
    // successful call is balanced.
    ~ComApartment()
    {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }

private:
    HRESULT result_;
};

}  // namespace ui::win32
