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
    ReadOnly = 1u << 13, // shown, selected and copied, never typed into
};

// How a control follows the window as it grows beyond its template's size: the share of the
// growth, in percent, by which the control moves and by which it grows, across and down. Two
// controls side by side split a growth by moving and growing in complementary shares.
struct Anchors {
    int moveX = 0;
    int moveY = 0;
    int sizeX = 0;
    int sizeY = 0;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    unsigned style;
    const char* text;
    int x, y, cx, cy; // dialog units
    Anchors anchors = {};
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;      // dialog units
    bool systemMenu; // a close box in the title bar
    bool minimizeBox;
    std::span<const ControlTemplate> controls;
    // A window of its own that can be resized and maximized; the template's size is its smallest.
    bool sizable = false;
};

} // namespace fw
