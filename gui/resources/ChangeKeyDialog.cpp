// The "Change server key" dialog as data.
#include "resources/Templates.h"

#include "resource.h"

namespace {

using fw::ControlKind;
using namespace fw; // the style bits

// The value edit is multi-line in style but does not take Enter, so Enter still presses OK.
constexpr fw::ControlTemplate kControls[] = {
    {IDC_NEW_VALUE, ControlKind::Edit, TabStop, "", 36, 26, 82, 12},
    {IDOK, ControlKind::PushButton, TabStop | DefaultButton, "OK", 129, 7, 50, 14},
    {IDCANCEL, ControlKind::PushButton, TabStop, "Cancel", 129, 24, 50, 14},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Change", 7, 7, 27, 10},
    {IDC_STATIC, ControlKind::Static, NoStyle, "To:", 7, 28, 14, 10},
    {IDC_KEY_NAME, ControlKind::Static, NoStyle, "serverkey", 36, 7, 65, 10},
};

} // namespace

const fw::DialogTemplate kChangeKeyDialog{
    IDD_CHANGE_KEY, "Change server key", 186, 50, false, false, kControls};
