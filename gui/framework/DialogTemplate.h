// A dialog described as data: its controls with identifiers, kinds, styles, texts and positions
// in dialog units, in tab order. The builder in Dialog turns it into widgets.
#pragma once

#include <span>

namespace fw {

enum class ControlKind {
    ComboBox,    // drop-down: an edit field with a list
    Edit,        // single- or multi-line text
    UpDown,      // two arrows beside the preceding control, its buddy
    RadioButton, // automatic; consecutive ones form a group
    CheckBox,    // automatic
    PushButton,
    ListView, // report view
    Static,   // text label
    GroupBox,
};

// The styles the handlers rely on; everything else of the original look is Qt's.
enum Style : unsigned {
    NoStyle = 0,
    TabStop = 1u << 0,
    DefaultButton = 1u << 1,
    Password = 1u << 2,
    MultiLine = 1u << 3,
    WantReturn = 1u << 4, // Enter inserts a line break
    DigitsOnly = 1u << 5,
    RightAligned = 1u << 6,
    VerticalScroll = 1u << 7,
    ClickableHeaders = 1u << 8,
    SunkenFrame = 1u << 9,
    TextOnLeft = 1u << 10, // a check box with its text left of the box
    Disabled = 1u << 11,
    NoWordWrap = 1u << 12,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    unsigned style;
    const char* text;
    int x, y, cx, cy; // dialog units
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;      // dialog units
    bool systemMenu; // a close box in the title bar
    bool minimizeBox;
    std::span<const ControlTemplate> controls;
};

} // namespace fw
