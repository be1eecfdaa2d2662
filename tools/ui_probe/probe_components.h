#pragma once
// The ui_probe's components: logging components it puts into the component login window
// (window 10004, shown when the client runs with the "kmwnd" word), commands on them, and a dump
// of the window's component tree. Every handler, delegate and notification a probe component
// receives becomes a line of the probe's event log ("comp NAME ..."), so a scenario shows the
// order in which the framework dispatches what the player's mouse and keys did.

#include <cstdint>
#include <string>

namespace uiprobe {

// A probe component NAME under PARENT ("window": the root of window 10004, else an earlier
// component's name) at (x, y) of w x h, with the notify mask given (its mouse bits make it take
// the mouse); its click, double-click and press delegates are bound. False with a reason.
bool AddProbeComponent(const std::string& name, const std::string& parent, std::int32_t x, std::int32_t y,
                       std::int32_t w, std::int32_t h, std::uint32_t mask, std::string* error);
// VERB on component NAME: focus, blur, hide, show, disable, enable, destroy, drag, handle (its
// OnNotify answers true from now on), repeat MS, size W H. False with a reason.
bool ComponentCommand(const std::string& name, const std::string& verb, std::int32_t a, std::int32_t b,
                      std::string* error);
// A panel of every drawing widget (text, picture, bar, digit number, button, toggle, spinner,
// wrapped text with caret, scroll bar) at (x, y) of window 10004. What the widgets report
// becomes lines of the event log ("widgets ..."). False with a reason.
bool AddWidgetGallery(std::int32_t x, std::int32_t y, std::string* error);
// A panel of the entry widgets at (x, y) of window 10004: an account box, a password box (one
// "*" a byte), a list of five text rows with eight items, the mini keyboard (its keys type into
// the password box), a character model and a portrait. What they report becomes lines of the
// event log ("entry ..."). False with a reason.
bool AddEntryPanel(std::int32_t x, std::int32_t y, std::string* error);
// VERB on the entry panel: "type" TEXT into the focused edit box, "key" N (a frame key: code
// in bits 8-15, character in 0-7), "select" SLOT of the list, "scroll" N (its bar's position).
// False with a reason.
bool EntryCommand(const std::string& verb, const std::string& text, std::int32_t value, std::string* error);
// The window manager's plain functions: show, open, hide or close ID with FLAG; msg KIND TEXT
// (a message box through window 10004's helpers); unmsg SERIAL. False with a reason.
bool WindowCommand(const std::string& verb, std::int32_t id, std::int32_t flag, const std::string& text,
                   std::string* error);
// The registered windows in id order: life state, layer, visibility, result, step.
std::string DumpWindows();
// The tree of window 10004: one line a component, indented by depth, with id, screen box,
// depth, visible/active/input flags, display state, focus, and its draw list.
std::string DumpComponents();
// The component tree of window `id` (the message box, the agreement, the login window ...).
std::string DumpWindowComponents(std::int32_t id);
// The step of window `id`, -1 when it is not registered.
std::int32_t WindowStep(std::int32_t id);

}  // namespace uiprobe
